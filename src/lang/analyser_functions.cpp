// Script-level functions of the Russian analyser and the noun and verb
// paradigm generators. The analyser shares its state with its callers through public
// variables: CONTMRPH (validity-check mode), TRANSINF (paradigm mode gives the
// dictionary information), BUILD_STAGE (the hypothesis wizard's stage, -1
// normally), SUCCESS, ISVERB, REFLEX and FHANDLE.
#include <algorithm>

#include "lang/lang.h"
#include "lang/noun_candidates.h"
#include "lang/noun_confirmation.h"
#include "lang/noun_paradigm.h"
#include "lang/verb_candidates.h"
#include "lang/verb_confirmation.h"
#include "lang/verb_paradigm.h"
#include "lang/script_variables.h"
#include "lang/word_analyser.h"
#include "runtime/core/error.h"
#include "runtime/core/memvar.h"
#include "runtime/core/registry.h"

namespace lang {

namespace {

using xb::Args;
using xb::Item;

Item readingItem(const Reading& r) {
  std::vector<Item> slots;
  for (const LegacyText& s : r) slots.push_back(Item::string(s));
  return Item::array(std::move(slots));
}

int64_t numberVariable(const char* name) {
  xb::MemvarObj* v = xb::memvar::find(name);
  return v && v->value.isNumeric() ? v->value.asInt() : 0;
}

WizardStage wizardStage() {
  return {numberVariable("BUILD_STAGE"), numberVariable("BUILD_SOPTION"), numberVariable("BUILD_ACCOPTION"),
          numberVariable("BUILD_LOCOPTION")};
}

// The wizard's answer: a list as an array of strings, a paradigm as a
// string, NIL after saving or without a choice.
Item wizardItem(const WizardResult& w) {
  switch (w.kind) {
    case WizardResult::Kind::List: {
      std::vector<Item> items;
      for (const LegacyText& e : w.list) items.push_back(Item::string(e));
      return Item::array(std::move(items));
    }
    case WizardResult::Kind::Text:
      return Item::string(w.text);
    case WizardResult::Kind::Nothing:
      break;
  }
  return Item();
}

// RMORPH(word, mode, show index, paradigm, dictionary line)
Item fnRmorph(Args& a) {
  xb::MemvarObj* stage = xb::memvar::find("BUILD_STAGE");
  if (!stage || !stage->value.isNumeric()) setVariable("BUILD_STAGE", xb::num(-1));
  AnalyserRequest req;
  req.word = LegacyText(a.strAt(0));
  if (a[1].isArray()) {
    req.mode = OutputMode::Readings;
  } else if (a.isString(1)) {
    req.mode = OutputMode::Lines;
    req.separator = LegacyText(a.strAt(1));
  }
  req.showIndex = a.logAt(2) || (a.isString(2) && !a.strAt(2).empty());
  req.paradigms = a.logAt(3);
  if (a.isString(4)) req.dictionaryLine = LegacyText(a.strAt(4));
  req.validityCheck = variableFlag("CONTMRPH");
  req.rawInformation = variableFlag("TRANSINF");
  req.wizard = wizardStage();
  AnalyserResult res = analyseWord(req);
  setVariable("FHANDLE", xb::num(-1));
  if (res.kind == AnalyserResult::Kind::Invalid) return Item::string("INVALID");
  if (res.kind == AnalyserResult::Kind::NoAnalysis) return Item();
  setVariable("SUCCESS", xb::lgc(res.success));
  setVariable("REFLEX", xb::lgc(res.reflexiveParticiple));
  if (res.verbReading) setVariable("ISVERB", xb::lgc(true));
  if (res.wizard) return wizardItem(*res.wizard);
  switch (req.mode) {
    case OutputMode::Verdict:
      return xb::lgc(res.success);
    case OutputMode::Readings:
      if (xb::ArrayObj* arr = a[1].asArray())
        for (const Reading& r : res.readings) arr->items.push_back(readingItem(r));
      return a[1];
    case OutputMode::Lines:
      return Item::string(res.text);
  }
  return Item();
}

// NOMPAR(word, information, codes, endings, schema, accent code, form, @case
// list, text flag)
Item fnNompar(Args& a) {
  ParadigmRequest req{a.strAt(0), a.strAt(1), a.strAt(2), a.strAt(3), a.strAt(4), a.strAt(5)};
  Paradigm p = generateParadigm(req);
  if (a.size() == 8) {
    LegacyText codes = matchParadigm(p, a.strAt(6));
    if (variableFlag("CONTMRPH")) {
      if (!codes.empty()) setVariable("SUCCESS", xb::lgc(true));
      return Item::string("");
    }
    a.setRef(7, Item::string(LegacyText(a.strAt(7)) + codes));
    return Item::string("");
  }
  if (a.logAt(8)) return Item::string(paradigmText(p));
  return Item::string("");
}

// VERBPAR(infinitive, information, accent code, text flag): the conjugation
// text; nothing without the text flag.
Item fnVerbpar(Args& a) {
  if (!a.logAt(3)) return Item::string("");
  return Item::string(verbParadigmText(a.strAt(0), a.strAt(1), a.strAt(2)));
}

// The stress rules of the conjugation, with the verb VERBPAR generated
// last: VACC(stem, ending, mode), VTRANS(form, position), STRSHIFT(form),
// ACCSHIFT(form, position), ONEACC(form), YOTR(form).
Item fnVacc(Args& a) {
  std::optional<LegacyText> f;
  if (a.isNumeric(2)) f = stressedVerbForm(a.strAt(0), a.strAt(1), static_cast<int>(a.intAt(2)));
  if (!f) return xb::errorSubst(xb::EG_ARG, 3012, "VACC", a.all());
  return Item::string(*f);
}
Item fnVtrans(Args& a) { return Item::string(verbStressAt(a.strAt(0), static_cast<size_t>(std::max<int64_t>(0, a.intAt(1))))); }
Item fnStrshift(Args& a) { return Item::string(stressByAccentPosition(a.strAt(0))); }
Item fnAccshift(Args& a) {
  return Item::string(stressAtOrBefore(a.strAt(0), static_cast<size_t>(std::max<int64_t>(0, a.intAt(1)))));
}
Item fnOneacc(Args& a) { return Item::string(lastStressOnly(a.strAt(0))); }
Item fnYotr(Args& a) { return Item::string(yoTransform(a.strAt(0))); }

Item fnDevoc(Args& a) { return Item::string(devocalisedPrefix(a.strAt(0), a.strAt(1))); }
Item fnVocal(Args& a) { return Item::string(vocalisedPrefix(a.strAt(0))); }
// RFORM and DERFORM serve the forms of a reflexive verb.
Item fnRform(Args& a) { return Item::string(reflexiveEnding(a.strAt(0), true)); }
Item fnDerform(Args& a) { return Item::string(withoutReflexiveEnding(a.strAt(0), true)); }
Item fnPassparttest(Args& a) { return xb::lgc(passiveParticipleAllowed(a.strAt(0), a.strAt(1))); }
Item fnPalat(Args& a) { return Item::string(palatalized(a.strAt(0), a.strAt(1))); }

Item fnSetgrinfo(Args&) {
  omitParadigmCodes();
  return Item();
}

Item fnFappend(Args& a) { return a[0]; }

Item fnDepal(Args& a) {
  std::string_view c = a.strAt(0);
  if (c.empty()) return Item::string("");
  return Item::string(std::string(1, static_cast<char>(depalatalize(byteAt(c, 0)))));
}

// SEARCHCASE(key, codes, endings, no Ns/As, no Gp, information, gender
// filter, class text, class, animate)
Item fnSearchcase(Args& a) {
  CaseFilter f;
  f.noNominative = a.logAt(3);
  f.noGenitivePlural = a.logAt(4);
  f.info = a.strAt(5);
  f.byGender = a.logAt(6);
  f.classText = a.strAt(7);
  f.classTag = a.strAt(8);
  f.animate = a.logAt(9);
  f.noun = f.classTag != "п"_ru;
  bool found = false;
  LegacyText codes = searchCase(a.strAt(0), a.strAt(1), a.strAt(2), f, &found);
  if (found) setVariable("SUCCESS", xb::lgc(true));
  return Item::string(codes);
}

constexpr xb::FuncDef kFunctions[] = {
    {"RMORPH", fnRmorph, xb::kSideEffect}, {"NOMPAR", fnNompar},         {"SETGRINFO", fnSetgrinfo, xb::kSideEffect},
    {"FAPPEND", fnFappend},                {"DEPAL", fnDepal},           {"SEARCHCASE", fnSearchcase},
    {"VERBPAR", fnVerbpar},                {"DEVOC", fnDevoc},           {"VOCAL", fnVocal},
    {"RFORM", fnRform},                    {"DERFORM", fnDerform},       {"PASSPARTTEST", fnPassparttest},
    {"PALAT", fnPalat},                    {"VACC", fnVacc, xb::kSideEffect}, {"VTRANS", fnVtrans, xb::kSideEffect},
    {"STRSHIFT", fnStrshift},              {"ACCSHIFT", fnAccshift},     {"ONEACC", fnOneacc},
    {"YOTR", fnYotr},
};

}  // namespace

void registerAnalyserFunctions() { xb::Registry::global().add(kFunctions); }

}  // namespace lang
