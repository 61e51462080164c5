// Scene files laid flat: a JSON document as one run of fixed-size entries, read in place.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A value of the wrong kind, or a member that is not there; the text says which.
struct TapeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Every value of a document in document order: a container's members follow it, and it knows
// where they end. Texts and member names live in one pool. Made from JSON text without building
// a tree of values, or read back from its compact file (made at build time) in one read and
// used where it lies.
class SceneTape {
 public:
  enum class Type : std::uint8_t { Null, False, True, Integer, Real, Text, Array, Object };
  struct Entry {
    std::uint32_t typeAndKey = 0;  // the type in the low 4 bits; above them the name's index + 1
    std::uint32_t a = 0, b = 0;    // text: pool offset, length; container: members, end; number
  };

  // Null, with `error` as the parser's own message (line and column), when `text` is not JSON.
  static std::optional<SceneTape> FromJson(std::string_view text, std::string& error);
  // Null, with `error` saying what is wrong, when the file is missing, cut short or damaged.
  static std::optional<SceneTape> ReadCompact(const std::filesystem::path& file,
                                              std::string& error);
  bool WriteCompact(const std::filesystem::path& file) const;

  std::span<const Entry> Entries() const { return entries_; }
  std::string_view Name(std::uint32_t index) const;  // of a member's name, by index
  std::uint32_t NameCount() const { return static_cast<std::uint32_t>(names_.size() / 2); }
  std::string_view Pooled(std::uint32_t offset, std::uint32_t length) const;

  // The start of a compact file.
  struct Header {
    char magic[8];
    std::uint32_t entries, names, poolBytes, checksum;
  };

  SceneTape() = default;

 private:
  friend class TapeBuilder;
  SceneTape(const std::vector<Entry>& entries, const std::vector<std::uint32_t>& names,
            std::string_view pool);
  std::string_view Body() const;  // the image after its header
  void LayParts(const Header& header);
  bool WellFormed(std::string& error) const;

  // The tape as its compact file holds it: the header, the entries, the member names (offset and
  // length in the pool, two per name) and the pool of texts; the parts are views into it.
  std::unique_ptr<std::byte[]> image_;
  std::size_t imageBytes_ = 0;
  std::span<const Entry> entries_;
  std::span<const std::uint32_t> names_;
  std::string_view pool_;
};

// The checksum a compact file's header holds of the bytes after the header.
std::uint32_t CompactChecksum(std::string_view body);

// One value of a tape: what the scene loader reads. Lookups walk the members in place.
class TapeValue {
 public:
  TapeValue(const SceneTape& tape, std::uint32_t index) : tape_(&tape), index_(index) {}

  const SceneTape& OwnerTape() const { return *tape_; }
  std::uint32_t Index() const { return index_; }
  SceneTape::Type Type() const { return static_cast<SceneTape::Type>(Own().typeAndKey & 0xF); }
  bool IsObject() const { return Type() == SceneTape::Type::Object; }
  bool IsArray() const { return Type() == SceneTape::Type::Array; }
  bool IsText() const { return Type() == SceneTape::Type::Text; }
  std::size_t Size() const;  // members of a container, else 0

  // The member called `key` (the last one, should a name repeat), if this is an object with it.
  std::optional<TapeValue> Find(std::string_view key) const;
  bool Contains(std::string_view key) const { return Find(key).has_value(); }
  TapeValue At(std::string_view key) const;  // throws TapeError when missing
  TapeValue At(std::size_t position) const;  // of an array; throws when out of range
  std::string_view Key() const;              // a member's own name

  // The numbers of a list of up to out.size() numbers, as Float reads each, and how many it
  // holds; -1 for anything else.
  int Numbers(std::span<float> out) const;
  double Number() const;  // these throw TapeError for a value of another kind
  float Float() const { return static_cast<float>(Number()); }
  bool Bool() const;
  std::string Text() const;
  std::string_view TextView() const;  // into the tape: it lives as long as the tape
  float FloatOr(std::string_view key, float fallback) const;
  bool BoolOr(std::string_view key, bool fallback) const;
  std::string TextOr(std::string_view key, const std::string& fallback) const;
  // Compact JSON text of the value, as a JSON library would write it.
  std::string Dump() const;

  class Iterator {
   public:
    Iterator(const SceneTape& tape, std::uint32_t index) : tape_(&tape), index_(index) {}
    TapeValue operator*() const { return {*tape_, index_}; }
    Iterator& operator++();
    bool operator!=(const Iterator& other) const { return index_ != other.index_; }

   private:
    const SceneTape* tape_;
    std::uint32_t index_;
  };
  Iterator begin() const;  // the members of a container; none for other values
  Iterator end() const;

 private:
  const SceneTape::Entry& Own() const { return tape_->Entries()[index_]; }
  std::string Kind() const;  // for messages: "a number", "a text", ...

  const SceneTape* tape_;
  std::uint32_t index_;
};

// The member names a reader takes from one kind of object, each looked for once among a tape's
// names, so that picking an object's members is a single walk over them: a table look-up per
// member, no names compared. The names outlive the table (a constant list).
class MemberNames {
 public:
  static constexpr std::size_t kMost = 32;
  MemberNames(const SceneTape& tape, std::span<const std::string_view> names);

  std::string_view Name(std::size_t slot) const { return names_[slot]; }
  // The slot of the tape's name `nameIndex` (index + 1; 0 in a list), or kNone.
  std::uint8_t SlotOf(std::uint32_t nameIndex) const { return slotOfName_[nameIndex]; }
  static constexpr std::uint8_t kNone = 0xFF;

 private:
  std::span<const std::string_view> names_;
  std::vector<std::uint8_t> slotOfName_;
};

// The members of one object under the slots of a MemberNames list: the last one of a name, as
// Find reads it; none when the value is not an object.
class PickedMembers {
 public:
  PickedMembers(const TapeValue& object, const MemberNames& names);

  bool Has(std::size_t slot) const { return entry_[slot] != 0; }
  std::optional<TapeValue> Get(std::size_t slot) const;
  std::string_view Name(std::size_t slot) const { return names_->Name(slot); }
  // These throw TapeError naming the member when it is of another kind.
  float FloatOr(std::size_t slot, float fallback) const;
  bool BoolOr(std::size_t slot, bool fallback) const;
  // A view into the tape: it lives as long as the tape.
  std::string_view TextOr(std::size_t slot, std::string_view fallback) const;

 private:
  const SceneTape* tape_;
  const MemberNames* names_;
  std::array<std::uint32_t, MemberNames::kMost> entry_{};  // 0: absent (the top is no member)
};

}  // namespace engine
