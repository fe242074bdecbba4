// Reading a table through the run time's work-area functions (DBUSEAREA,
// FIELDGET, DBSKIP ...), as the sound classes and the sound-change rules
// read theirs: the table is opened read-only in a new work area, its
// records are read in record order, and the area is closed again with the
// previously selected area selected once more.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace lexmere::text {

class AreaReader {
 public:
  // Opens path under alias; nothing (with the reason in *error) when the
  // table cannot be opened. Errors of the open are caught here: no error
  // block sees them.
  static std::optional<AreaReader> open(const std::string& path, const std::string& alias, std::string* error);
  AreaReader(AreaReader&& other) noexcept;
  AreaReader& operator=(AreaReader&&) = delete;
  ~AreaReader();

  // The 1-based position of a field, 0 when absent; its type letter.
  int field_pos(const std::string& name) const;
  std::string field_type(int pos) const;
  // The values of these fields (by position, 0 giving "") for every record.
  std::vector<std::vector<std::string>> records(const std::vector<int>& fields) const;

 private:
  AreaReader(int area, int previous) : area_(area), previous_(previous) {}
  int area_ = 0;
  int previous_ = 0;
};

// LXDB_MAKE_ALIAS of a file when the database layer is there; fallback
// otherwise.
std::string alias_for(const std::string& path, const std::string& fallback);

// Logs a message through the program's log when it is there, else through
// the text layer's log.
void log_message(const std::string& message);

}  // namespace lexmere::text
