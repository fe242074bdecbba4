// The link resolver (LXLINK): for a field of the current record, the table
// and record it refers to, by the naming conventions of linguistic tables:
//   - a field X with a companion XNUM (or XNUM itself) in an etymological
//     table (one with a field PROTO): record XNUM of "<x>et.dbf" beside the
//     table, else the entry whose PROTO is X's text;
//   - PRNUM: record PRNUM of the parent family's file (PARENTFILE), looked up
//     by the field named after the table's stem less its last two
//     characters;
//   - in a word list (NUMBER, WORD): the etymological file of the metadata
//     key PROTO, else "<table>et.dbf";
//   - any other field: a text or number into "<field>.dbf" (a trailing
//     "REC" dropped);
//   - the metadata key named like the field overrides the target.
// The target opens in work area 15. Texts are found by comparing values
// natively (never through a condition made of the data), or by the
// full-text search.
#pragma once

#include <optional>
#include <string>

#include "runtime/core/item.h"

namespace lexmere::dbwin {

struct LinkQuery {
  std::string field;
  xb::Item lookup;                          // text, "__PRINT__", or a logical
  std::string table;                        // "" unless given
  std::optional<std::string> result_field;  // given: the record's text is asked for
};

struct LinkAnswer {
  std::string text;   // the target, the record's text, or "" (logical lookups: the target or "")
  long record = 0;
  bool found = false;  // the record is the one asked for, not the saved one at the end
  std::string target;
};

constexpr int kLinkArea = 15;
extern const char kPrintLookup[];  // "__PRINT__"

// LXLINK as the native callers use it. Errors inside leave {"", 0}.
LinkAnswer lx_link(const LinkQuery& query);

// Registers LXLINK and MATCH.
void register_link_resolver_functions();

}  // namespace lexmere::dbwin
