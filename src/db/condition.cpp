/*
 * Rewrites condition text typed by users before the macro compiler reads it. Rewriter walks the
 * text once, gathering words between separator characters and writing each either as it stands or,
 * when it names a C or V field of the current area, as an LXFIELDGET(n) call; process_condition
 * then pads key expressions or drops font bytes. any_proc and colon_proc turn the any() and ";;"
 * forms into FINDFIELD and SIMILAR calls before that rewriting, and back_proc turns field calls
 * back into names. adv_type and find_field evaluate text with Break and ErrorThrow caught.
 */
#include "db/condition.h"

#include <string>

#include "db/operation_errors.h"
#include "runtime/core/macro.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/area_table.h"
#include "shell/cfg_slots.h"

namespace lexmere::db {

namespace {

using xb::rdd::WorkArea;

// Characters not listed, such as digits, "_", "&", ":" or ";", belong to words, so ";;" stays
// inside the word it touches and a tab does not end a word.
bool isSeparator(char c) {
  switch (c) {
    case ' ': case '!': case '@': case '$': case '%': case '^': case '*': case '(': case ')':
    case '+': case '-': case '=': case '/': case '<': case '>': case ',': case '.': case '[':
    case ']': case '\'': case '"': case '\r': case '\n':
      return true;
    default:
      return false;
  }
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

bool startsNoCase(std::string_view s, size_t at, std::string_view prefix) {
  // The first test keeps the subtraction from wrapping when at lies past the end; a prefix that
  // would run past the end never matches.
  if (at > s.size() || s.size() - at < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (upper(s[at + i]) != upper(prefix[i])) return false;
  return true;
}

size_t findNoCase(std::string_view s, std::string_view needle, size_t from = 0) {
  for (size_t i = from; i + needle.size() <= s.size(); ++i)
    if (startsNoCase(s, i, needle)) return i;
  return std::string_view::npos;
}

std::string trim(std::string_view s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(' ');
  return std::string(s.substr(b, e - b + 1));
}

// Example: "a]b" with "]" replaced by ]+"]"+[ gives a]+"]"+[b. `from` must be non-empty;
// find_field returns before calling it with an empty placeholder.
std::string replaceAll(std::string_view s, std::string_view from, std::string_view to) {
  std::string out;
  size_t pos = 0;
  for (size_t hit; (hit = s.find(from, pos)) != std::string_view::npos; pos = hit + from.size()) {
    out.append(s.substr(pos, hit - pos));
    out.append(to);
  }
  out.append(s.substr(pos));
  return out;
}

WorkArea* currentArea() { return xb::rdd::AreaTable::global().currentArea(); }

// The number of the C or V field a word names in the area, 0 when none.
int textFieldOf(WorkArea& area, std::string_view word) {
  // The word is trimmed and upper-cased before the exact comparison; the first field with that
  // name decides, giving 0 when its type is neither C nor V. Field numbers are 1-based.
  std::string name = xb::upperAscii(trim(word));
  if (name.empty()) return 0;
  const auto& fields = area.fields();
  for (size_t i = 0; i < fields.size(); ++i)
    if (fields[i].name == name) return fields[i].type == 'C' || fields[i].type == 'V' ? static_cast<int>(i + 1) : 0;
  return 0;
}

std::string fieldCall(int n) { return "LXFIELDGET(" + std::to_string(n) + ")"; }

// The walk of PROCESSCONDITION over text with the blank already appended.
class Rewriter {
 public:
  explicit Rewriter(std::string_view text) : text_(text), area_(currentArea()) {}

  // Non-separators collect into word_, and each separator decides how the pending word is written.
  // A word ending at "(" or a quote goes out untouched, so function names are never replaced.
  std::string run() {
    for (size_t i = 0; i < text_.size(); ++i) {
      char c = text_[i];
      if (!isSeparator(c)) {
        word_ += c;
        continue;
      }
      if (c == '\r' || c == '\n') {
        emitRaw();
        out_ += ' ';
      } else if (c == '(' || c == '\'' || c == '"') {
        emitRaw();
        out_ += c;
        // Only ' and " open or close a literal, and only the character that opened it closes it,
        // so a ' inside double quotes leaves the state unchanged.
        if (c != '(') {
          if (quote_ == 0)
            quote_ = c;
          else if (quote_ == c)
            quote_ = 0;
        }
      } else if (c == '.') {
        emitTested(false);
        // emitDot answers how many characters after the dot it consumed, and the loop's own ++i
        // steps past the last of them. Example: in "a.and.b" the dot at 1 gives 4, i becomes 5,
        // and the walk resumes at b.
        i += emitDot(i);
      } else {
        emitTested(c == '-' && i + 1 < text_.size() && text_[i + 1] == '>');
        out_ += c;
      }
    }
    emitRaw();
    return std::move(out_);
  }

 private:
  void emitRaw() {
    out_ += word_;
    word_.clear();
  }

  // A field name becomes its LXFIELDGET call, except inside a literal and
  // beside "->" (ALIAS->NAME, FIELD->NAME, M->NAME name other things).
  void emitTested(bool beforeArrow) {
    if (word_.empty()) return;
    // Once "-" and ">" have been written, out_ ends with "->", so the word that follows the arrow
    // is left as written.
    bool afterArrow = out_.size() >= 2 && out_.compare(out_.size() - 2, 2, "->") == 0;
    int n = (quote_ == 0 && area_ && !beforeArrow && !afterArrow) ? textFieldOf(*area_, word_) : 0;
    out_ += n > 0 ? fieldCall(n) : word_;
    word_.clear();
  }

  // The "." at i and what it begins; answers how many characters after it
  // were taken. Inside a literal the text stays as written.
  size_t emitDot(size_t i) {
    if (quote_ == 0) {
      // Keywords match without case but are written in lower case; ".T." and ".F." copy the letter
      // as typed, so ".t." stays ".t.".
      if (startsNoCase(text_, i + 1, "AND.")) {
        out_ += ".and.";
        return 4;
      }
      if (startsNoCase(text_, i + 1, "OR.")) {
        out_ += ".or.";
        return 3;
      }
      if (startsNoCase(text_, i + 1, "T.") || startsNoCase(text_, i + 1, "F.")) {
        out_ += '.';
        out_ += text_[i + 1];
        out_ += '.';
        return 2;
      }
    }
    out_ += '.';
    return 0;
  }

  std::string_view text_;
  WorkArea* area_;
  std::string out_;
  std::string word_;
  char quote_ = 0;
};

bool keyTypeIsPadded(const std::string& type) { return type != "N" && type != "D" && type != "L"; }

// Text between square brackets that the macro compiler reads back as the
// text itself, also when it holds "]" (split off as "]" in double quotes).
std::string bracketLiteral(std::string_view text) {
  // Example: x]y becomes [x]+"]"+[y], three pieces the macro compiler joins back into x]y.
  return "[" + replaceAll(text, "]", "]+\"]\"+[") + "]";
}

// The literal made of pieces without a single quote, joined with "'".
std::string joinedLiteral(std::string_view text) {
  // Example: it's becomes 'it'+"'"+'s'.
  std::string out = "'";
  for (char c : text) {
    if (c == '\'')
      out += "'+\"'\"+'";
    else
      out += c;
  }
  return out + "'";
}

std::string fieldName(WorkArea* area, int n) {
  if (!area || n < 1 || n > static_cast<int>(area->fields().size())) return {};
  return area->fields()[static_cast<size_t>(n - 1)].name;
}

// ------------------------------------------------------------ functions --

xb::Item fnProcessCondition(xb::Args& a) {
  // Any second argument, whatever its value, switches on key mode; COLONPROC's flag works the same
  // way.
  return xb::str(process_condition(a.strAt(0), a.size() >= 2));
}

xb::Item fnAdvType(xb::Args& a) { return xb::str(adv_type(a.strAt(0))); }

xb::Item fnGood(xb::Args& a) { return xb::lgc(good_condition(a.strAt(0))); }

xb::Item fnAnyProc(xb::Args& a) { return xb::str(any_proc(a.strAt(0))); }

xb::Item fnFindField(xb::Args& a) {
  return xb::num(find_field(a.strAt(0), a.strAt(1), static_cast<int>(a.intAt(2, 1))));
}

xb::Item fnColonProc(xb::Args& a) { return xb::str(colon_proc(a.strAt(0), a.size() >= 2)); }

xb::Item fnBackProc(xb::Args& a) { return xb::str(back_proc(a.strAt(0))); }

xb::Item fnProcDelim(xb::Args& a) { return xb::str(proc_delim(a.strAt(0))); }

}  // namespace

int key_width() {
  int width = 20;
  if (auto v = shell::cfg_get_item(shell::CFG_VARWIDTH); v && v->isNumeric())
    width = static_cast<int>(v->asInt());
  // Example: VARWIDTH 8 gives 10, 30 gives 30, and a missing or non-numeric setting gives 20.
  return width > 10 ? width : 10;
}

std::string process_condition(std::string_view text, bool keyMode) {
  std::string input(text);
  // The trailing blank makes the last word end at a separator and pass through emitTested;
  // otherwise run()'s final emitRaw would write it unreplaced.
  input += ' ';
  std::string out = Rewriter(input).run();
  if (keyMode) {
    // Only the type is wanted: nothing the key calls may change anything.
    if (keyTypeIsPadded(adv_type(out, xb::macro::kNoSideEffects)) && findNoCase(out, "LXFIELDGET(") != std::string::npos &&
        !startsNoCase(out, 0, "PADR(") && !startsNoCase(out, 0, "HB_BPADR("))
      out = "PADR(" + out + "," + std::to_string(key_width()) + ")";
  } else {
    std::string cleaned;
    cleaned.reserve(out.size());
    for (size_t i = 0; i < out.size(); ++i) {
      cleaned += out[i];
      // The byte after a double quote is skipped when it lies in 0x01-0x07: a quote, 0x03 and abc
      // become the quote and abc.
      if (out[i] == '"' && i + 1 < out.size() && out[i + 1] >= 0x01 && out[i + 1] <= 0x07) ++i;
    }
    out = std::move(cleaned);
  }
  return out;
}

std::string any_proc(std::string_view condition) {
  std::string s(condition);
  // The test for "any()" is case-sensitive; the whole condition becomes the bracketed first
  // argument of a FINDFIELD search from field 1, compared with > 0.
  if (s.find("any()") != std::string::npos) s = "findfield(" + bracketLiteral(s) + ", \"any()\", 1) > 0";
  if (s.find(";;") != std::string::npos) s = colon_proc(s, false);
  return process_condition(s, false);
}

std::string colon_proc(std::string_view text, bool withFlag) {
  size_t sep = text.find(";;");
  std::string form = trim(text.substr(0, sep));
  std::string meaning = sep == std::string_view::npos ? std::string() : trim(text.substr(sep + 2));
  int formField = 0, meaningField = 0;
  if (WorkArea* area = currentArea()) {
    const auto& fields = area->fields();
    // The first two fields of type C, V or 0x1A in field order are taken; with no area or too few
    // such fields the numbers stay 0.
    for (size_t i = 0; i < fields.size(); ++i) {
      char t = fields[i].type;
      if (t != 'C' && t != 'V' && t != 0x1A) continue;
      if (formField == 0)
        formField = static_cast<int>(i + 1);
      else if (meaningField == 0)
        meaningField = static_cast<int>(i + 1);
    }
  }
  auto field = [](const std::string& part, int n) {
    // An empty part gives "" in place of its field call, keeping SIMILAR's argument order.
    // Example: "cat ;; animal" with fields 1 and 2 gives
    // similar(getfield(1),"cat",getfield(2),"animal").
    return part.empty() ? std::string("\"\"") : "getfield(" + std::to_string(n) + ")";
  };
  return "similar(" + field(form, formField) + "," + quoted_literal(form) + "," + field(meaning, meaningField) + "," +
         quoted_literal(meaning) + (withFlag ? ",.T.)" : ")");
}

std::string back_proc(std::string_view text) {
  WorkArea* area = currentArea();
  std::string s(text);
  size_t pos = 0;
  while ((pos = findNoCase(s, "LXFIELDGET(", pos)) != std::string::npos) {
    size_t digits = pos + 11;
    size_t end = digits;
    while (end < s.size() && s[end] >= '0' && s[end] <= '9') ++end;
    // Only digits closed directly by ")" count; 11 is the length of "LXFIELDGET(". A call that
    // cannot be resolved stays, and the scan moves past its prefix.
    std::string name = end > digits && end < s.size() && s[end] == ')'
                           ? fieldName(area, std::stoi(s.substr(digits, end - digits)))
                           : std::string();
    if (name.empty()) {
      pos = digits;
      continue;
    }
    s.replace(pos, end + 1 - pos, name);
    pos += name.size();
  }
  if (startsNoCase(s, 0, "PADR(")) {
    // The last comma separates the width, so commas inside the key survive. Example: "PADR(NAME
    // ,20)" keeps "NAME ", which trim turns into NAME.
    size_t comma = s.rfind(',');
    s = s.substr(5, comma == std::string::npos || comma < 5 ? std::string::npos : comma - 5);
  }
  return trim(s);
}

std::string proc_delim(std::string_view text) {
  std::string t = trim(text);
  // Example: it's holds a single quote but no double quote, so it comes back as "it's"; a text
  // holding ' and " but no ] goes in square brackets.
  bool single = t.find('\'') != std::string::npos;
  bool dbl = t.find('"') != std::string::npos;
  if (!single) return "'" + t + "'";
  if (!dbl) return "\"" + t + "\"";
  if (t.find(']') == std::string::npos) return "[" + t + "]";
  return joinedLiteral(t);
}

std::string quoted_literal(std::string_view text) {
  if (text.find('"') == std::string_view::npos) return "\"" + std::string(text) + "\"";
  if (text.find('\'') == std::string_view::npos) return "'" + std::string(text) + "'";
  return joinedLiteral(text);
}

std::string adv_type(std::string_view expression, unsigned compileFlags) {
  ErrorTrap trap;
  try {
    return std::string(1, xb::macro::eval(expression, compileFlags).typeLetter());
  } catch (const xb::Break&) {
  } catch (const xb::ErrorThrow&) {
  }
  return "UE";
}

bool good_condition(std::string_view condition) {
  std::string t = xb::macro::type(any_proc(condition));
  return t == "L" || t == "U" || t == "UI";
}

// The condition may come from a table's own files (a stored filter with
// any()), so it runs with side-effect-free functions only.
int find_field(std::string_view condition, std::string_view placeholder, int first) {
  SuppressErrors suppress(true);
  WorkArea* area = currentArea();
  if (!area || placeholder.empty()) return 0;
  int count = static_cast<int>(area->fields().size());
  // A first below 1 starts at field 1. Each field is type-checked with its name in place of the
  // placeholder, and fields whose result is not L are skipped without evaluation.
  for (int n = first < 1 ? 1 : first; n <= count; ++n) {
    if (adv_type(replaceAll(condition, placeholder, fieldName(area, n)), xb::macro::kNoSideEffects) != "L") continue;
    ErrorTrap trap;
    try {
      // Example: "any() = 'x'" with placeholder any() and n = 3 evaluates "LXFIELDGET(3) = 'x'". A
      // Break or ErrorThrow ends the whole search with 0 rather than trying the next field.
      if (xb::macro::eval(replaceAll(condition, placeholder, fieldCall(n)), xb::macro::kNoSideEffects).asLogical())
        return n;
    } catch (const xb::Break&) {
      return 0;
    } catch (const xb::ErrorThrow&) {
      return 0;
    }
  }
  return 0;
}

void register_condition_functions() {
  static const xb::FuncDef defs[] = {
      {"PROCESSCONDITION", fnProcessCondition},
      {"ADVTYPE", fnAdvType, xb::kSideEffect},
      {"GOOD", fnGood},
      {"ANYPROC", fnAnyProc},
      {"FINDFIELD", fnFindField},
      {"COLONPROC", fnColonProc},
      {"BACKPROC", fnBackProc},
      {"PROCDELIM", fnProcDelim},
  };
  xb::Registry::global().add(defs);
}

}  // namespace lexmere::db
