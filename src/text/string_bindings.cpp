// The script-level string functions of marked-up text (the native work is in
// string_functions.h and path_names.h).
#include "runtime/core/registry.h"
#include "text/path_names.h"
#include "text/string_functions.h"
#include "text/text_functions.h"

namespace lexmere::text {
namespace {

using xb::Args;
using xb::Item;

// A missing, non-text or empty argument gives ",".
std::string_view delimiter_at(const Args& a, size_t i) {
  return a.isString(i) && !a.strAt(i).empty() ? a.strAt(i) : std::string_view(",");
}

// A byte given as a number or as the first byte of a text.
unsigned byte_at(const Args& a, size_t i, unsigned def) {
  // A number is cast as it is; a text gives its first byte; anything else gives def.
  if (a.isNumeric(i)) return static_cast<unsigned>(a.intAt(i));
  if (a.isString(i) && !a.strAt(i).empty()) return static_cast<unsigned char>(a.strAt(i)[0]);
  return def;
}

// These wrappers pass argument texts straight to the native function without checking argument
// types, unlike HOWMANY.
Item fnDestyle(Args& a) { return xb::str(destyle(a.strAt(0))); }
Item fnCvtran(Args& a) { return xb::str(cvtran(a.strAt(0))); }
Item fnCvdetran(Args& a) { return xb::str(cvdetran(a.strAt(0))); }
Item fnLxupper(Args& a) { return xb::str(lxupper(a.strAt(0))); }

// Works only on a text argument, writing the capitals back into it by reference; the call itself
// yields an empty Item.
Item fnRefupper(Args& a) {
  if (a.isString(0)) {
    std::string s(a.strAt(0));
    refupper(s);
    a.setRef(0, xb::str(std::move(s)));
  }
  return Item();
}

Item fnRupper(Args& a) { return xb::str(rupper(a.strAt(0))); }
Item fnRlower(Args& a) { return xb::str(rlower(a.strAt(0))); }
Item fnIsrupper(Args& a) { return xb::lgc(is_rupper(a.strAt(0))); }
Item fnIsletter(Args& a) { return xb::lgc(is_letter(a.strAt(0))); }
Item fnAlpha(Args& a) { return xb::lgc(is_alpha(a.strAt(0))); }
Item fnGrchar(Args& a) { return xb::lgc(has_selector(a.strAt(0))); }
Item fnUtf8Lower(Args& a) { return xb::str(utf8_lower(a.strAt(0))); }

// EXTRACT(text, list [, delimiter [, by-reference flag]])
Item fnExtract(Args& a) {
  std::string out = extract(a.strAt(0), a.strAt(1), delimiter_at(a, 2));
  // With a true fourth argument the result replaces the first argument by reference, and the call
  // yields an empty Item.
  if (a.logAt(3)) {
    a.setRef(0, xb::str(std::move(out)));
    return Item();
  }
  return xb::str(std::move(out));
}

Item fnExtrDbcs(Args& a) { return xb::str(extr_dbcs(a.strAt(0), a.strAt(1))); }
Item fnLatinToCyrillic(Args& a) { return xb::str(latin_to_cyrillic(a.strAt(0))); }
// Only 1 selects legacy to Windows; any other number converts back.
Item fnTranscr(Args& a) { return xb::str(transcr(a.strAt(0), a.intAt(1) == 1)); }
Item fnVoc(Args& a) { return xb::lgc(voc(a.strAt(0), static_cast<long>(a.intAt(1)))); }
Item fnVocsound(Args& a) { return xb::str(vocsound(a.strAt(0))); }

// The defaults 0 and 255 span every byte value.
Item fnCharstart(Args& a) { return xb::num(charstart(a.strAt(0), byte_at(a, 1, 0), byte_at(a, 2, 255))); }
// The start position defaults to 1.
Item fnBeginat(Args& a) { return xb::num(beginat(a.strAt(0), a.strAt(1), static_cast<long>(a.intAt(2, 1)))); }

Item fnHowmany(Args& a) {
  // Unless both are texts, the count is 0.
  if (!a.isString(0) || !a.isString(1)) return xb::num(0);
  return xb::num(howmany(a.strAt(0), a.strAt(1)));
}

// IIN(text, sub1, sub2, ...): the smallest position at which any occurs.
Item fnIin(Args& a) {
  std::string_view text = a.strAt(0);
  // npos, larger than any position, means "none yet", so min keeps the earliest hit: "abcb" with
  // "c" and "b" gives 2. Empty and non-text arguments are skipped.
  size_t best = std::string_view::npos;
  for (size_t i = 1; i < a.size(); ++i) {
    if (!a.isString(i) || a.strAt(i).empty()) continue;
    best = std::min(best, text.find(a.strAt(i)));
  }
  return xb::num(best == std::string_view::npos ? 0 : static_cast<int64_t>(best + 1));
}

// Non-text arguments are skipped. An empty text ends every text, so it gives true.
Item fnEnds(Args& a) {
  for (size_t i = 1; i < a.size(); ++i)
    if (a.isString(i) && a.strAt(0).ends_with(a.strAt(i))) return xb::lgc(true);
  return xb::lgc(false);
}

Item fnStarts(Args& a) {
  for (size_t i = 1; i < a.size(); ++i)
    if (a.isString(i) && a.strAt(0).starts_with(a.strAt(i))) return xb::lgc(true);
  return xb::lgc(false);
}

Item fnRdelete(Args& a) { return xb::str(rdelete(a.strAt(0), a.strAt(1))); }
Item fnReverse(Args& a) { return xb::str(reverse_bytes(a.strAt(0))); }

// STRTOARR(array, text, delimiter): the pieces into the elements that exist.
Item fnStrtoarr(Args& a) {
  // Pieces beyond the array's element count are dropped, and elements beyond the piece count are
  // not written. The result is the byte length of the text, not the number of pieces.
  std::vector<std::string> pieces = delimited_pieces(a.strAt(1), delimiter_at(a, 2));
  std::span<Item> elements = a[0].elements();
  for (size_t i = 0; i < pieces.size() && i < elements.size(); ++i) elements[i] = xb::str(std::move(pieces[i]));
  return xb::num(static_cast<int64_t>(a.strAt(1).size()));
}

Item fnStripfext(Args& a) { return xb::str(strip_file_ext(a.strAt(0))); }
Item fnStripfpath(Args& a) { return xb::str(strip_file_path(a.strAt(0))); }

// ORBIT and ADDBIT write the result back into the first argument by reference and yield an empty
// Item.
Item fnOrbit(Args& a) {
  a.setRef(0, xb::str(orbit(a.strAt(0), a.strAt(1))));
  return Item();
}

Item fnAddbit(Args& a) {
  a.setRef(0, xb::str(addbit(a.strAt(0), a.strAt(1))));
  return Item();
}

Item fnFindnext(Args& a) { return xb::num(findnext(a.strAt(0), static_cast<long>(a.intAt(1)))); }

}  // namespace

void register_string_functions() {
  // Static storage, so the table lasts as long as the program, whatever the registry keeps of it.
  static const xb::FuncDef defs[] = {
      {"DESTYLE", fnDestyle},
      {"CVTRAN", fnCvtran},
      {"CVDETRAN", fnCvdetran},
      {"LXUPPER", fnLxupper},
      {"REFUPPER", fnRefupper},
      {"RUPPER", fnRupper},
      {"RLOWER", fnRlower},
      {"ISRUPPER", fnIsrupper},
      {"ISLETTER", fnIsletter},
      {"ALPHA", fnAlpha},
      {"GRCHAR", fnGrchar},
      {"UTF8_LOWER", fnUtf8Lower},
      {"EXTRACT", fnExtract},
      {"EXTR_DBCS", fnExtrDbcs},
      {"LATIN_TO_CYRILLIC", fnLatinToCyrillic},
      {"TRANSCR", fnTranscr},
      {"VOC", fnVoc},
      {"VOCSOUND", fnVocsound},
      {"CHARSTART", fnCharstart},
      {"BEGINAT", fnBeginat},
      {"HOWMANY", fnHowmany},
      {"IIN", fnIin},
      {"ENDS", fnEnds},
      {"STARTS", fnStarts},
      {"RDELETE", fnRdelete},
      {"REVERSE", fnReverse},
      {"STRTOARR", fnStrtoarr},
      {"STRIPFEXT", fnStripfext},
      {"STRIPFPATH", fnStripfpath},
      {"ORBIT", fnOrbit},
      {"ADDBIT", fnAddbit},
      {"FINDNEXT", fnFindnext},
  };
  xb::Registry::global().add(defs);
}

}  // namespace lexmere::text
