// Script-level functions of the text analysis, the spell marking and the
// hyphenation. The editor reaches GRAMMAR_STAGE, LXSPELL and LXITALIC by name
// from native code.
#include <functional>
#include <vector>

#include "lang/hyphenation.h"
#include "lang/lang.h"
#include "lang/script_variables.h"
#include "lang/spell_marking.h"
#include "lang/table_calls.h"
#include "lang/text_analysis.h"
#include "runtime/core/macro.h"
#include "runtime/core/registry.h"

namespace lang {

namespace {

using xb::Args;
using xb::Item;

// GRAMMAR(text, show index, separator)
Item fnGrammar(Args& a) { return analyseText(a.strAt(0), a.logAt(1), a.isString(2) ? a.strAt(2) : ""); }

// GRAMMAR_STAGE(text, show index, separator, stage, source option, accent
// option, hypothesis option): the wizard's variables live for the call.
Item fnGrammarStage(Args& a) {
  PrivateScope privates;
  const char* names[] = {"BUILD_STAGE", "BUILD_SOPTION", "BUILD_ACCOPTION", "BUILD_LOCOPTION"};
  for (size_t i = 0; i < 4; ++i) privates.declare(names[i], a[3 + i]);
  return analyseText(a.strAt(0), a.logAt(1), a.isString(2) ? a.strAt(2) : "");
}

Item fnValidword(Args& a) { return xb::lgc(isValidWord(a.strAt(0))); }
Item fnRuslat(Args& a) { return xb::lgc(startsWithLetter(a.strAt(0))); }
Item fnFor32(Args& a) { return Item::string(formatTranslation(a.strAt(0))); }
Item fnRetsame(Args& a) { return a[0]; }

Item fnRestoresettings(Args& a) {
  restoreAreaAndRecord(a[0], a[1]);
  return Item();
}

// SPELL(line, opening mark, closing mark)
Item fnSpell(Args& a) {
  SpellOutcome o = markMisspellings(a.strAt(0), a.isString(1) ? a.strAt(1) : kDefaultOpeningMark,
                                    a.isString(2) ? a.strAt(2) : "");
  reportSpellTrouble(o, false);
  return Item::string(std::move(o.text));
}

std::vector<LegacyText> linesOf(LegacyView text) {
  LegacyText t;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    t += text[i];
  }
  std::vector<LegacyText> lines;
  for (size_t p = 0;;) {
    size_t e = t.find('\n', p);
    lines.push_back(t.substr(p, e == LegacyText::npos ? e : e - p));
    if (e == LegacyText::npos) break;
    p = e + 1;
  }
  return lines;
}

Item evalIfBlock(const Item& block, std::vector<Item> args) {
  return block.isBlock() ? xb::evalBlock(block, args) : Item();
}

// Marks the non-empty lines of the text; `step` is called before each line
// and stops the loop by answering false. The user hears once of a check
// that did not happen as asked.
Item markLines(LegacyView text, LegacyView opening, LegacyView closing, const std::function<bool(size_t, size_t)>& step) {
  std::vector<LegacyText> lines = linesOf(text);
  LegacyText out;
  SpellOutcome trouble;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!step(i + 1, lines.size())) break;
    if (lines[i].empty()) continue;
    SpellOutcome o = markMisspellings(lines[i], opening, closing);
    if (o.userDictionaryFailed) {
      reportSpellTrouble(o, true);
      return Item::string(LegacyText(text));
    }
    trouble.noDictionary = trouble.noDictionary || o.noDictionary;
    out += o.text + "\r\n";
  }
  reportSpellTrouble(trouble, true);
  return Item::string(std::move(out));
}

// LXSPELL(text, progress)
Item fnLxspell(Args& a) {
  Item progress = a[1];
  return markLines(a.strAt(0), kDefaultOpeningMark, "", [&](size_t n, size_t total) {
    evalIfBlock(progress, {xb::num(static_cast<int64_t>(n)), xb::num(static_cast<int64_t>(total))});
    return true;
  });
}

// LXITALIC(text, init, step): a missing block does nothing.
Item fnLxitalic(Args& a) {
  Item init = a[1], step = a[2];
  LegacyView text = a.strAt(0);
  evalIfBlock(init, {xb::num(static_cast<int64_t>(linesOf(text).size()))});
  return markLines(text, "\\I", "\\i", [&](size_t n, size_t) {
    Item r = evalIfBlock(step, {xb::num(static_cast<int64_t>(n))});
    return !(r.isLogical() && !r.asLogical());
  });
}

Item fnAdddelim(Args& a) { return Item::string(addMarks(a.strAt(0), a.logAt(1), a.strAt(2), a.strAt(3))); }
Item fnIsdelimited(Args& a) { return xb::lgc(startsWithMark(a.strAt(0), a.strAt(1))); }
Item fnStrupper(Args& a) { return xb::lgc(startsWithCapital(a.strAt(0))); }
Item fnIsstandard(Args& a) { return xb::lgc(isStandard(a.strAt(0))); }

Item fnHyphen(Args& a) { return Item::string(hyphenBreak(a.strAt(0), static_cast<long>(a.intAt(1))).text); }
Item fnHyphenate(Args& a) { return Item::string(hyphenateWord(a.strAt(0))); }
Item fnEtest(Args& a) { return xb::lgc(hasSyllable(a.strAt(0))); }
Item fnDehyphen(Args& a) { return Item::string(dehyphenate(a.strAt(0))); }

constexpr xb::FuncDef kFunctions[] = {
    {"GRAMMAR", fnGrammar, xb::kSideEffect},
    {"GRAMMAR_STAGE", fnGrammarStage, xb::kSideEffect},
    {"VALIDWORD", fnValidword, xb::kSideEffect},
    {"RUSLAT", fnRuslat},
    {"FOR32", fnFor32},
    {"RETSAME", fnRetsame},
    {"RESTORESETTINGS", fnRestoresettings, xb::kSideEffect},
    {"SPELL", fnSpell, xb::kSideEffect},
    {"LXSPELL", fnLxspell, xb::kSideEffect},
    {"LXITALIC", fnLxitalic, xb::kSideEffect},
    {"ADDDELIM", fnAdddelim},
    {"ISDELIMITED", fnIsdelimited},
    {"STRUPPER", fnStrupper},
    {"ISSTANDARD", fnIsstandard},
    {"HYPHEN", fnHyphen},
    {"HYPHENATE", fnHyphenate},
    {"ETEST", fnEtest},
    {"DEHYPHEN", fnDehyphen, xb::kSideEffect},
};

}  // namespace

void registerTextLevelFunctions() { xb::Registry::global().add(kFunctions); }

}  // namespace lang
