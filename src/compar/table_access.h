// How the comparative computations reach their tables: new tables are
// written by the database layer (LXDBCREATE), tables are opened in the run
// time's work areas with the default driver under the aliases the
// computations give them. Everything that opens, creates or closes a table
// goes through here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/item.h"
#include "runtime/rdd/workarea.h"

namespace lexmere::compar {

// Selects, when the scope ends, the work area that was selected when the
// scope began.
class KeepSelectedArea {
 public:
  KeepSelectedArea();
  ~KeepSelectedArea();
  KeepSelectedArea(const KeepSelectedArea&) = delete;
  KeepSelectedArea& operator=(const KeepSelectedArea&) = delete;
  int area() const { return area_; }

 private:
  int area_;
};

// One field of a table to create; the alias is stored in the table's
// metadata when it differs from the name.
struct NewField {
  std::string name;
  char type = 'C';
  int len = 0;
  int dec = 0;
  std::string alias;
};

// The table a name means: ".dbf" added to a file name without extension,
// the file-name part in lower case (the database layer's naming rule).
std::string tableFileName(std::string_view name);
// The existing file a table name denotes (the name itself, or with ".dbf",
// letter case ignored when the exact name is missing); "" when none.
std::string existingTable(std::string_view name);
// The folder part of a path with its final "/" ("" when there is none),
// and the name after it.
std::string folderOf(std::string_view path);
std::string nameOf(std::string_view path);
// ASCII letters in lower case.
std::string lowerCase(std::string text);
// The name without the extension of its file-name part.
std::string stripExtension(std::string_view name);

// Creates the table (replacing one of that name); false after the run time
// reported why it could not.
bool createTable(const std::string& file, const std::vector<NewField>& fields);
// Whether the table `target` leaves every table of `sources` and the files
// that go with them alone; when it does not, the user is told why.
bool targetApartFrom(const std::string& target, const std::vector<std::string>& sources);
// Opens the table in the lowest free area, which becomes the selected one;
// the area number, or 0 when it did not open.
int openTable(const std::string& file, std::string_view alias, bool shared, bool readOnly);
// Opens the table in the selected area, closing what was open there.
bool openTableHere(const std::string& file, bool shared, bool readOnly);
// Closes the table of an area.
void closeArea(int area);

// The selected area, or nullptr when it holds no table.
xb::rdd::WorkArea* currentArea();
xb::rdd::WorkArea* areaAt(int area);
int currentAreaNumber();
void selectArea(int area);

// The position of a field (name compared without regard to case); 0 when
// the table has none of that name.
int fieldPos(xb::rdd::WorkArea& a, std::string_view name);
// A field's value read as a number: numbers as they are, text through its
// numeric value, anything else 0.
double fieldNumber(xb::rdd::WorkArea& a, int pos);
// A field's value as text with trailing blanks removed ("" for non-text).
std::string fieldText(xb::rdd::WorkArea& a, int pos);
// Stores a value into the current record.
bool fieldPut(xb::rdd::WorkArea& a, int pos, const xb::Item& value);

// The display alias of a field in the alias set in use (ALIASNAME); the
// field's name when it has none.
std::string displayAlias(xb::rdd::WorkArea& a, std::string_view field);

// The path of the table open in the area ("" when none).
std::string tablePath(xb::rdd::WorkArea& a);

}  // namespace lexmere::compar
