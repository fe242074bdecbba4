// The SET state of the run time (SET EXACT, SET DELETED, ...).
//
// SET(n [, value]) reads and changes these by the dialect's numbers; C++
// reads them directly through xb::sets().
#pragma once

#include <string>

#include "runtime/core/item.h"

namespace xb {

// The dialect's SET() numbers for the settings this run time keeps.
enum SetId : int {
  SET_EXACT = 1,
  SET_FIXED = 2,
  SET_DECIMALS = 3,
  SET_DATEFORMAT = 4,
  SET_EPOCH = 5,
  SET_PATH = 6,
  SET_DEFAULT = 7,
  SET_EXCLUSIVE = 8,
  SET_SOFTSEEK = 9,
  SET_UNIQUE = 10,
  SET_DELETED = 11,
  SET_CANCEL = 12,
  SET_CONSOLE = 17,
  SET_MBLOCKSIZE = 41,
  SET_MFILEEXT = 42,
  SET_OPTIMIZE = 44,
  SET_AUTOPEN = 45,
  SET_AUTORDER = 46,
  SET_AUTOSHARE = 47,
  SET_FILECASE = 102,
  SET_DIRCASE = 103,
  SET_DIRSEPARATOR = 104,
  SET_EOF = 105,
  SET_HARDCOMMIT = 106,
  SET_DBFLOCKSCHEME = 108,
  SET_DEFEXTENSIONS = 109,
  SET_EOL = 110,
  SET_CODEPAGE = 114,
  SET_OSCODEPAGE = 115,
  SET_TIMEFORMAT = 116,
  SET_DBCODEPAGE = 117,
};

struct Sets {
  bool exact = false;
  bool fixed = false;
  int decimals = 2;
  std::string dateFormat = "mm/dd/yy";
  int epoch = 1900;
  std::string path;
  std::string defaultDir;
  bool exclusive = true;
  bool softSeek = false;
  bool unique = false;
  bool deleted = false;
  bool cancel = true;
  bool console = true;
  int memoBlockSize = 0;     // 0: the memo driver's own default
  std::string memoFileExt;   // "" : the memo driver's own extension
  bool optimize = true;
  bool autoOpen = true;
  int autoOrder = 0;
  bool autoShare = false;
  bool hardCommit = false;
  bool defExtensions = true;
  std::string eol = "\n";
  std::string codePage = "UTF8";
  std::string timeFormat = "hh:mm:ss";
};

Sets& sets();

// SET(id) answers the current value; SET(id, value) sets it and answers the
// previous one. Unknown ids answer NIL.
Item setGet(int id);
Item setPut(int id, const Item& value);

}  // namespace xb
