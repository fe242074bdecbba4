// Script-level access to the steps of the analysers: NOUN, SENDN, SECF,
// DOTHEREST and NOUNSEEK for nouns and adjectives, VERB and VERBSEEK for
// verbs, ENGSEEK for English words.
//
// The Russian steps share one analysis, as the analyser's own steps share
// theirs: NOUN starts it on a form, VERB too unless it is on that form
// already (a participle reading follows the noun analysis of its word),
// SENDN, SECF and DOTHEREST add candidates to it and NOUNSEEK and VERBSEEK
// confirm them. It is kept apart from the analyses RMORPH makes, and SUCCESS
// tells what the last step confirmed.
//
// The block argument: NOUN, VERB and DOTHEREST read the form's block of the
// dictionary of the configuration themselves, and further blocks as the
// candidates need them; NOUNSEEK and VERBSEEK do so too unless their user
// flag says that the block given is a user-dictionary text, which is then
// the only text searched. The block the step ended with is written back.
#include <memory>

#include "lang/analysis_context.h"
#include "lang/english_analyser.h"
#include "lang/lang.h"
#include "lang/noun_candidates.h"
#include "lang/noun_confirmation.h"
#include "lang/script_variables.h"
#include "lang/verb_candidates.h"
#include "lang/verb_confirmation.h"
#include "lang/word_analyser.h"
#include "runtime/core/registry.h"

namespace lang {

namespace {

using xb::Args;
using xb::Item;

std::unique_ptr<AnalysisContext>& sharedAnalysis() {
  static std::unique_ptr<AnalysisContext> analysis;
  return analysis;
}

// The shared analysis, on `form` (when one is given) and the installation of
// the configuration; a new one when there is none yet, when `fresh` asks for
// it or when the configuration names another dictionary.
AnalysisContext& analysisOn(std::optional<LegacyView> form, bool fresh) {
  std::unique_ptr<AnalysisContext>& a = sharedAnalysis();
  DictionaryInstallation& inst = DictionaryInstallation::process();
  if (!a || fresh || &a->cursor.installation() != &inst) a = std::make_unique<AnalysisContext>(inst);
  if (form) a->form = LegacyText(*form);
  a->validityCheck = variableFlag("CONTMRPH");
  return *a;
}

// Makes the block the one the step searches: the user-dictionary text
// given, else the form's block of the dictionary. Answers false when there
// is no block to search.
bool prepareBlock(AnalysisContext& a, const Args& args, size_t blockArg, bool userText) {
  a.userText = userText;
  if (userText) {
    a.cursor.fix(LegacyText(args.strAt(blockArg)));
    return true;
  }
  if (!a.cursor.installation().installed()) return false;
  a.cursor = DictionaryCursor(a.cursor.installation());
  return a.cursor.open(a.form) == DictionaryCursor::OpenResult::Opened;
}

// Ends a step: the block back to the caller, the file closed, SUCCESS set.
Item finish(AnalysisContext& a, const Args& args, size_t blockArg, Item result) {
  args.setRef(blockArg, Item::string(a.cursor.text()));
  a.cursor.close();
  setVariable("SUCCESS", xb::lgc(a.success));
  return result;
}

// NOUN(form, @block): the candidates of the form, confirmed.
Item fnNoun(Args& args) {
  AnalysisContext& a = analysisOn(args.strAt(0), true);
  if (!prepareBlock(a, args, 1, false)) return finish(a, args, 1, Item());
  analyseNoun(a);
  return finish(a, args, 1, Item());
}

// SENDN(stem), SECF(form, stem, key): further candidates.
Item fnSendn(Args& args) {
  registerAdjectivesInN(analysisOn(std::nullopt, false), args.strAt(0));
  return Item();
}

Item fnSecf(Args& args) {
  registerParticipleHypothesis(analysisOn(std::nullopt, false), args.strAt(0), args.strAt(1), args.strAt(2));
  return Item();
}

// DOTHEREST(form, last letter, @block): the zero-ending candidates of a
// form that ends in a consonant (the last letter is the form's own).
Item fnDotherest(Args& args) {
  AnalysisContext& a = analysisOn(args.strAt(0), false);
  if (!prepareBlock(a, args, 2, false)) return finish(a, args, 2, Item());
  registerZeroEndingCandidates(a);
  return finish(a, args, 2, Item());
}

// NOUNSEEK(user flag, @block, form): confirms the candidates; SUCCESS.
Item fnNounseek(Args& args) {
  AnalysisContext& a = analysisOn(args.strAt(2), false);
  a.success = false;
  if (!prepareBlock(a, args, 1, args.logAt(0))) return finish(a, args, 1, xb::lgc(false));
  confirmNouns(a);
  return finish(a, args, 1, xb::lgc(a.success));
}

// VERB(form, @block): the verb candidates of the form, confirmed.
Item fnVerb(Args& args) {
  LegacyView form = args.strAt(0);
  bool same = sharedAnalysis() && sharedAnalysis()->form == form;
  AnalysisContext& a = analysisOn(form, !same);
  a.success = false;
  if (!prepareBlock(a, args, 1, false)) return finish(a, args, 1, xb::lgc(false));
  bool found = analyseVerb(a, VerbPass{form, false, participleCaseCodes(a, form)});
  return finish(a, args, 1, xb::lgc(found));
}

// VERBSEEK(user flag, @block, form): confirms the verb candidates of the
// last pass again.
Item fnVerbseek(Args& args) {
  AnalysisContext& a = analysisOn(args.strAt(2), false);
  a.success = false;
  if (!prepareBlock(a, args, 1, args.logAt(0))) return finish(a, args, 1, xb::lgc(false));
  bool found = confirmVerbs(a, a.verbPassStart, args.strAt(2));
  return finish(a, args, 1, xb::lgc(found));
}

// ENGSEEK(word, header arrays, line, block, verbose): whether the English
// dictionary has the word. A block text without header arrays is the text
// searched (a user-dictionary text); otherwise the dictionary of the
// configuration, then the user dictionary.
Item fnEngseek(Args& args) {
  DictionaryInstallation& inst = DictionaryInstallation::process();
  bool validity = variableFlag("CONTMRPH");
  bool userText = args.isString(3) && !args.strAt(3).empty() && !args[1].isArray();
  EnglishAnalysis e = userText
                          ? analyseEnglishIn(args.strAt(0), LegacyText(args.strAt(3)), inst, validity)
                          : analyseEnglish(args.strAt(0), inst, validity);
  return xb::lgc(e.found);
}

constexpr xb::FuncDef kFunctions[] = {
    {"NOUN", fnNoun, xb::kSideEffect},         {"SENDN", fnSendn, xb::kSideEffect},
    {"SECF", fnSecf, xb::kSideEffect},         {"DOTHEREST", fnDotherest, xb::kSideEffect},
    {"NOUNSEEK", fnNounseek, xb::kSideEffect}, {"VERB", fnVerb, xb::kSideEffect},
    {"VERBSEEK", fnVerbseek, xb::kSideEffect}, {"ENGSEEK", fnEngseek, xb::kSideEffect},
};

}  // namespace

void registerAnalysisStepFunctions() { xb::Registry::global().add(kFunctions); }

}  // namespace lang
