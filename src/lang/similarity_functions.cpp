// The script-level functions that compare entries by meaning and by shape:
// SIMILAR (and SIM), COMPATIBLE, COMMON, SENSE, SETLAX, LAXCOMP, STRICTCOMP
// and WHY. The database searches build conditions of SIMILAR calls, which
// stored filters may hold too: none of these changes a file.
#include "lang/lang.h"

#include "db/condition.h"
#include "lang/form_compare.h"
#include "lang/gloss_senses.h"
#include "lang/table_calls.h"
#include "runtime/core/error.h"
#include "runtime/core/macro.h"
#include "runtime/core/memvar.h"
#include "runtime/core/registry.h"

namespace lang {

namespace {

using xb::Args;
using xb::Item;

struct LastMatch {
  bool set = false;
  std::string form, gloss;
};

LastMatch& lastMatch() {
  static LastMatch m;
  return m;
}

bool blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// A text argument, or for a number the current record's field of that
// number.
std::string textOrField(const Args& a, size_t i) {
  if (a.isNumeric(i)) return fieldText(static_cast<int>(a.intAt(i)));
  return std::string(a.strAt(i));
}

Item fnSimilar(Args& a) {
  if (a.size() == 0) {
    const LastMatch& m = lastMatch();
    return Item::array({Item::string(m.form), Item::string(m.gloss)});
  }
  std::string form1 = textOrField(a, 0), gloss1 = textOrField(a, 2);
  std::string form2(a.strAt(1)), gloss2(a.strAt(3));
  bool explain = a.isLogical(4);
  if (explain) xb::memvar::declarePublic("WHY");
  bool match;
  if (blank(gloss1) && blank(gloss2)) {
    match = similarShape(form1, form2);
  } else if (blank(form1) && blank(form2)) {
    match = glossesCompatible(gloss1, gloss2, explain);
  } else {
    match = similarShape(form1, form2) && glossesCompatible(gloss1, gloss2, explain);
  }
  if (match) lastMatch() = {true, form2, gloss2};
  return xb::lgc(match);
}

Item fnCompatible(Args& a) { return xb::lgc(glossesCompatible(a.strAt(0), a.strAt(1), a.isLogical(2))); }

Item fnCommon(Args& a) {
  std::string classes;
  if (!commonClasses(a.strAt(0), a.strAt(1), a.logAt(2, true), classes)) return xb::lgc(false);
  return Item::string(classes);
}

// SENSE(gloss, union, check, explain): the classes, or in check mode
// whether a class of the cached second gloss is found.
Item fnSense(Args& a) {
  if (a.logAt(2)) return xb::lgc(glossSharesCachedClass(a.strAt(0), a.isLogical(3)));
  return Item::string(glossClasses(a.strAt(0), a.logAt(1) ? SenseMode::Union : SenseMode::Intersection));
}

Item fnSetlax(Args& a) {
  bool former = laxMode();
  if (a.size() >= 1) setLax(a.logAt(0));
  return xb::lgc(former);
}

Item fnLaxcomp(Args& a) { return xb::lgc(laxShape(a.strAt(0), a.strAt(1))); }
Item fnStrictcomp(Args& a) { return xb::lgc(strictShape(a.strAt(0), a.strAt(1))); }

// WHY(): the explanation, when the last match still holds for the current
// record. The condition carries the data's form and gloss as literals no
// quote in them can end, and runs without side effects.
Item fnWhy(Args&) {
  const LastMatch& m = lastMatch();
  if (!m.set) return Item::string("");
  std::string condition = lexmere::db::colon_proc(m.form + ";;" + m.gloss, true);
  bool holds = false;
  try {
    holds = xb::macro::eval(condition, xb::macro::kNoSideEffects).asLogical();
  } catch (const xb::Break&) {
  } catch (const xb::ErrorThrow&) {
  }
  if (!holds) return Item::string("");
  if (xb::MemvarObj* why = xb::memvar::find("WHY")) return why->value;
  return Item::string(explanation());
}

constexpr xb::FuncDef kFunctions[] = {
    {"SIMILAR", fnSimilar}, {"SIM", fnSimilar},         {"COMPATIBLE", fnCompatible},
    {"COMMON", fnCommon},   {"SENSE", fnSense},         {"SETLAX", fnSetlax, xb::kSideEffect},
    {"LAXCOMP", fnLaxcomp}, {"STRICTCOMP", fnStrictcomp}, {"WHY", fnWhy},
};

}  // namespace

void registerSimilarityFunctions() { xb::Registry::global().add(kFunctions); }

}  // namespace lang
