// The code page the text of a table from another program is written in,
// and its reading as marked-up text.
//
// A table names its code page in a .cpg file beside it (one line: "UTF-8",
// "1251", "ANSI 1251", "CP1251", "88591", ...), which goes first, or in
// byte 29 of its header, the language driver of the dBASE family (0x65
// and 0x26 CP866, 0xC9 CP1251, 0x03 and 0x57 CP1252, ...; 0 names none).
// Tables of this system name none: bytes 12-31 of their header hold the
// saved record number, so byte 29 is 0 there. A table that names none, or
// CP866, is read as it stands: the legacy 8-bit text keeps Cyrillic at the
// CP866 places. A table in any other code page has its text converted to
// marked-up text as it is read; it is not written (see LxmArea).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace lexmere::db {

struct TableCodePage {
  enum class Kind {
    Legacy,   // read as it stands
    Foreign,  // converted from `name`
    Unknown,  // a code page the system cannot convert from
  };
  Kind kind = Kind::Legacy;
  std::string name;  // the converter's name (Foreign), the name found (Unknown)
  std::string from;  // where it is named: the .cpg file's path, or "header"
};

// The code page of the table file at `path` (for a .dbf file, the .cpg
// or .CPG file of the same stem beside it goes first),
// given the first 32 bytes of its header.
TableCodePage table_code_page(const std::string& path, std::string_view header32);
// The same, the header read from the file; Legacy when it cannot be read.
TableCodePage table_code_page(const std::string& path);
// Removes the .cpg beside the .dbf at `path` when it names a code page
// other than the legacy text: called once the system has written a new
// table there, whose text is the legacy text whatever a former table's was.
void drop_foreign_code_page_file(const std::string& path);
// "its text is in the code page NAME (named by WHERE)", for messages.
std::string code_page_text(const TableCodePage& cp);

// Text of a code page as marked-up text: a byte sequence the code page
// does not define becomes U+FFFD, the rest still converts.
class CodePageReader {
 public:
  // Nothing when the system has no converter from that code page.
  static std::unique_ptr<CodePageReader> open(const std::string& name);
  ~CodePageReader();
  CodePageReader(const CodePageReader&) = delete;
  CodePageReader& operator=(const CodePageReader&) = delete;

  std::string marked_up(std::string_view bytes);

 private:
  explicit CodePageReader(void* converter) : converter_(converter) {}
  void* converter_;  // an iconv_t
};

}  // namespace lexmere::db
