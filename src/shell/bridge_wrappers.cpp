/*
 * Wraps script functions as typed native calls. Each prg_ wrapper builds a letter string and its
 * arguments for prg_call, then reads back the text, the integer, the truth of that integer or the
 * whole item from the BridgeResult. A few wrappers pass prebuilt items through xppf instead, and
 * several unpack array results into native fields or out-parameters. Every call goes through the
 * bridge's trap, so a failing script call gives empty text, zero, false or NIL instead of an
 * exception.
 */
#include "shell/bridge_wrappers.h"

#include <cstdlib>

#include "runtime/core/error.h"
#include "runtime/core/macro.h"
#include "shell/bridge.h"
#include "shell/item_text.h"
#include "shell/key_value_text.h"
#include "shell/native_block.h"

namespace lexmere::shell {

// Code-block texts passed with the B letter. The macro compiler turns each one into a block that
// the script function can call back, for example with a line number and a total to update the
// progress status.
const char kPercentInitBlock[] = "{|n| percentinit(n) }";
const char kPercentStepBlock[] = "{|| percentstring(.T.) }";
const char kLineCounterBlock[] =
    "{|n, total| statusString(hb_strFormat('Checking line %d of %d', n, total)) }";

namespace {

// A non-string result gives empty text. A value of 0, which is also what every result other than a
// number or logical gives, counts as false.
std::string textOf(const BridgeResult& r) { return r.text.value_or(std::string()); }
bool truth(const BridgeResult& r) { return r.value != 0; }

// Calls a function with items directly, inside the same trap as prg_call.
xb::Item callItems(const char* name, std::vector<xb::Item> args) { return xppf(name, args); }

std::string trimmed(const std::string& s) { return std::string(trim_blanks(s)); }

}  // namespace

long prg_alikeat(const std::string& pattern, const std::string& text, bool flag, long n, bool flag2) {
  return prg_call("ALIKEAT", "CCLNL", pattern, text, flag, n, flag2).value;
}
bool prg_busy() { return truth(prg_call("BUSY", "")); }
void prg_chkPrtFile(const std::string& table) { prg_call("CHKPRTFILE", "C", table); }
xb::Item prg_CtoD(const std::string& text) { return prg_call("CTOD", "C:", text).item; }
void prg_DbClearIndex() { prg_call("DBCLEARINDEX", ""); }
bool prg_dbfOK(const std::string& path) { return truth(prg_call("DBFOK", "C", path)); }
bool prg_isFile(const std::string& name) { return truth(prg_call("ISFILE", "C", name)); }
long prg_getlastfno() { return prg_call("GETLASTFNO", "").value; }
xb::Item prg_grammar_stage(const std::string& word, long a, long b, long c, long d) {
  // The literal true and a newline fill the L letter and the second C letter, between the word and
  // the four numbers.
  return prg_call("GRAMMAR_STAGE", "CLCNNNN:", word, true, "\n", a, b, c, d).item;
}
std::string prg_histFileName() { return textOf(prg_call("HISTFILENAME", "")); }
std::string prg_infRead(const std::string& table, const std::string& key) {
  return textOf(prg_call("INFREAD", "CC", table, key));
}
long prg_infRead_int(const std::string& table, const std::string& key) {
  // strtol reads the leading digits, so empty or non-numeric text reads as 0.
  return std::strtol(prg_infRead(table, key).c_str(), nullptr, 10);
}
void prg_infWrite(const std::string& table, const std::string& key, const std::string& value) {
  prg_call("INFWRITE", "CCC", table, key, value);
}
void prg_infWrite_int(const std::string& table, const std::string& key, long value) {
  prg_infWrite(table, key, std::to_string(value));
}
bool prg_isWordList(const std::string& path) { return truth(prg_call("ISWORDLIST", "C", path)); }
std::string prg_pinyin2string(const std::string& reading, long prefix) {
  return textOf(prg_call("PINYIN2STRING", "CN", reading, prefix));
}
long prg_prevvalue(const std::string& text) { return prg_call("PREVVALUE", "C", text).value; }
std::string prg_prt2fs(const std::string& path) { return textOf(prg_call("PRT2FS", "C", path)); }

void prg_reform(const std::string& table, const std::string& rules, const std::optional<std::string>& fields,
                long record) {
  // With fields, the record number follows them. Without fields, the two 0 letters put NIL in the
  // fields and record positions, so the progress blocks keep their fifth and sixth places.
  if (fields)
    prg_call("REFORM", "CCCNBB", table, rules, *fields, record, kPercentInitBlock, kPercentStepBlock);
  else
    prg_call("REFORM", "CC00BB", table, rules, kPercentInitBlock, kPercentStepBlock);
}

bool prg_setCase(bool flag) { return truth(prg_call("SETCASE", "L", flag)); }
void prg_lxAppendStruct(const std::string& path) { prg_call("LXAPPENDSTRUCT", "C", path); }
std::string prg_lxConsult(const std::string& text, long n) { return textOf(prg_call("LXCONSULT", "CN", text, n)); }
// The two TRANSCR wrappers differ only in the number passed as the second argument, 1 or 2.
std::string prg_transcr_to_dos(const std::string& text) { return textOf(prg_call("TRANSCR", "CN", text, 1)); }
std::string prg_transcr_to_windows(const std::string& text) { return textOf(prg_call("TRANSCR", "CN", text, 2)); }
std::string prg_lxCreateStruct(const std::string& path) { return textOf(prg_call("LXCREATESTRUCT", "C", path)); }

xb::Item prg_lxDbCreate(const std::string& name, const std::vector<NativeField>& fields) {
  std::vector<xb::Item> rows;
  for (const NativeField& f : fields)
    rows.push_back(xb::makeArray({xb::str(f.name), xb::str(std::string(1, f.type)), xb::num(f.length), xb::num(f.decimals)}));
  return callItems("LXDBCREATE", {xb::str(name), xb::Item::array(std::move(rows))});
}

xb::Item prg_lxFieldGetEdit_item(long field) { return prg_call("LXFIELDGETEDIT", "N:", field).item; }
void prg_lxHyperlink(const std::string& text) { prg_call("LXHYPERLINK", "C", text); }
std::string prg_lxItalic(const std::string& text) { return textOf(prg_call("LXITALIC", "C", text)); }
std::string prg_lxSpell(const std::string& text) { return textOf(prg_call("LXSPELL", "CB", text, kLineCounterBlock)); }

std::string prg_lxLink(const std::string& a, const std::string& b, const std::string& c, long* record) {
  // The result is read as a pair. Its first element is the text when it is a string, and its
  // second is the record number. A result with fewer elements gives empty text and record 0.
  xb::Item r = prg_call("LXLINK", "CCC:", a, b, c).item;
  std::span<xb::Item> pair = r.elements();
  if (record) *record = pair.size() > 1 ? static_cast<long>(pair[1].asInt()) : 0;
  return !pair.empty() && pair[0].isString() ? pair[0].asString() : std::string();
}

bool prg_lxModifyStructure(const std::string& path) { return truth(prg_call("LXMODIFYSTRUCTURE", "C", path)); }
void prg_ordindex(const std::string& indexFile, const std::string& key) { prg_call("ORDINDEX", "CC", indexFile, key); }

void prg_lxUse(const std::optional<std::string>& path) {
  if (path)
    prg_call("LXUSE", "CN", *path, 1);
  else
    prg_call("LXUSE", "");
}

std::string prg_syntax(const std::string& text, long variant, long a, long b) {
  return textOf(prg_call("SYNTAX", "CNLNN", text, variant, true, a, b));
}
std::string prg_tabulate(const std::string& text) { return textOf(prg_call("TABULATE", "C", text)); }
std::string prg_untabulate(const std::string& text) { return textOf(prg_call("UNTABULATE", "C", text)); }
bool prg_trueDBF(const std::string& path) { return truth(prg_call("TRUEDBF", "C", path)); }
bool prg_validScope(const std::string& scope) { return truth(prg_call("VALIDSCOPE", "C", scope)); }

long prg_allike(const std::string& text, const std::string& pattern, bool flag, long* out1, long* out2) {
  // Both elements start as the text "0". After the call, each is read directly when it is numeric;
  // otherwise its text is parsed with strtol, so unparseable text gives 0.
  xb::Item pair = xb::makeArray({xb::str("0"), xb::str("0")});
  long r = prg_call("ALLIKE", "CCLH", text, pattern, flag, pair).value;
  auto number = [](const xb::Item& v) {
    return v.isNumeric() ? static_cast<long>(v.asInt()) : std::strtol(v.asString().c_str(), nullptr, 10);
  };
  if (out1) *out1 = number(pair.elements()[0]);
  if (out2) *out2 = number(pair.elements()[1]);
  return r;
}

std::optional<PrintOptions> prg_getPrintOptions(const std::string& path) {
  xb::Item r = prg_call("GETPRINTOPTIONS", "C:", path).item;
  std::span<xb::Item> v = r.elements();
  // An array with fewer than seven elements gives no options.
  if (v.size() < 7) return std::nullopt;
  PrintOptions o;
  // Margins come back in inches and are stored in twips, 1440 per inch, so 0.5 becomes 720. Lines
  // per inch are kept in hundredths, so 6 becomes 600. The casts truncate.
  o.leftTwips = static_cast<long>(v[0].asDouble() * 1440);
  o.rightTwips = static_cast<long>(v[1].asDouble() * 1440);
  o.linesPerInch100 = static_cast<long>(v[2].asDouble() * 100);
  o.indent = static_cast<long>(v[3].asInt());
  o.startRecord = static_cast<long>(v[4].asInt());
  o.recordCount = static_cast<long>(v[5].asInt());
  o.lineFeedAfterRecord = v[6].asLogical();
  return o;
}

void prg_updatePrt(const PrintOptions& o, const std::string& path) {
  // Reverses prg_getPrintOptions: twips and hundredths go back as doubles through the D letter, so
  // 720 twips is sent as 0.5.
  prg_call("UPDATEPRT", "DDDNNNLC", o.leftTwips / 1440.0, o.rightTwips / 1440.0, o.linesPerInch100 / 100.0, o.indent,
           o.startRecord, o.recordCount, o.lineFeedAfterRecord, path);
}

std::string prg_freqArr2string(const xb::Item& freq) { return textOf(prg_call("FREQARR2STRING", "H", freq)); }
void prg_freqArrAdd(const xb::Item& freq, const std::string& twoByteChar) {
  callItems("FREQARRADD", {freq, xb::str(twoByteChar)});
}

xb::Item prg_lxContinue(long window, const std::string& text, long mode, bool a, bool b, bool c,
                        const std::string& field) {
  return prg_call("LXCONTINUE", "NCNLLLC:", window, text, mode, a, b, c, field).item;
}
xb::Item prg_lxContinue_field(long window, const std::string& a, const std::string& b, const std::string& c,
                              bool flag) {
  return prg_call("LXCONTINUE", "NCCCL:", window, a, b, c, flag).item;
}
xb::Item prg_lxContinue(long window) { return prg_call("LXCONTINUE", "N:", window).item; }
xb::Item prg_lxContinue_step(long window, long direction) {
  return prg_call("LXCONTINUE", "NN:", window, direction).item;
}

std::string prg_Str(double value, long length, long decimals) {
  return textOf(prg_call("STR", "DNN", value, length, decimals));
}

bool prg_lxReplace_text(long field, const std::string& text) {
  // The field's type letter decides how the text becomes a value. Character types take the text as
  // it is, dates go through CTOD and numbers through VAL. A logical is true when the text starts
  // with Y, y, T or t. Any other type leaves NIL.
  std::string type = textOf(prg_call("FIELDTYPE", "N", field));
  char t = type.empty() ? ' ' : type[0];
  xb::Item value;
  switch (t) {
    case 'C':
    case 'M':
    case 'V': value = xb::str(text); break;
    case 'D': value = prg_CtoD(text); break;
    case 'I':
    case 'N': value = callItems("VAL", {xb::str(text)}); break;
    case 'L': value = xb::lgc(!text.empty() && std::string_view("YyTt").find(text[0]) != std::string_view::npos); break;
    default: break;
  }
  return truth(prg_call("LXREPLACE", "NH", field, value));
}

std::string prg_toString(const xb::Item* item) {
  if (!item) return {};
  return textOf(prg_call("TOSTRING", "H", *item));
}

std::string prg_toStringShort(const xb::Item* item) {
  if (!item) return {};
  return textOf(prg_call("TOSTRINGSHORT", "H", *item));
}

std::pair<std::string, char> prg_lxFieldGetEdit_typed(long field) {
  xb::Item v = prg_lxFieldGetEdit_item(field);
  switch (v.type()) {
    case xb::Type::String: {
      std::string s = v.asString();
      // NUL bytes become blanks, so the returned text holds no NUL.
      for (char& c : s)
        if (c == '\0') c = ' ';
      return {s, 'C'};
    }
    case xb::Type::Numeric: {
      std::string s = item_text(callItems("STR", {v}));
      // STR pads on the left, so the leading blanks are cut: "        42" becomes "42".
      s.erase(0, s.find_first_not_of(' '));
      return {s, 'N'};
    }
    case xb::Type::Date: return {item_text(callItems("DTOC", {v})), 'D'};
    case xb::Type::Logical: return {item_text(v), 'L'};
    default: return {std::string(), v.typeLetter()};
  }
}

std::string prg_lxFieldGetEdit(long field) { return trimmed(item_text(prg_lxFieldGetEdit_item(field))); }
std::string prg_FieldGet(long field) { return trimmed(item_text(prg_call("FIELDGET", "N:", field).item)); }

std::string prg_processCondition(const std::string& expression) {
  std::string rewritten = textOf(prg_call("PROCESSCONDITION", "C", expression));
  try {
    // While quiet lives, any error runs a block that throws Break. Errors in the rewritten
    // condition therefore end silently in the catches below.
    xb::ErrorBlockScope quiet(make_native_block([](std::span<const xb::Item>) -> xb::Item { throw xb::Break{}; }));
    std::string type = xb::macro::type(rewritten);
    // Text that names nothing or does not compile, and does not assign, gives empty text without
    // being evaluated, just as the B letter does.
    if ((type == "U" || type == "UE") && rewritten.find(":=") == std::string::npos) return {};
    return item_text(xb::macro::eval(rewritten));
  } catch (const xb::Break&) {
  } catch (const xb::ErrorThrow&) {
  }
  return {};
}

// The ":" letter alone asks for the result item, with no arguments.
xb::Item prg_lxDbStruct() { return prg_call("LXDBSTRUCT", ":").item; }

}  // namespace lexmere::shell
