/*
 * Runs one SYNTAX call. It declares the parse's private variables for the call's duration, then
 * analyses each sentence word into readings with the installed dictionary while the caller's area
 * and record are kept, and passes the readings to parseSentence. Without a variant, every complete
 * tree is appended, each after CRLF, to what SYNTOUT holds at that point. Otherwise the answer is
 * the requested tree, or the diagnostic for a failed variant 1 when quiet is off.
 */
#include "lang/sentence_syntax.h"

#include "lang/dictionary_installation.h"
#include "lang/script_variables.h"
#include "lang/sentence_parser.h"
#include "lang/syntax_tree.h"
#include "lang/table_calls.h"
#include "lang/user_dictionary.h"
#include "runtime/core/memvar.h"

namespace lang {

std::string syntax(std::string_view text, const SyntaxCall& call) {
  // The parse's own variables, visible to the functions it calls.
  PrivateScope privates;
  privates.declare("SYNTOUT", xb::Item::string(""));
  privates.declare("ISVERB", xb::lgc(false));
  // FULL is true only for variant 0, the trace mode.
  privates.declare("FULL", xb::lgc(call.variant == 0L));
  privates.declare("CONTMRPH", xb::lgc(false));
  privates.declare("ENG", xb::Item::string(""));
  privates.declare("WORKSECONDS", xb::num(call.seconds));
  SentenceReadings words;
  bool verbSeen = false;
  {
    KeepAreaAndRecord keep;
    DictionaryInstallation& inst = DictionaryInstallation::process();
    // The early return still releases the privates and the kept area through scope exit.
    if (inst.installed() && openUserDictionaryOrLog(inst.directory()) == UserDictionaryState::OpenFailed) return "";
    for (const std::string& word : sentenceWords(text)) {
      AnalyserRequest request;
      request.word = word;
      request.mode = OutputMode::Readings;
      AnalyserResult result = analyseWord(request, inst);
      verbSeen = verbSeen || result.verbReading;
      words.push_back(std::move(result.readings));
    }
  }
  if (verbSeen) setVariable("ISVERB", xb::lgc(true));
  ParseRequest request;
  // No variant means that every tree is kept.
  request.variant = call.variant.value_or(ParseRequest::kEveryTree);
  request.seconds = call.seconds;
  request.readings = call.readings;
  request.now = call.now;
  ParseOutcome outcome = parseSentence(std::move(words), verbSeen, request);
  if (!call.variant) {
    std::string out;
    for (const std::string& tree : outcome.trees) out += "\r\n" + tree;
    xb::MemvarObj* syntout = xb::memvar::find("SYNTOUT");
    // SYNTOUT is read after the parse, so whatever the called functions wrote to it comes before
    // the trees.
    if (syntout && syntout->value.isString()) out = syntout->value.asString() + out;
    return out;
  }
  if (!outcome.parsed && !call.quiet && *call.variant == 1) return parseDiagnostic(outcome.words);
  return outcome.tree;
}

}  // namespace lang
