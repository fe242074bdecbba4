// The conversion of CONVTABLE, read once into memory from its table:
//   built-in (GB -> Big5, Big5 -> GB): each font-1 character is looked up in
//     the searched field and replaced by the target field's value; a
//     character the table lacks becomes "**". Every character is mapped
//     once, in one pass, so a result is never converted again.
//   a user table: each record, in physical order, replaces every occurrence
//     of its source value by opening + target value + closing; a later
//     record sees what an earlier one wrote.
// Values are taken without trailing blanks, with one font selector per
// character. A value beginning with "chr(" is read as chr(n) terms and
// quoted literals joined by "+" (chr(13)+chr(10), "a"+chr(9)); any other
// such value is plain text. Nothing in a table is ever evaluated.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/text_replace.h"

namespace lexmere::procs {

struct ConvTableArgs;

class Conversion {
 public:
  // Reads the table the arguments name, open for the time of the reading
  // under the alias. Nothing, with the message for the user in *message,
  // when it is missing, not a table or lacks a field.
  static std::optional<Conversion> load(const ConvTableArgs& args, std::string* message,
                                        const char* alias = "_SYSCONVTABLE1");

  // CONVLINE: the text converted.
  std::string convert(std::string_view text) const;

 private:
  // Built-in: the value of a font-1 character, found by its two bytes.
  // Every value lives in values_; a slot gives its start and length. A slot
  // never set points at values_'s first two bytes, "**".
  struct Slot {
    uint32_t at = 0, size = 2;
  };
  static size_t slot_of(unsigned char lead, unsigned char trail) { return (lead - 0x80u) << 8 | trail; }
  void add_character(std::string_view key, std::string_view value);

  // The two bytes after the selector of a value that is one font-1
  // character, by the same slots; {0, 0} for any other value.
  using FontOneValue = std::array<char, 2>;

  bool built_in_ = false;
  std::vector<Slot> characters_;  // built-in, 128 x 256 slots
  std::vector<FontOneValue> font_one_values_;
  std::string values_;
  db::ReplacementPairs replacements_;  // user table
};

// The value of a "chr(" text: its bytes, or the text itself when it is not
// made of chr(n) terms and quoted literals joined by "+".
std::string chr_value(std::string_view text);

}  // namespace lexmere::procs
