// Typed native faces of the script-level functions that native code calls
// most. Each goes through prg_call (so a failing call shows its error and
// answers an empty value); texts come back as std::string ("" for a result
// that is not text), truth values as bool.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "runtime/core/item.h"

namespace lexmere::shell {

// Progress blocks handed to long operations.
extern const char kPercentInitBlock[];    // "{|n| percentinit(n) }"
extern const char kPercentStepBlock[];    // "{|| percentstring(.T.) }"
extern const char kLineCounterBlock[];    // the status-bar line counter of LXSPELL

// ALIKEAT takes the pattern first and the text to search second.
long prg_alikeat(const std::string& pattern, const std::string& text, bool flag, long n, bool flag2);
bool prg_busy();
void prg_chkPrtFile(const std::string& table);
xb::Item prg_CtoD(const std::string& text);
void prg_DbClearIndex();
bool prg_dbfOK(const std::string& path);
bool prg_isFile(const std::string& name);
long prg_getlastfno();
xb::Item prg_grammar_stage(const std::string& word, long a, long b, long c, long d);
std::string prg_histFileName();
std::string prg_infRead(const std::string& table, const std::string& key);
long prg_infRead_int(const std::string& table, const std::string& key);
void prg_infWrite(const std::string& table, const std::string& key, const std::string& value);
void prg_infWrite_int(const std::string& table, const std::string& key, long value);
bool prg_isWordList(const std::string& path);
std::string prg_pinyin2string(const std::string& reading, long prefix);
long prg_prevvalue(const std::string& text);
std::string prg_prt2fs(const std::string& path);
// REFORM over a table; without a field list the third and fourth arguments
// are NIL.
void prg_reform(const std::string& table, const std::string& rules, const std::optional<std::string>& fields,
                long record);
bool prg_setCase(bool flag);
void prg_lxAppendStruct(const std::string& path);
std::string prg_lxConsult(const std::string& text, long n);
std::string prg_transcr_to_dos(const std::string& text);
std::string prg_transcr_to_windows(const std::string& text);
std::string prg_lxCreateStruct(const std::string& path);

struct NativeField {
  std::string name;
  char type = 'C';
  int length = 10;
  int decimals = 0;
};
// LXDBCREATE(name, {{name, type, length, decimals}, ...}) called directly.
xb::Item prg_lxDbCreate(const std::string& name, const std::vector<NativeField>& fields);

xb::Item prg_lxFieldGetEdit_item(long field);
void prg_lxHyperlink(const std::string& text);
std::string prg_lxItalic(const std::string& text);
std::string prg_lxSpell(const std::string& text);
// LXLINK: the text of its {text, record} answer, the record through record.
std::string prg_lxLink(const std::string& a, const std::string& b, const std::string& c, long* record);
bool prg_lxModifyStructure(const std::string& path);
void prg_ordindex(const std::string& indexFile, const std::string& key);
// LXUSE(path, 1); without a path LXUSE() closes the current table.
void prg_lxUse(const std::optional<std::string>& path = std::nullopt);
std::string prg_syntax(const std::string& text, long variant, long a, long b);
std::string prg_tabulate(const std::string& text);
std::string prg_untabulate(const std::string& text);
bool prg_trueDBF(const std::string& path);
bool prg_validScope(const std::string& scope);
// ALLIKE with a two-element array whose elements come back as numbers.
long prg_allike(const std::string& text, const std::string& pattern, bool flag, long* out1, long* out2);

// The print options of a table (GETPRINTOPTIONS / UPDATEPRT).
struct PrintOptions {
  long leftTwips = 0, rightTwips = 0;  // inches x 1440
  long linesPerInch100 = 0;            // lines per inch x 100
  long indent = 0, startRecord = 0, recordCount = 0;
  bool lineFeedAfterRecord = false;
};
std::optional<PrintOptions> prg_getPrintOptions(const std::string& path);
void prg_updatePrt(const PrintOptions& options, const std::string& path);

std::string prg_freqArr2string(const xb::Item& freq);
void prg_freqArrAdd(const xb::Item& freq, const std::string& twoByteChar);
// LXCONTINUE with the full search state, the field form, or the window alone.
xb::Item prg_lxContinue(long window, const std::string& text, long mode, bool a, bool b, bool c,
                        const std::string& field);
xb::Item prg_lxContinue_field(long window, const std::string& a, const std::string& b, const std::string& c,
                              bool flag);
xb::Item prg_lxContinue(long window);
xb::Item prg_lxContinue_step(long window, long direction);
std::string prg_Str(double value, long length, long decimals);
// The edited text of a field stored through LXREPLACE, converted by the
// field's type; false when the value was not stored (the record is locked
// by another process, which LXREPLACE has told the user).
bool prg_lxReplace_text(long field, const std::string& text);
std::string prg_toString(const xb::Item* item);
std::string prg_toStringShort(const xb::Item* item);
// LXFIELDGETEDIT as text and type letter.
std::pair<std::string, char> prg_lxFieldGetEdit_typed(long field);
std::string prg_lxFieldGetEdit(long field);
std::string prg_FieldGet(long field);
std::string prg_processCondition(const std::string& expression);
xb::Item prg_lxDbStruct();

}  // namespace lexmere::shell
