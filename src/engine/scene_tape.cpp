// Scene files laid flat: made from JSON by the parser's events, written and read back compact.
#include "engine/scene_tape.h"

#include <algorithm>
#include <bit>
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
// A tape is one block of memory: a header, the entries, the name table and the text pool. The
// constructor copies the entries into it byte for byte, WriteCompact puts the same bytes in a
// file, and ReadCompact views them in place after checking them. Entry must therefore stay three
// 32-bit fields without padding, and a change to its size or meaning needs a new version byte in
// kMagic, or older files would be misread.
static_assert(sizeof(Entry) == 12, "entries are written as they lie in memory");

// The last byte is the layout's version: a file of another one is set aside.
constexpr char kMagic[8] = {'T', 'I', 'L', 'T', 'S', 'C', 'N', '2'};
// Name numbers start at 1, which leaves 0 for values without a name: list members and the value at
// the top.
constexpr std::uint32_t kNoName = 0;

// The low four bits hold the type and the rest the name number, so name 3 is stored as 3 << 4 plus
// the type.
Type TypeOf(const Entry& e) {
  return static_cast<Type>(e.typeAndKey & 0xF);
}

// Only these two kinds use an entry's a as a member count and its b as the index just past their
// last descendant.
bool IsContainer(Type type) {
  return type == Type::Array || type == Type::Object;
}

// FNV-1a's step taken over 64-bit words, with a turn of the bits so that a change high in a
// word reaches the low ones: each step is one-to-one in its word, so any single changed word
// changes the sum, at an eighth of the work of a byte at a time.
std::uint64_t WordSum(std::uint64_t sum, const void* data, std::size_t bytes) {
  constexpr std::uint64_t kPrime = 0x100000001b3ull;
  const auto* p = static_cast<const unsigned char*>(data);
  for (; bytes >= 8; p += 8, bytes -= 8) {
    std::uint64_t word;
    // Copied rather than read through a cast pointer, as the data need not be aligned for 64-bit
    // words.
    std::memcpy(&word, p, 8);
    sum = std::rotl((sum ^ word) * kPrime, 27);
  }
  // At most seven bytes are left, so on a little-endian machine they stay clear of the length in
  // the top byte. The length tells a tail of "ab" from "ab" followed by a zero byte, which would
  // otherwise give the same word.
  std::uint64_t tail = bytes;  // the tail's length in its own top byte
  tail <<= 56;
  std::memcpy(&tail, p, bytes);
  return std::rotl((sum ^ tail) * kPrime, 27);
}

// Spreads an 8-byte value over a (low half) and b (high half), bit for bit, so that a double loses
// nothing. The integer 5 gives a = 5 and b = 0, while -1 sets every bit of both.
template <class T>
void SplitBits(T value, Entry& e) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof value);
  e.a = static_cast<std::uint32_t>(bits);
  e.b = static_cast<std::uint32_t>(bits >> 32);
}

// Undoes SplitBits. T must be the type that was stored: std::int64_t for an Integer entry, double
// for a Real one.
template <class T>
T JoinBits(const Entry& e) {
  const std::uint64_t bits = e.a | (static_cast<std::uint64_t>(e.b) << 32);
  T value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

using Header = SceneTape::Header;

}  // namespace

// Takes the parser's events in document order and lays each value down as it comes.
class TapeBuilder : public nlohmann::json_sax<nlohmann::json> {
 public:
  // One entry per eight bytes of text is only a guess that saves reallocations; the vector still
  // grows when a file holds more.
  explicit TapeBuilder(std::size_t textBytes) { entries_.reserve(textBytes / 8); }

  bool null() override {
    Add(Type::Null);
    return true;
  }
  // The type alone carries the value, so a and b stay 0.
  bool boolean(bool value) override {
    Add(value ? Type::True : Type::False);
    return true;
  }
  bool number_integer(number_integer_t value) override {
    SplitBits(static_cast<std::int64_t>(value), Add(Type::Integer));
    return true;
  }
  // The parser reports numbers without a minus sign here. Those that fit go in as signed integers,
  // so readers have one integer kind to handle.
  bool number_unsigned(number_unsigned_t value) override {
    if (value <= static_cast<number_unsigned_t>(INT64_MAX)) {
      return number_integer(static_cast<number_integer_t>(value));
    }
    // Above INT64_MAX the value becomes a Real and keeps only a double's precision:
    // 18446744073709551615 is stored as 18446744073709551616.
    return number_float(static_cast<double>(value), {});
  }
  bool number_float(number_float_t value, const string_t&) override {
    SplitBits(static_cast<double>(value), Add(Type::Real));
    return true;
  }
  bool string(string_t& value) override {
    // The reference holds only until the next Add, which may move the entries. Pool grows another
    // buffer, so calling it in between is fine.
    Entry& e = Add(Type::Text);
    e.a = Pool(value);
    e.b = static_cast<std::uint32_t>(value.size());
    return true;
  }
  bool binary(binary_t&) override { return false; }  // JSON text has none
  bool start_object(std::size_t) override { return Open(Type::Object); }
  bool start_array(std::size_t) override { return Open(Type::Array); }
  bool key(string_t& name) override {
    // Each distinct name is pooled once and shared by all the objects that use it, whereas text
    // values are pooled every time they occur.
    auto [it, added] = nameIndex_.try_emplace(name, 0);
    if (added) {
      names_.push_back(Pool(name));
      names_.push_back(static_cast<std::uint32_t>(name.size()));
      // names_ holds an offset and a length per name, so half its size after the push is the new
      // name's number: the first gets 1, the second 2.
      it->second = static_cast<std::uint32_t>(names_.size() / 2);
    }
    // Kept until the value arrives, as the parser reports a member's name before its value.
    pendingName_ = it->second;
    return true;
  }
  bool end_object() override { return Close(); }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t, const std::string&,
                   const nlohmann::detail::exception& fault) override {
    // Keeps the parser's message for FromJson; returning false ends the parse.
    error_ = fault.what();
    return false;
  }
  const std::string& Error() const { return error_; }
  SceneTape Laid() const { return SceneTape(entries_, names_, pool_); }

 private:
  // Appends an entry and counts it in the innermost open container. The pending name goes into
  // this entry and is then cleared, or the members of a named list would carry the list's name
  // too.
  Entry& Add(Type type) {
    if (!open_.empty()) ++entries_[open_.back()].a;
    entries_.push_back({static_cast<std::uint32_t>(type) | (pendingName_ << 4), 0, 0});
    pendingName_ = kNoName;
    return entries_.back();
  }
  bool Open(Type type) {
    Add(type);
    // Opened only after Add, so that a container counts as a member of its parent and not of
    // itself. An index is kept, not a pointer, because entries_ may move as it grows.
    open_.push_back(static_cast<std::uint32_t>(entries_.size() - 1));
    return true;
  }
  bool Close() {
    // The end is one past the last descendant. For [1,[2]] the entries are the outer list (a = 2,
    // b = 4), 1, the inner list (a = 1, b = 4) and 2. An empty container at index i ends at i + 1.
    entries_[open_.back()].b = static_cast<std::uint32_t>(entries_.size());
    open_.pop_back();
    return true;
  }
  std::uint32_t Pool(const std::string& text) {
    const auto offset = static_cast<std::uint32_t>(pool_.size());
    pool_ += text;
    return offset;
  }

  std::vector<Entry> entries_;
  std::vector<std::uint32_t> names_;
  std::string pool_;
  // Innermost last; the parser's matching open and close events keep it balanced.
  std::vector<std::uint32_t> open_;  // containers not closed yet
  std::map<std::string, std::uint32_t, std::less<>> nameIndex_;
  std::uint32_t pendingName_ = kNoName;
  std::string error_;
};

std::optional<SceneTape> SceneTape::FromJson(std::string_view text, std::string& error) {
  TapeBuilder builder(text.size());
  if (!nlohmann::json::sax_parse(text, &builder)) {
    // The builder has a message only when the parser reported a fault; the general text covers a
    // parse ended by a handler's own false.
    error = builder.Error().empty() ? "not valid JSON" : builder.Error();
    return std::nullopt;
  }
  return builder.Laid();
}

std::uint32_t CompactChecksum(std::string_view body) {
  const std::uint64_t sum = WordSum(0xcbf29ce484222325ull, body.data(), body.size());
  // The upper half is folded into the lower, so all 64 bits have a part in the 32 that the header
  // keeps.
  return static_cast<std::uint32_t>(sum ^ (sum >> 32));
}

// Packs the builder's three buffers into one block. The size is the header plus 12 bytes an entry,
// 4 bytes a name number and the pool's bytes, the same sum that ReadCompact expects of a file.
SceneTape::SceneTape(const std::vector<Entry>& entries, const std::vector<std::uint32_t>& names,
                     std::string_view pool) {
  Header header{};
  std::memcpy(header.magic, kMagic, sizeof kMagic);
  header.entries = static_cast<std::uint32_t>(entries.size());
  header.names = static_cast<std::uint32_t>(names.size());
  header.poolBytes = static_cast<std::uint32_t>(pool.size());
  imageBytes_ = sizeof header + entries.size() * sizeof(Entry) +
                names.size() * sizeof(std::uint32_t) + pool.size();
  image_.reset(new std::byte[imageBytes_]);
  std::byte* at = image_.get();
  // The order here must match the one LayParts walks. Entries and name numbers come before the
  // pool, whose length may be any number of bytes and would leave them unaligned.
  for (const auto& [data, bytes] : {std::pair<const void*, std::size_t>{&header, sizeof header},
                                    {entries.data(), entries.size() * sizeof(Entry)},
                                    {names.data(), names.size() * sizeof(std::uint32_t)},
                                    {pool.data(), pool.size()}}) {
    // An empty vector may give a null pointer, which memcpy must not be handed even for zero
    // bytes.
    if (bytes > 0) std::memcpy(at, data, bytes);
    at += bytes;
  }
  LayParts(header);  // the checksum is summed as the image is written
}

// Everything after the header. The checksum covers this part only, since it is itself stored in
// the header.
std::string_view SceneTape::Body() const {
  return {reinterpret_cast<const char*>(image_.get()) + sizeof(Header),
          imageBytes_ - sizeof(Header)};
}

// The views over the image's parts, as its header (already checked against its size) says.
void SceneTape::LayParts(const Header& header) {
  const std::byte* at = image_.get() + sizeof header;
  entries_ = {reinterpret_cast<const Entry*>(at), header.entries};
  at += std::size_t{header.entries} * sizeof(Entry);
  names_ = {reinterpret_cast<const std::uint32_t*>(at), header.names};
  at += std::size_t{header.names} * sizeof(std::uint32_t);
  // All three views point into the image, so they hold only as long as that block does.
  pool_ = {reinterpret_cast<const char*>(at), header.poolBytes};
}

// Works on a copy of the header, so the tape stays unchanged and the sum is paid for only when a
// file is written.
bool SceneTape::WriteCompact(const std::filesystem::path& file) const {
  Header header{};
  std::memcpy(&header, image_.get(), sizeof header);
  const std::string_view body = Body();
  header.checksum = CompactChecksum(body);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(&header), sizeof header);
  out.write(body.data(), static_cast<std::streamsize>(body.size()));
  // A failed open or write leaves the stream in a failed state, so this one test reports them as
  // well as a failed flush.
  return static_cast<bool>(out.flush());
}

// The checks run from cheap to costly, and each relies on those before it: magic and version,
// size, checksum, then the structure of the entries. Any failure gives nullopt with the reason in
// `error`.
std::optional<SceneTape> SceneTape::ReadCompact(const std::filesystem::path& file,
                                                std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot be read";
    return std::nullopt;
  }
  Header header{};
  in.read(reinterpret_cast<char*>(&header), sizeof header);
  // Also catches a file too short to hold a header. The version byte is left out of this
  // comparison so that it can have its own message below.
  if (!in || std::memcmp(header.magic, kMagic, sizeof kMagic - 1) != 0) {
    error = "not a compact scene file";
    return std::nullopt;
  }
  if (header.magic[sizeof kMagic - 1] != kMagic[sizeof kMagic - 1]) {
    error = "a compact scene file of another version";
    return std::nullopt;
  }
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  // Summed in 64 bits because the counts may be large: 400,000,000 entries take 4,800,000,000
  // bytes, more than 32 bits can hold. Comparing with the real size first keeps a false header
  // from asking for a huge allocation.
  const std::uintmax_t expected = sizeof header + std::uintmax_t{header.entries} * sizeof(Entry) +
                                  std::uintmax_t{header.names} * sizeof(std::uint32_t) +
                                  header.poolBytes;
  if (ec || size != expected || header.names % 2 != 0) {
    error = "cut short or padded (" + std::to_string(size) + " bytes where its header says " +
            std::to_string(expected) + ")";
    return std::nullopt;
  }
  // The whole file in one read, and the tape's parts viewed where they lie in it.
  SceneTape tape;
  tape.imageBytes_ = static_cast<std::size_t>(size);
  tape.image_.reset(new std::byte[tape.imageBytes_]);
  // The header goes in front so that the image has the same layout as one made by the constructor,
  // which Body and LayParts count on.
  std::memcpy(tape.image_.get(), &header, sizeof header);
  if (!in.read(reinterpret_cast<char*>(tape.image_.get()) + sizeof header,
               static_cast<std::streamsize>(tape.imageBytes_ - sizeof header))) {
    error = "cannot be read to its end";
    return std::nullopt;
  }
  // Body needs only the block and its size, so the sum can be checked before the views are laid.
  if (CompactChecksum(tape.Body()) != header.checksum) {
    error = "damaged (its checksum does not match)";
    return std::nullopt;
  }
  tape.LayParts(header);
  // Must follow LayParts, as it reads through the views.
  if (!tape.WellFormed(error)) return std::nullopt;
  return tape;
}

// Every entry in range: types known, names and texts inside the pool, and each container's
// members laid end to end from just after it to its end, as many as it counts, none reaching
// past it. A checksum that matches by chance cannot make a reader go astray.
bool SceneTape::WellFormed(std::string& error) const {
  const auto n = static_cast<std::uint32_t>(entries_.size());
  for (std::size_t i = 0; i < names_.size(); i += 2) {
    // Added in 64 bits, as 4294967295 + 2 would wrap round to 1 in 32 and pass.
    if (std::uint64_t{names_[i]} + names_[i + 1] > pool_.size()) {
      error = "a member name lies outside the text pool";
      return false;
    }
  }
  const std::uint32_t nameCount = NameCount();
  // The innermost container not closed yet: where it ends and how many members it still
  // expects (the whole tape counts as one of one member), and the ones around it.
  std::uint32_t end = n, membersLeft = 1;
  struct Open {
    std::uint32_t end, membersLeft;
  };
  std::vector<Open> outer;
  // For [1,[2]] the walk starts with end 4 and one member expected. The outer list uses that up
  // and expects two; 1 and the inner list leave none; the inner list expects one, and 2 fills it.
  // Every count is then 0 at the end.
  for (std::uint32_t i = 0; i < n; ++i) {
    // Several containers may end at the same entry, hence a loop. An end reached before n belongs
    // to a nested container, so there is always an outer one to return to.
    while (i == end) {
      if (membersLeft != 0) {
        error = "a container's member count is wrong at entry " + std::to_string(i);
        return false;
      }
      end = outer.back().end;
      membersLeft = outer.back().membersLeft;
      outer.pop_back();
    }
    if (membersLeft == 0) {
      error = outer.empty() ? "more than one value at the top, at entry " + std::to_string(i)
                            : "a container's member count is wrong at entry " + std::to_string(i);
      return false;
    }
    // Counted before a container is opened below, so what is pushed is the number its parent still
    // expects after it.
    --membersLeft;
    const Entry& e = entries_[i];
    const Type type = TypeOf(e);
    if (static_cast<std::uint32_t>(type) > static_cast<std::uint32_t>(Type::Object) ||
        (e.typeAndKey >> 4) > nameCount) {
      error = "an entry of no known kind, at entry " + std::to_string(i);
      return false;
    }
    if (type == Type::Text && std::uint64_t{e.a} + e.b > pool_.size()) {
      error = "a text lies outside the text pool, at entry " + std::to_string(i);
      return false;
    }
    if (IsContainer(type)) {
      // The end must lie past the container's own entry, so that stepping over it always moves
      // forward; i + 1 is allowed and means empty.
      if (e.b <= i || e.b > end) {
        error = "a container ends outside its parent, at entry " + std::to_string(i);
        return false;
      }
      outer.push_back({end, membersLeft});
      end = e.b;
      membersLeft = e.a;
    }
  }
  // What is still open ends here, each with all its members.
  const bool allMembers =
      membersLeft == 0 && std::all_of(outer.begin(), outer.end(), [](const Open& container) {
        return container.membersLeft == 0;
      });
  if (!allMembers) {
    error = n == 0 ? "empty" : "a container's member count is wrong at the end";
    return false;
  }
  return true;
}

// Name k has its pair at 2 * (k - 1): name 3 is read from elements 4 and 5.
std::string_view SceneTape::Name(std::uint32_t index) const {
  if (index == kNoName) return {};
  return Pooled(names_[2 * (index - 1)], names_[2 * (index - 1) + 1]);
}

// Copies nothing: the result points into the tape's block and must not outlive it.
std::string_view SceneTape::Pooled(std::uint32_t offset, std::uint32_t length) const {
  return std::string_view(pool_).substr(offset, length);
}

// Counts direct members only; a value that is no container has 0.
std::size_t TapeValue::Size() const {
  return IsContainer(Type()) ? Own().a : 0;
}

// Moves to the next sibling, jumping over all that a container holds. In [1,[2],3] the inner list
// is entry 2 and ends at 4, so the step from it lands on 3 and not on 2.
TapeValue::Iterator& TapeValue::Iterator::operator++() {
  const Entry& e = tape_->Entries()[index_];
  index_ = IsContainer(TypeOf(e)) ? e.b : index_ + 1;
  return *this;
}

// For a plain value begin and end are the same index, so looping over it does nothing.
TapeValue::Iterator TapeValue::begin() const {
  return {*tape_, IsContainer(Type()) ? index_ + 1 : index_};
}

TapeValue::Iterator TapeValue::end() const {
  return {*tape_, IsContainer(Type()) ? Own().b : index_};
}

std::optional<TapeValue> TapeValue::Find(std::string_view key) const {
  if (!IsObject()) return std::nullopt;
  std::optional<TapeValue> found;
  // Runs to the end instead of stopping at the first match, because a repeated name takes its last
  // value. The cost grows with the number of members; PickedMembers avoids it when many are read.
  for (TapeValue member : *this) {
    if (member.Key() == key) found = member;
  }
  return found;
}

// A value that is not an object gives the same "is missing" error, since Find returns nothing for
// it.
TapeValue TapeValue::At(std::string_view key) const {
  if (std::optional<TapeValue> member = Find(key)) return *member;
  throw TapeError("'" + std::string(key) + "' is missing");
}

TapeValue TapeValue::At(std::size_t position) const {
  if (!IsArray() || position >= Size()) {
    throw TapeError("a list of more than " + std::to_string(position) + " values was expected");
  }
  Iterator it = begin();
  // Walks member by member, since nested containers make the distance between members uneven.
  for (std::size_t i = 0; i < position; ++i) ++it;
  return *it;
}

// Empty for list members and the value at the top, which carry name number 0.
std::string_view TapeValue::Key() const {
  return tape_->Name(Own().typeAndKey >> 4);
}

// Worded to follow "not" in the errors below, as in "a number was expected, not a text".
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

// Returns how many numbers were written, or -1 when this is no list, is too long for `out` or
// holds something else. [1,2.5] read into three floats returns 2 and leaves the third as it was;
// after a -1 the first ones may already be overwritten.
int TapeValue::Numbers(std::span<float> out) const {
  const Entry& list = Own();
  if (TypeOf(list) != SceneTape::Type::Array || list.a > out.size()) return -1;
  // Up to the first member that is no number, the members lie one after another.
  const std::span<const Entry> entries = tape_->Entries();
  for (std::uint32_t k = 0; k < list.a; ++k) {
    const Entry& member = entries[index_ + 1 + k];
    const SceneTape::Type type = TypeOf(member);
    if (type == SceneTape::Type::Integer) {
      out[k] = static_cast<float>(static_cast<double>(JoinBits<std::int64_t>(member)));
    } else if (type == SceneTape::Type::Real) {
      out[k] = static_cast<float>(JoinBits<double>(member));
    } else {
      return -1;
    }
  }
  return static_cast<int>(list.a);
}

// Integers beyond 2^53 are rounded to the nearest double: 9007199254740993 reads as
// 9007199254740992.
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
  // The fallback stands in only for an absent member. One that is present but of the wrong kind,
  // null included, throws.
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
        // Without the cast, bytes from 0x80 up would be negative where char is signed and be taken
        // for control characters. They pass through unchanged, which keeps UTF-8 text whole.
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
  // JSON cannot write infinity or NaN, so the value reads back as null and no longer as a number.
  if (!std::isfinite(number)) {
    out += "null";
    return;
  }
  // The fewest digits that read back as the same double (every C++ library has printf's
  // exponent form; not all have to_chars for doubles).
  char buffer[40];
  int length = 0;
  // Precision p prints p + 1 digits, and 17 digits are enough for any double. 0.1 stops at
  // "1e-01", 1234.5 at "1.2345e+03".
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
  // from_chars accepts a minus sign but no plus, so the plus is stepped over.
  std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(),
                  exponent);
  const int k = static_cast<int>(digits.size());
  const int n = exponent + 1;  // where the point goes, counted in digits from the first
  // A whole number: 1500 has the digits "15" and n = 4, so two zeros are added to give "1500.0".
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
      // Sorting makes the output independent of the order in the file. It must be stable so that
      // repeated names keep their order and the last of a run is the last in the file:
      // {"b":1,"a":2,"b":3} is dumped as {"a":2,"b":3}.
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

// Returns a copy of its own, unlike PickedMembers::TextOr, which returns a view.
std::string TapeValue::TextOr(std::string_view key, const std::string& fallback) const {
  return MemberOr(Find(key), key, fallback, [](const TapeValue& v) { return v.Text(); });
}

std::string TapeValue::Dump() const {
  std::string out;
  DumpValue(*this, out);
  return out;
}

// Compares texts once for the whole tape and keeps the slot of each name number, so that reading
// an object needs only table lookups. Names not in the list keep kNone, as does number 0, for
// which the table has one place more than there are names.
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

// Collects an object's members in one pass. `names` must have been made from the same tape, since
// name numbers differ from tape to tape. For a value that is no object, no slot is filled.
PickedMembers::PickedMembers(const TapeValue& object, const MemberNames& names)
    : tape_(&object.OwnerTape()), names_(&names) {
  if (!object.IsObject()) return;
  const std::span<const Entry> entries = tape_->Entries();
  const std::uint32_t end = entries[object.Index()].b;
  for (std::uint32_t i = object.Index() + 1; i < end;) {
    const Entry& e = entries[i];
    const std::uint8_t slot = names.SlotOf(e.typeAndKey >> 4);
    // A repeated name overwrites the earlier entry, so the last one counts, as with Find.
    if (slot != MemberNames::kNone) entry_[slot] = i;
    // Steps over nested containers, so that a child's "name" is not taken for this object's.
    i = IsContainer(TypeOf(e)) ? e.b : i + 1;
  }
}

std::optional<TapeValue> PickedMembers::Get(std::size_t slot) const {
  if (!Has(slot)) return std::nullopt;
  return TapeValue(*tape_, entry_[slot]);
}

// The slot gives both the value and, for an error message, its name.
float PickedMembers::FloatOr(std::size_t slot, float fallback) const {
  return MemberOr(Get(slot), Name(slot), fallback, [](const TapeValue& v) { return v.Float(); });
}

bool PickedMembers::BoolOr(std::size_t slot, bool fallback) const {
  return MemberOr(Get(slot), Name(slot), fallback, [](const TapeValue& v) { return v.Bool(); });
}

// The view points into the tape or is `fallback` itself, so whichever it is must outlive the
// result.
std::string_view PickedMembers::TextOr(std::size_t slot, std::string_view fallback) const {
  return MemberOr(Get(slot), Name(slot), fallback, [](const TapeValue& v) { return v.TextView(); });
}

}  // namespace engine
