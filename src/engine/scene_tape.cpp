// Scene files laid flat: made from JSON by the parser's events, written and read back compact.
#include "engine/scene_tape.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

namespace engine {

namespace {

using Type = SceneTape::Type;
using Entry = SceneTape::Entry;
static_assert(sizeof(Entry) == 12, "entries are written as they lie in memory");

constexpr char kMagic[8] = {'T', 'I', 'L', 'T', 'S', 'C', 'N', '1'};
constexpr std::uint32_t kNoName = 0;

Type TypeOf(const Entry& e) {
  return static_cast<Type>(e.typeAndKey & 0xF);
}

bool IsContainer(Type type) {
  return type == Type::Array || type == Type::Object;
}

std::uint32_t Fnv1a(std::uint32_t hash, const void* data, std::size_t bytes) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < bytes; ++i) hash = (hash ^ p[i]) * 16777619u;
  return hash;
}

template <class T>
void SplitBits(T value, Entry& e) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof value);
  e.a = static_cast<std::uint32_t>(bits);
  e.b = static_cast<std::uint32_t>(bits >> 32);
}

template <class T>
T JoinBits(const Entry& e) {
  const std::uint64_t bits = e.a | (static_cast<std::uint64_t>(e.b) << 32);
  T value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

struct Header {
  char magic[8];
  std::uint32_t entries, names, poolBytes, checksum;
};

}  // namespace

// Takes the parser's events in document order and lays each value down as it comes.
class TapeBuilder : public nlohmann::json_sax<nlohmann::json> {
 public:
  explicit TapeBuilder(SceneTape& tape) : tape_(tape) {}

  bool null() override {
    Add(Type::Null);
    return true;
  }
  bool boolean(bool value) override {
    Add(value ? Type::True : Type::False);
    return true;
  }
  bool number_integer(number_integer_t value) override {
    SplitBits(static_cast<std::int64_t>(value), Add(Type::Integer));
    return true;
  }
  bool number_unsigned(number_unsigned_t value) override {
    if (value <= static_cast<number_unsigned_t>(INT64_MAX)) {
      return number_integer(static_cast<number_integer_t>(value));
    }
    return number_float(static_cast<double>(value), {});
  }
  bool number_float(number_float_t value, const string_t&) override {
    SplitBits(static_cast<double>(value), Add(Type::Real));
    return true;
  }
  bool string(string_t& value) override {
    Entry& e = Add(Type::Text);
    e.a = Pool(value);
    e.b = static_cast<std::uint32_t>(value.size());
    return true;
  }
  bool binary(binary_t&) override { return false; }  // JSON text has none
  bool start_object(std::size_t) override { return Open(Type::Object); }
  bool start_array(std::size_t) override { return Open(Type::Array); }
  bool key(string_t& name) override {
    auto [it, added] = nameIndex_.try_emplace(name, 0);
    if (added) {
      tape_.names_.push_back(Pool(name));
      tape_.names_.push_back(static_cast<std::uint32_t>(name.size()));
      it->second = static_cast<std::uint32_t>(tape_.names_.size() / 2);
    }
    pendingName_ = it->second;
    return true;
  }
  bool end_object() override { return Close(); }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t, const std::string&,
                   const nlohmann::detail::exception& fault) override {
    error_ = fault.what();
    return false;
  }
  const std::string& Error() const { return error_; }

 private:
  Entry& Add(Type type) {
    if (!open_.empty()) ++tape_.entries_[open_.back()].a;
    tape_.entries_.push_back({static_cast<std::uint32_t>(type) | (pendingName_ << 4), 0, 0});
    pendingName_ = kNoName;
    return tape_.entries_.back();
  }
  bool Open(Type type) {
    Add(type);
    open_.push_back(static_cast<std::uint32_t>(tape_.entries_.size() - 1));
    return true;
  }
  bool Close() {
    tape_.entries_[open_.back()].b = static_cast<std::uint32_t>(tape_.entries_.size());
    open_.pop_back();
    return true;
  }
  std::uint32_t Pool(const std::string& text) {
    const auto offset = static_cast<std::uint32_t>(tape_.pool_.size());
    tape_.pool_ += text;
    return offset;
  }

  SceneTape& tape_;
  std::vector<std::uint32_t> open_;  // containers not closed yet
  std::map<std::string, std::uint32_t, std::less<>> nameIndex_;
  std::uint32_t pendingName_ = kNoName;
  std::string error_;
};

std::optional<SceneTape> SceneTape::FromJson(std::string_view text, std::string& error) {
  SceneTape tape;
  tape.entries_.reserve(text.size() / 8);
  TapeBuilder builder(tape);
  if (!nlohmann::json::sax_parse(text, &builder)) {
    error = builder.Error().empty() ? "not valid JSON" : builder.Error();
    return std::nullopt;
  }
  return tape;
}

bool SceneTape::WriteCompact(const std::filesystem::path& file) const {
  Header header{};
  std::memcpy(header.magic, kMagic, sizeof kMagic);
  header.entries = static_cast<std::uint32_t>(entries_.size());
  header.names = static_cast<std::uint32_t>(names_.size());
  header.poolBytes = static_cast<std::uint32_t>(pool_.size());
  std::uint32_t hash = 2166136261u;
  hash = Fnv1a(hash, entries_.data(), entries_.size() * sizeof(Entry));
  hash = Fnv1a(hash, names_.data(), names_.size() * sizeof(std::uint32_t));
  header.checksum = Fnv1a(hash, pool_.data(), pool_.size());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(&header), sizeof header);
  out.write(reinterpret_cast<const char*>(entries_.data()),
            static_cast<std::streamsize>(entries_.size() * sizeof(Entry)));
  out.write(reinterpret_cast<const char*>(names_.data()),
            static_cast<std::streamsize>(names_.size() * sizeof(std::uint32_t)));
  out.write(pool_.data(), static_cast<std::streamsize>(pool_.size()));
  return static_cast<bool>(out.flush());
}

std::optional<SceneTape> SceneTape::ReadCompact(const std::filesystem::path& file,
                                                std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot be read";
    return std::nullopt;
  }
  Header header{};
  in.read(reinterpret_cast<char*>(&header), sizeof header);
  if (!in || std::memcmp(header.magic, kMagic, sizeof kMagic) != 0) {
    error = "not a compact scene file (or one of another version)";
    return std::nullopt;
  }
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  const std::uintmax_t expected = sizeof header + std::uintmax_t{header.entries} * sizeof(Entry) +
                                  std::uintmax_t{header.names} * sizeof(std::uint32_t) +
                                  header.poolBytes;
  if (ec || size != expected || header.names % 2 != 0) {
    error = "cut short or padded (" + std::to_string(size) + " bytes where its header says " +
            std::to_string(expected) + ")";
    return std::nullopt;
  }
  SceneTape tape;
  tape.entries_.resize(header.entries);
  tape.names_.resize(header.names);
  tape.pool_.resize(header.poolBytes);
  in.read(reinterpret_cast<char*>(tape.entries_.data()),
          static_cast<std::streamsize>(tape.entries_.size() * sizeof(Entry)));
  in.read(reinterpret_cast<char*>(tape.names_.data()),
          static_cast<std::streamsize>(tape.names_.size() * sizeof(std::uint32_t)));
  in.read(tape.pool_.data(), static_cast<std::streamsize>(tape.pool_.size()));
  if (!in) {
    error = "cannot be read to its end";
    return std::nullopt;
  }
  std::uint32_t hash = 2166136261u;
  hash = Fnv1a(hash, tape.entries_.data(), tape.entries_.size() * sizeof(Entry));
  hash = Fnv1a(hash, tape.names_.data(), tape.names_.size() * sizeof(std::uint32_t));
  if (Fnv1a(hash, tape.pool_.data(), tape.pool_.size()) != header.checksum) {
    error = "damaged (its checksum does not match)";
    return std::nullopt;
  }
  if (!tape.WellFormed(error)) return std::nullopt;
  return tape;
}

// Every entry in range: types known, names and texts inside the pool, each container's members
// inside it and counted right. A checksum that matches by chance cannot make a reader go astray.
bool SceneTape::WellFormed(std::string& error) const {
  const auto n = static_cast<std::uint32_t>(entries_.size());
  for (std::size_t i = 0; i < names_.size(); i += 2) {
    if (std::uint64_t{names_[i]} + names_[i + 1] > pool_.size()) {
      error = "a member name lies outside the text pool";
      return false;
    }
  }
  struct Open {
    std::uint32_t index, members;
  };
  std::vector<Open> open;
  for (std::uint32_t i = 0; i < n; ++i) {
    while (!open.empty() && entries_[open.back().index].b == i) {
      if (open.back().members != entries_[open.back().index].a) {
        error = "a container's member count is wrong at entry " + std::to_string(i);
        return false;
      }
      open.pop_back();
    }
    if (i > 0 && open.empty()) {
      error = "more than one value at the top, at entry " + std::to_string(i);
      return false;
    }
    const Entry& e = entries_[i];
    const Type type = TypeOf(e);
    if (static_cast<std::uint32_t>(type) > static_cast<std::uint32_t>(Type::Object) ||
        (e.typeAndKey >> 4) > names_.size() / 2) {
      error = "an entry of no known kind, at entry " + std::to_string(i);
      return false;
    }
    if (type == Type::Text && std::uint64_t{e.a} + e.b > pool_.size()) {
      error = "a text lies outside the text pool, at entry " + std::to_string(i);
      return false;
    }
    if (!open.empty()) ++open.back().members;
    if (IsContainer(type)) {
      const std::uint32_t limit = open.empty() ? n : entries_[open.back().index].b;
      if (e.b <= i || e.b > limit) {
        error = "a container ends outside its parent, at entry " + std::to_string(i);
        return false;
      }
      open.push_back({i, 0});
    }
  }
  while (!open.empty() && entries_[open.back().index].b == n &&
         open.back().members == entries_[open.back().index].a) {
    open.pop_back();
  }
  if (n == 0 || !open.empty()) {
    error = n == 0 ? "empty" : "a container's member count is wrong at the end";
    return false;
  }
  return true;
}

std::string_view SceneTape::Name(std::uint32_t index) const {
  if (index == kNoName) return {};
  return Pooled(names_[2 * (index - 1)], names_[2 * (index - 1) + 1]);
}

std::string_view SceneTape::Pooled(std::uint32_t offset, std::uint32_t length) const {
  return std::string_view(pool_).substr(offset, length);
}

SceneTape::Type TapeValue::Type() const {
  return TypeOf(Own());
}

std::size_t TapeValue::Size() const {
  return IsContainer(Type()) ? Own().a : 0;
}

TapeValue::Iterator& TapeValue::Iterator::operator++() {
  const Entry& e = tape_->Entries()[index_];
  index_ = IsContainer(TypeOf(e)) ? e.b : index_ + 1;
  return *this;
}

TapeValue::Iterator TapeValue::begin() const {
  return {*tape_, IsContainer(Type()) ? index_ + 1 : index_};
}

TapeValue::Iterator TapeValue::end() const {
  return {*tape_, IsContainer(Type()) ? Own().b : index_};
}

std::optional<TapeValue> TapeValue::Find(std::string_view key) const {
  if (!IsObject()) return std::nullopt;
  std::optional<TapeValue> found;
  for (TapeValue member : *this) {
    if (member.Key() == key) found = member;
  }
  return found;
}

TapeValue TapeValue::At(std::string_view key) const {
  if (std::optional<TapeValue> member = Find(key)) return *member;
  throw TapeError("'" + std::string(key) + "' is missing");
}

TapeValue TapeValue::At(std::size_t position) const {
  if (!IsArray() || position >= Size()) {
    throw TapeError("a list of more than " + std::to_string(position) + " values was expected");
  }
  Iterator it = begin();
  for (std::size_t i = 0; i < position; ++i) ++it;
  return *it;
}

std::string_view TapeValue::Key() const {
  return tape_->Name(Own().typeAndKey >> 4);
}

std::string TapeValue::Kind() const {
  switch (Type()) {
    case SceneTape::Type::Null:
      return "null";
    case SceneTape::Type::False:
    case SceneTape::Type::True:
      return "true or false";
    case SceneTape::Type::Integer:
    case SceneTape::Type::Real:
      return "a number";
    case SceneTape::Type::Text:
      return "a text";
    case SceneTape::Type::Array:
      return "a list";
    case SceneTape::Type::Object:
      return "an object";
  }
  return "?";
}

double TapeValue::Number() const {
  if (Type() == SceneTape::Type::Integer) return static_cast<double>(JoinBits<std::int64_t>(Own()));
  if (Type() == SceneTape::Type::Real) return JoinBits<double>(Own());
  throw TapeError("a number was expected, not " + Kind());
}

bool TapeValue::Bool() const {
  if (Type() == SceneTape::Type::True || Type() == SceneTape::Type::False) {
    return Type() == SceneTape::Type::True;
  }
  throw TapeError("true or false was expected, not " + Kind());
}

std::string TapeValue::Text() const {
  return std::string(TextView());
}

std::string_view TapeValue::TextView() const {
  if (!IsText()) throw TapeError("a text was expected, not " + Kind());
  return tape_->Pooled(Own().a, Own().b);
}

namespace {

// Reads member `key` with `read`, naming the member when it is of the wrong kind.
template <class T, class Read>
T MemberOr(const std::optional<TapeValue>& member, std::string_view key, T fallback, Read read) {
  if (!member) return fallback;
  try {
    return read(*member);
  } catch (const TapeError& e) {
    throw TapeError("'" + std::string(key) + "': " + e.what());
  }
}

void DumpText(std::string_view text, std::string& out) {
  out += '"';
  for (const char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

// The shortest digits that read back as `number`, laid out as JSON writers do: plainly for a
// point within 15 digits of the first one (keeping ".0" on whole numbers), else with an exponent
// of at least two digits.
void DumpReal(double number, std::string& out) {
  if (!std::isfinite(number)) {
    out += "null";
    return;
  }
  // The fewest digits that read back as the same double (every C++ library has printf's
  // exponent form; not all have to_chars for doubles).
  char buffer[40];
  int length = 0;
  for (int precision = 0; precision <= 17; ++precision) {
    length = std::snprintf(buffer, sizeof buffer, "%.*e", precision, number);
    if (std::strtod(buffer, nullptr) == number) break;
  }
  const std::string_view text(buffer, static_cast<std::size_t>(length));
  std::string digits;
  std::size_t i = 0;
  if (text[0] == '-') {
    out += '-';
    i = 1;
  }
  const std::size_t e = text.find('e');
  for (; i < e; ++i) {
    if (text[i] != '.') digits += text[i];
  }
  int exponent = 0;
  std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(),
                  exponent);
  const int k = static_cast<int>(digits.size());
  const int n = exponent + 1;  // where the point goes, counted in digits from the first
  if (k <= n && n <= 15) {
    out += digits + std::string(static_cast<std::size_t>(n - k), '0') + ".0";
  } else if (0 < n && n <= 15) {
    out += digits.substr(0, static_cast<std::size_t>(n)) + "." +
           digits.substr(static_cast<std::size_t>(n));
  } else if (-4 < n && n <= 0) {
    out += "0." + std::string(static_cast<std::size_t>(-n), '0') + digits;
  } else {
    out += digits.substr(0, 1);
    if (k > 1) out += "." + digits.substr(1);
    char power[16];
    std::snprintf(power, sizeof power, "e%c%02d", n - 1 < 0 ? '-' : '+', std::abs(n - 1));
    out += power;
  }
}

void DumpValue(const TapeValue& value, std::string& out) {
  switch (value.Type()) {
    case SceneTape::Type::Null:
      out += "null";
      return;
    case SceneTape::Type::False:
      out += "false";
      return;
    case SceneTape::Type::True:
      out += "true";
      return;
    case SceneTape::Type::Integer:
      out += std::to_string(static_cast<long long>(value.Number()));
      return;
    case SceneTape::Type::Real:
      DumpReal(value.Number(), out);
      return;
    case SceneTape::Type::Text:
      DumpText(value.Text(), out);
      return;
    case SceneTape::Type::Array: {
      out += '[';
      bool first = true;
      for (TapeValue member : value) {
        if (!first) out += ',';
        first = false;
        DumpValue(member, out);
      }
      out += ']';
      return;
    }
    case SceneTape::Type::Object: {
      std::vector<TapeValue> members;
      for (TapeValue member : value) members.push_back(member);
      std::stable_sort(members.begin(), members.end(),
                       [](const TapeValue& a, const TapeValue& b) { return a.Key() < b.Key(); });
      out += '{';
      bool first = true;
      for (std::size_t i = 0; i < members.size(); ++i) {
        const TapeValue& member = members[i];
        // A repeated name counts once, with its last value, as Find reads it.
        if (i + 1 < members.size() && members[i + 1].Key() == member.Key()) continue;
        if (!first) out += ',';
        first = false;
        DumpText(member.Key(), out);
        out += ':';
        DumpValue(member, out);
      }
      out += '}';
      return;
    }
  }
}

}  // namespace

float TapeValue::FloatOr(std::string_view key, float fallback) const {
  return MemberOr(Find(key), key, fallback, [](const TapeValue& v) { return v.Float(); });
}

bool TapeValue::BoolOr(std::string_view key, bool fallback) const {
  return MemberOr(Find(key), key, fallback, [](const TapeValue& v) { return v.Bool(); });
}

std::string TapeValue::TextOr(std::string_view key, const std::string& fallback) const {
  return MemberOr(Find(key), key, fallback, [](const TapeValue& v) { return v.Text(); });
}

std::string TapeValue::Dump() const {
  std::string out;
  DumpValue(*this, out);
  return out;
}

MemberNames::MemberNames(const SceneTape& tape, std::span<const std::string_view> names)
    : names_(names), slotOfName_(tape.NameCount() + 1, kNone) {
  if (names.size() > kMost) throw std::logic_error("too many member names for one kind");
  for (std::uint32_t index = 1; index < slotOfName_.size(); ++index) {
    const std::string_view name = tape.Name(index);
    for (std::size_t slot = 0; slot < names.size(); ++slot) {
      if (names[slot] == name) slotOfName_[index] = static_cast<std::uint8_t>(slot);
    }
  }
}

PickedMembers::PickedMembers(const TapeValue& object, const MemberNames& names)
    : tape_(&object.OwnerTape()), names_(&names) {
  if (!object.IsObject()) return;
  const std::vector<Entry>& entries = tape_->Entries();
  const std::uint32_t end = entries[object.Index()].b;
  for (std::uint32_t i = object.Index() + 1; i < end;) {
    const Entry& e = entries[i];
    const std::uint8_t slot = names.SlotOf(e.typeAndKey >> 4);
    if (slot != MemberNames::kNone) entry_[slot] = i;
    i = IsContainer(TypeOf(e)) ? e.b : i + 1;
  }
}

std::optional<TapeValue> PickedMembers::Get(std::size_t slot) const {
  if (!Has(slot)) return std::nullopt;
  return TapeValue(*tape_, entry_[slot]);
}

float PickedMembers::FloatOr(std::size_t slot, float fallback) const {
  return MemberOr(Get(slot), Name(slot), fallback, [](const TapeValue& v) { return v.Float(); });
}

bool PickedMembers::BoolOr(std::size_t slot, bool fallback) const {
  return MemberOr(Get(slot), Name(slot), fallback, [](const TapeValue& v) { return v.Bool(); });
}

std::string_view PickedMembers::TextOr(std::size_t slot, std::string_view fallback) const {
  return MemberOr(Get(slot), Name(slot), fallback, [](const TapeValue& v) { return v.TextView(); });
}

}  // namespace engine
