/*
 * Keeps one process-wide set of run-time settings and maps the dialect's SET() numbers onto its
 * fields. setGet turns a field into an item of the matching type. setPut first reads the old value
 * through setGet, then changes the field only when the new value has a type that setting accepts,
 * and answers the old value. Ids with no case in either switch answer NIL and change nothing,
 * including some that SetId lists, such as SET_FILECASE.
 */
#include "runtime/core/sets.h"

namespace xb {

// A function-local static, so the state is built on first use and every caller, SET() and C++
// alike, shares the same one.
Sets& sets() {
  static Sets s;
  return s;
}

namespace {
// "ON"/"OFF" text or a logical, as SET() accepts both.
bool toBool(const Item& v, bool current) {
  // A logical is taken as it is. Text is compared after upper-casing, so "on", "On" and "ON" all
  // mean true. Anything else, NIL included, answers current, which leaves the setting as it was.
  if (v.isLogical()) return v.asLogical();
  if (v.isString()) {
    std::string s = v.asString();
    for (char& c : s) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    if (s == "ON") return true;
    if (s == "OFF") return false;
  }
  return current;
}
}  // namespace

Item setGet(int id) {
  Sets& s = sets();
  switch (id) {
    case SET_EXACT: return Item::logical(s.exact);
    case SET_FIXED: return Item::logical(s.fixed);
    case SET_DECIMALS: return Item::integer(s.decimals);
    case SET_DATEFORMAT: return Item::string(s.dateFormat);
    case SET_EPOCH: return Item::integer(s.epoch);
    case SET_PATH: return Item::string(s.path);
    case SET_DEFAULT: return Item::string(s.defaultDir);
    case SET_EXCLUSIVE: return Item::logical(s.exclusive);
    case SET_SOFTSEEK: return Item::logical(s.softSeek);
    case SET_UNIQUE: return Item::logical(s.unique);
    case SET_DELETED: return Item::logical(s.deleted);
    case SET_CANCEL: return Item::logical(s.cancel);
    case SET_CONSOLE: return Item::logical(s.console);
    case SET_MBLOCKSIZE: return Item::integer(s.memoBlockSize);
    case SET_MFILEEXT: return Item::string(s.memoFileExt);
    case SET_OPTIMIZE: return Item::logical(s.optimize);
    case SET_AUTOPEN: return Item::logical(s.autoOpen);
    case SET_AUTORDER: return Item::integer(s.autoOrder);
    // autoShare is kept as a bool but reported as 1 or 0, to match setPut, which takes this
    // setting as a number.
    case SET_AUTOSHARE: return Item::integer(s.autoShare ? 1 : 0);
    case SET_HARDCOMMIT: return Item::logical(s.hardCommit);
    case SET_DEFEXTENSIONS: return Item::logical(s.defExtensions);
    case SET_EOL: return Item::string(s.eol);
    case SET_CODEPAGE: return Item::string(s.codePage);
    case SET_TIMEFORMAT: return Item::string(s.timeFormat);
    default: return Item();
  }
}

Item setPut(int id, const Item& v) {
  // The previous value is read before the switch writes, so SET(n, v) can answer what was in force
  // before the call.
  Item prev = setGet(id);
  Sets& s = sets();
  switch (id) {
    case SET_EXACT: s.exact = toBool(v, s.exact); break;
    case SET_FIXED: s.fixed = toBool(v, s.fixed); break;
    case SET_DECIMALS:
      // Negative counts are clamped to 0, so SET(3, -4) stores 0. A value that is not numeric
      // leaves the count unchanged.
      if (v.isNumeric()) s.decimals = static_cast<int>(v.asInt() < 0 ? 0 : v.asInt());
      break;
    case SET_DATEFORMAT:
      // Text settings change only when the argument is a string; NIL or a number keeps the old
      // text, and the old value is still answered.
      if (v.isString()) s.dateFormat = v.asString();
      break;
    case SET_EPOCH:
      if (v.isNumeric()) s.epoch = static_cast<int>(v.asInt());
      break;
    case SET_PATH:
      if (v.isString()) s.path = v.asString();
      break;
    case SET_DEFAULT:
      if (v.isString()) s.defaultDir = v.asString();
      break;
    case SET_EXCLUSIVE: s.exclusive = toBool(v, s.exclusive); break;
    case SET_SOFTSEEK: s.softSeek = toBool(v, s.softSeek); break;
    case SET_UNIQUE: s.unique = toBool(v, s.unique); break;
    case SET_DELETED: s.deleted = toBool(v, s.deleted); break;
    case SET_CANCEL: s.cancel = toBool(v, s.cancel); break;
    case SET_CONSOLE: s.console = toBool(v, s.console); break;
    case SET_MBLOCKSIZE:
      if (v.isNumeric()) s.memoBlockSize = static_cast<int>(v.asInt());
      break;
    case SET_MFILEEXT:
      if (v.isString()) s.memoFileExt = v.asString();
      break;
    case SET_OPTIMIZE: s.optimize = toBool(v, s.optimize); break;
    case SET_AUTOPEN: s.autoOpen = toBool(v, s.autoOpen); break;
    case SET_AUTORDER:
      if (v.isNumeric()) s.autoOrder = static_cast<int>(v.asInt());
      break;
    case SET_AUTOSHARE:
      // Any non-zero number turns it on: SET(47, 2) stores true, which setGet reads back as 1.
      if (v.isNumeric()) s.autoShare = v.asInt() != 0;
      break;
    case SET_HARDCOMMIT: s.hardCommit = toBool(v, s.hardCommit); break;
    case SET_DEFEXTENSIONS: s.defExtensions = toBool(v, s.defExtensions); break;
    case SET_EOL:
      if (v.isString()) s.eol = v.asString();
      break;
    case SET_CODEPAGE:
      if (v.isString()) s.codePage = v.asString();
      break;
    case SET_TIMEFORMAT:
      if (v.isString()) s.timeFormat = v.asString();
      break;
    // For an unknown id nothing is written, and prev is already NIL because setGet has no case for
    // it either.
    default: break;
  }
  return prev;
}

}  // namespace xb
