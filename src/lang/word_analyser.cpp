/*
 * Analyses one Russian word form. Particles are stripped first, then the irregular table is read,
 * then the noun and verb analysers run against the dictionary block the cursor opens for the form,
 * and the user dictionary is tried last when nothing was found. Analyser holds the request and one
 * AnalysisContext that every pass shares. run drives the passes, retrying on a rewritten form.
 * Every exit after the installation checks goes through finish or valid, and finish shapes the
 * context into the result that the request's mode asks for.
 */
#include "lang/word_analyser.h"

#include "lang/analysis_output.h"
#include "lang/declension_lists.h"
#include "lang/english_analyser.h"
#include "lang/irregular_table.h"
#include "lang/noun_candidates.h"
#include "lang/noun_confirmation.h"
#include "lang/stress.h"
#include "lang/ending_tables.h"
#include "lang/letter_tests.h"
#include "lang/user_dictionary.h"
#include "lang/verb_candidates.h"
#include "lang/word_filters.h"
#include "text/string_functions.h"

namespace lang {

namespace {

// Particles: a leading "по-" or "кое-", a trailing "-то", "-ка", "-же",
// "-либо" or "-нибудь".
LegacyText withoutParticles(LegacyView f) {
  LegacyText w(f);
  // Forms of three bytes or fewer are kept whole, so a bare particle such as "-то" is not emptied.
  if (w.size() <= 3) return w;
  if (LegacyView(w).starts_with("по-"_ru)) w.erase(0, 3);
  else if (LegacyView(w).starts_with("кое-"_ru)) w.erase(0, 4);
  // At most one short particle is removed, then at most one long one from what is left.
  for (LegacyView t : {"-то"_ru, "-ка"_ru, "-же"_ru})
    if (LegacyView(w).ends_with(t)) {
      w.resize(w.size() - t.size());
      break;
    }
  if (LegacyView(w).ends_with("-либо"_ru)) w.resize(w.size() - 5);
  else if (LegacyView(w).ends_with("ибудь"_ru) && LegacyView(w).ends_with("-нибудь"_ru)) w.resize(w.size() - 7);
  return w;
}

// The irregular table's reading of the form, at position 1.
std::optional<IrregularMatch> irregularReading(AnalysisContext& ctx) {
  std::optional<IrregularMatch> m = IrregularTable::instance().lookup(ctx.form);
  if (!m) return m;
  // The reading joins the context as a confirmed irregular noun candidate under key "0", with the
  // table line as its information. finish reads nouns.front() for an irregular-only form, so this
  // must be the first candidate pushed after resetNouns.
  NounCandidate n;
  n.source = LegacyText(m->sourceForm);
  n.key = "0";
  n.irregular = true;
  n.confirmed = true;
  n.info = LegacyText(m->line);
  n.caseCodes = LegacyText(m->codes);
  ctx.nouns.push_back(std::move(n));
  return m;
}

class Analyser {
 public:
  // The request is held by reference and must outlive the analyser; analyseWord keeps it alive for
  // the whole run.
  Analyser(const AnalyserRequest& r, DictionaryInstallation& inst) : r_(r), ctx_(inst) {
    ctx_.mode = r.mode;
    ctx_.validityCheck = r.validityCheck;
    ctx_.dictionaryLine = r.dictionaryLine;
  }
  AnalyserResult run();

 private:
  AnalyserResult finish();
  AnalyserResult englishResult();
  void analyseVerbs();
  LegacyText participleCodes(LegacyView participle) const { return participleCaseCodes(ctx_, participle); }
  AnalyserResult valid(bool v) {
    AnalyserResult res;
    res.success = v;
    return res;
  }

  const AnalyserRequest& r_;
  AnalysisContext ctx_;
  // Set when the irregular table alone answers, so finish prints that reading instead of the
  // analysis lines.
  bool irregularOnly_ = false;
};

AnalyserResult Analyser::run() {
  DictionaryInstallation& inst = ctx_.cursor.installation();
  IrregularTable::instance();
  // The unstressed-word mark is cleared for each word and set again only by finish, from confirmed
  // unstressed candidates.
  clearUnstressedWord();
  AnalyserResult res;
  if (!inst.installed()) {
    res.kind = AnalyserResult::Kind::Invalid;
    return res;
  }
  if (!inst.headers(DictionaryLanguage::Russian)) {
    res.kind = AnalyserResult::Kind::NoAnalysis;
    return res;
  }
  // An empty word returns a Done result with success false.
  if (r_.word.empty()) return res;
  if (isEnglishWord(r_.word)) return englishResult();
  ctx_.form = withoutParticles(r_.word);
  if (ctx_.validityCheck && ctx_.form.size() < 3) return valid(true);
  // A form whose first byte is below 160 is not analysed: it passes only in Verdict mode.
  if (byteAt(ctx_.form, 0) < 160) return valid(r_.mode == OutputMode::Verdict);

  // Each pass starts from empty candidates. A pass repeats when the form was rewritten, either in
  // its soft-sign spelling or by dropping "по". The cursor is reopened unless it was fixed to
  // given text.
  for (bool again = true; again;) {
    again = false;
    ctx_.resetNouns();
    ctx_.verbs.clear();
    if (!ctx_.cursor.fixed()) ctx_.cursor = DictionaryCursor(inst);
    std::optional<IrregularMatch> irregular = irregularReading(ctx_);
    if (irregular) {
      if (ctx_.validityCheck) return valid(true);
      ctx_.success = true;
      if (ctx_.mode == OutputMode::Readings && ctx_.form == "кое"_ru) {
        NounCandidate particle;
        particle.source = "кое"_ru;
        particle.info = "част."_ru;
        particle.caseCodes = "";
        particle.confirmed = true;
        particle.irregular = true;
        ctx_.nouns.push_back(std::move(particle));
      }
      // An irregular form that is not an ordinary word ends the analysis here, except in Readings
      // mode, where the dictionary analysis still runs.
      if (!isOrdinaryWord(ctx_.form) && ctx_.mode != OutputMode::Readings) {
        irregularOnly_ = true;
        return finish();
      }
    }
    if (ctx_.dictionaryLine) {
      // A given dictionary line stands in for the dictionary block, built as a line start, the
      // form and the line.
      ctx_.cursor.fix("\r\n" + ctx_.form + " " + *ctx_.dictionaryLine);
    } else {
      DictionaryCursor::OpenResult opened = ctx_.cursor.open(ctx_.form);
      if (opened == DictionaryCursor::OpenResult::NoHeaders) {
        res.kind = AnalyserResult::Kind::NoAnalysis;
        return res;
      }
      // Without a dictionary file, only the irregular reading, if any, is reported.
      if (opened == DictionaryCursor::OpenResult::NoFile) return finish();
    }
    if (ctx_.validityCheck && ctx_.cursor.holds(ctx_.form)) return valid(true);
    // Success is cleared so that found tells whether this noun pass found anything; an earlier
    // irregular success is then restored.
    bool before = ctx_.success;
    ctx_.success = false;
    analyseNoun(ctx_);
    bool found = ctx_.success;
    ctx_.success = ctx_.success || before;
    if (ctx_.validityCheck && ctx_.success) return valid(true);
    // A form with "нье", "нья", "ньи" or "нью" that was not found as a noun is retried with its
    // soft sign turned into "и", so "нье" becomes "ние". The verb pass for the old spelling is
    // skipped. One occurrence changes per pass, so the loop ends once none is left.
    if (!found) {
      LegacyView f = ctx_.form;
      for (LegacyView soft : {"нье"_ru, "нья"_ru, "ньи"_ru, "нью"_ru}) {
        size_t at = f.find(soft);
        if (at == LegacyView::npos) continue;
        ctx_.form[at + 1] = static_cast<char>(letter("и"_ru));
        again = true;
        break;
      }
      if (again) continue;
    }
    analyseVerbs();
    if (ctx_.validityCheck && ctx_.success) return valid(true);
    // "по" + a comparative: the form without "по", once the form as it
    // stands was found nothing (a participle such as поевшее is itself).
    if (!ctx_.success && LegacyView(ctx_.form).starts_with("по"_ru) && LegacyView(ctx_.form).ends_with("е"_ru) &&
        ctx_.comparative && !ctx_.comparativeRetry) {
      // comparativeRetry lets this rewrite happen only once per word.
      ctx_.form.erase(0, 2);
      ctx_.comparativeRetry = true;
      again = true;
    }
  }
  // The user dictionary is tried only when nothing was found, the form is longer than two bytes
  // and no dictionary line was given. Its text becomes the cursor's fixed block for one noun pass
  // and one verb pass.
  if (!ctx_.success && ctx_.form.size() > 2 && !ctx_.dictionaryLine) {
    std::optional<LegacyText> user = userDictionaryText(ctx_.cursor.installation().directory(), ctx_.form);
    if (user) {
      ctx_.resetNouns();
      ctx_.cursor.fix(std::move(*user));
      ctx_.userText = true;
      analyseNoun(ctx_);
      ctx_.verbs.clear();
      analyseVerb(ctx_, VerbPass{ctx_.form, false, participleCodes(ctx_.form)});
    }
  }
  return finish();
}

// English words go to the English analyser; its text is the analysis, or
// "Not found" in paradigm mode when nothing was found.
AnalyserResult Analyser::englishResult() {
  if (ctx_.validityCheck && r_.word.size() < 3) return valid(true);
  // The English analyser is asked for text only when lines are wanted outside a validity check.
  bool verdictOnly = ctx_.validityCheck || r_.mode != OutputMode::Lines;
  EnglishAnalysis e = analyseEnglish(r_.word, ctx_.cursor.installation(), verdictOnly);
  AnalyserResult res;
  res.success = e.found;
  if (r_.mode == OutputMode::Lines && !ctx_.validityCheck)
    res.text = e.found ? lexmere::text::acctowin(e.text) : r_.paradigms ? "Not found" : "";
  return res;
}

// The verb analysis of the form (a form in "трусь" also read as not
// reflexive), then the participle read as an adjective.
void Analyser::analyseVerbs() {
  bool before = ctx_.success;
  ctx_.success = false;
  LegacyView form = ctx_.form;
  analyseVerb(ctx_, VerbPass{form, false, participleCodes(form)});
  // A form ending in "трусь" gets a second pass with the pass's flag set.
  if (form.ends_with("трусь"_ru)) analyseVerb(ctx_, VerbPass{form, true, participleCodes(form)});
  bool found = ctx_.success;
  // The adjectival hypothesis is tried as a participle when no verb was found or the form ends in
  // "м", unless a validity check is already satisfied.
  if ((!found || form.ends_with("м"_ru)) && ctx_.hypothesis && !(ctx_.validityCheck && found)) {
    LegacyView h = ctx_.hypothesis->source;
    if (letters::endsWithOneOf(h, {"щийся"_ru, "шийся"_ru, "нный"_ru, "ущий"_ru, "ющий"_ru, "ащий"_ru, "ящий"_ru,
                                   "вший"_ru, "бший"_ru, "гший"_ru, "дший"_ru, "зший"_ru, "кший"_ru, "пший"_ru,
                                   "рший"_ru, "сший"_ru, "тший"_ru, "хший"_ru, "тый"_ru, "мый"_ru})) {
      // The participle read as an adjective; one with a leading "не" again
      // without it (a verb of its own may start with "не": нести).
      LegacyText codes = participleCodes(h);
      LegacyText participle(h);
      // The hypothesis counts as confirmed only when it differs from the form, because the form
      // itself was already analysed above.
      bool confirmed = h != form && analyseVerb(ctx_, VerbPass{participle, false, codes});
      // For example, "непрочитанный" is retried as "прочитанный", and the cursor is reopened for
      // the shorter form unless the block is fixed or was given.
      if (!confirmed && participle.starts_with("не"_ru)) {
        participle.erase(0, 2);
        if (!ctx_.cursor.fixed() && !ctx_.dictionaryLine) ctx_.cursor.open(participle);
        analyseVerb(ctx_, VerbPass{participle, false, codes});
      }
    }
  }
  ctx_.success = ctx_.success || before;
}

AnalyserResult Analyser::finish() {
  ctx_.cursor.close();
  for (const NounCandidate& n : ctx_.nouns)
    if (n.confirmed && n.unstressed) markUnstressedWord();
  AnalyserResult res;
  res.success = ctx_.success;
  res.reflexiveParticiple = ctx_.reflexiveParticiple;
  // A wizard stage of 0 or more replaces every other output.
  if (r_.wizard.stage >= 0) {
    res.wizard = hypothesisStage(ctx_, r_.word, r_.wizard, ctx_.cursor.installation().directory());
    return res;
  }
  // Validity checks and verdicts carry only the flags.
  if (ctx_.validityCheck || r_.mode == OutputMode::Verdict) return res;
  if (r_.mode == OutputMode::Readings) {
    res.verbReading = appendReadings(ctx_, r_.word, res.readings);
    return res;
  }
  LineOptions opt{r_.separator, r_.showIndex, r_.paradigms, r_.rawInformation, r_.dictionaryLine.has_value()};
  res.text = irregularOnly_ ? irregularOnlyText(ctx_.nouns.front(), opt) : analysisLines(ctx_, opt);
  return res;
}

}  // namespace

LegacyText participleCaseCodes(const AnalysisContext& ctx, LegacyView participle) {
  // The nominative key "ый" is the default. The hypothesis key is used only when the participle is
  // the hypothesis's source form, and the search excludes noun codes.
  LegacyView key = "ый"_ru;
  if (ctx.hypothesis && ctx.hypothesis->source == participle) key = ctx.hypothesis->key;
  CaseFilter filter;
  filter.noun = false;
  return searchCase(key, endings::kAdjectiveCodes, endings::kAdjective, filter);
}

AnalyserResult analyseWord(const AnalyserRequest& request, DictionaryInstallation& installation) {
  return Analyser(request, installation).run();
}

}  // namespace lang
