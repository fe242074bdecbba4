// The link codes the Link dialog writes around a text, reading them back
// to preset the dialog, and the two lists it chooses from.
//
//   global entry n (A..Z), record r   \X<letter><r>text\x     letter = 64 + n
//   global entry n, no record         \X<letter>text\x
//   local entry m, record r           \X<m.r>text\x
//   local entry m (not 0), no record  \X<m>text\x
//   local entry 0, no record          \X0text\x
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "runtime/core/item.h"

namespace lexmere::dbwin {

// Letters A to Z: more entries cannot be written ("\" follows "Z").
constexpr int kMaxGlobalLinks = 26;

struct LinkChoice {
  bool global = true;
  int entry = 0;    // global 1..26, local 0 and up
  long record = 0;  // 0: none
};

std::string link_code(const LinkChoice& choice, const std::string& text);

// What an existing link selects; entry -1 marks a broken link.
struct LinkPreset {
  std::optional<int> global;  // 1..count, or -1
  std::optional<int> local;   // a listed number, or -1
  long record = 0;
};
// after_x: the link's text after "\X". Locals are read only for field
// editors; local_numbers are the numbers the local list holds.
LinkPreset link_preset(const std::string& after_x, bool field_editor, int global_count,
                       const std::vector<int>& local_numbers);

// The global list from the LOOKUP setting (rows {table path, field}):
// "[%d] %s in %s", at most 26 entries; paths holds each entry's table.
std::vector<std::string> global_link_list(const xb::Item& lookup, std::vector<std::string>* paths = nullptr);
// The local list: "[0] <own file>" and one entry per lookup[] row
// {number, table} as "[%d] %s"; paths and numbers hold each entry's table
// and number.
std::vector<std::string> local_link_list(const std::string& own_file,
                                         const std::vector<std::pair<int, std::string>>& lookup_rows,
                                         std::vector<std::string>* paths, std::vector<int>* numbers);

// The text of a link with its codes taken out (the old head, the part in
// angle brackets and the closing "\x"); other codes stay.
std::string strip_link_codes(const std::string& markup);

}  // namespace lexmere::dbwin
