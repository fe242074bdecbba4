// The table commands in C++: what DBUSEAREA(), DBCREATE() and the copying
// commands do, for the script functions and for native callers.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/rdd/workarea.h"

namespace xb::rdd {

// DBUSEAREA(): opens a table in the current area (in the lowest free one
// first with newArea). Answers false when it did not open (NETERR() tells
// a sharing conflict). An empty driver name means the default driver.
bool useArea(bool newArea, std::string_view driver, std::string_view path, std::string_view alias, bool shared,
             bool readOnly);
// DBCREATE(): creates a table; with openNew set, opens it afterwards (in a
// new area when true, in the current one when false).
bool createTable(std::string_view path, const std::vector<FieldSpec>& fields, std::string_view driver,
                 std::optional<bool> openNew, std::string_view alias);
// The current area, or nullptr after raising "Workarea not in use".
WorkArea* currentOrError(std::string_view operation);
// The structure of an area as DBSTRUCT() rows.
std::vector<FieldSpec> structureOf(WorkArea& area);

// `fields` (of `src`) for a copy that holds every value whole: a character
// field whose text the driver converts as it reads it (one character of
// another code page may become an escape of several) as wide as its
// longest value, when that is wider. Reads every record of `src`, then
// goes back to the record that was current.
std::vector<FieldDesc> fieldsHoldingValues(WorkArea& src, std::vector<FieldDesc> fields);

// The clauses of COPY TO / APPEND FROM / SORT / TOTAL.
struct TransferSpec {
  std::string path;
  std::vector<std::string> fields;  // names (SORT: "NAME/D", "NAME/C"); empty: all
  ScopeInfo scope;
  std::string driver;     // "" default; "DELIM" / "SDF" for text files
  std::string delimiter;  // for DELIM: "BLANK", a character, or "" for '"'
};

bool copyTo(WorkArea& src, const TransferSpec& spec);           // __DBCOPY
bool appendFrom(WorkArea& dst, const TransferSpec& spec);       // __DBAPP
bool sortTo(WorkArea& src, const TransferSpec& spec);           // __DBSORT
bool totalTo(WorkArea& src, const TransferSpec& spec, const Item& keyBlock);  // __DBTOTAL
// __DBUPDATE: updates the current area from the area of `alias`; the key
// block is evaluated in both areas, the assign block in the current one.
bool updateFrom(WorkArea& dst, std::string_view alias, const Item& keyBlock, bool random, const Item& assignBlock);

}  // namespace xb::rdd
