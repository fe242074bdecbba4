/*
 * Reads conjugation texts back into one entry per form with its label, and derives from each label
 * the reading slots the analyser must report. readConjugationText parses through readParadigmText
 * and carries the last act./pass. label over the participle case slots that follow it. reachable
 * filters out forms the analyser cannot give as readings of their verb, and asks the noun
 * analysis, on its own cached installations, about oblique participle forms.
 */
#include "conjugation_forms.h"

#include <map>
#include <memory>

#include "analyser_fixture.h"
#include "lang/noun_candidates.h"

namespace lang::test {

LabelReading labelReading(const std::string& label) {
  LabelReading r;
  r.voice = label.starts_with("pass.") ? "pass." : "act.";
  bool participle = label.find(".part.") != std::string::npos;
  bool gerund = label.find(".ger.") != std::string::npos;
  bool past = label.find(".pa.") != std::string::npos;
  bool imperative = label.find(".imp.") != std::string::npos;
  r.part = participle ? "part." : gerund ? "ger." : "v.";
  if (!participle && !gerund) r.mood = imperative ? "imp." : "ind.";
  if (!imperative) r.tense = past ? "past" : "p./f.";
  // Example: "act.pr.ind.s.1" gives number "s" and person "1"; "act.pa.ind.s.m." gives number "s"
  // and, being past, no person.
  size_t ind = label.find(".ind.");
  if (ind != std::string::npos) {
    std::string rest = label.substr(ind + 5);  // "s.1", "p.3", "s.m.", "p."
    r.number = rest.substr(0, 1);
    if (!past) r.person = rest.substr(2, 1);
  } else if (imperative) {
    // Takes the character before the last one, so "act.imp.s." gives number "s".
    r.number = label.substr(label.size() - 2, 1);
    r.person = "2";
  }
  return r;
}

std::vector<ConjugationForm> readConjugationText(LegacyView text) {
  std::vector<ConjugationForm> out;
  std::string label;
  LegacyText participle;
  for (const ParadigmForm& f : readParadigmText(text)) {
    std::string code = f.code;
    while (!code.empty() && code[0] == ';') code.erase(0, 1);
    LegacyText form = f.form;
    if (code.starts_with("act.") || code.starts_with("pass.")) {
      label = code;
      participle.clear();
      size_t blank = form.find(' ');
      if (blank != LegacyText::npos) {  // a participle's first slot
        form = form.substr(blank + 1);
        participle = form;
      }
    } else if (code == "Inf.") {
      continue;
    }
    // Slots before any label has been seen are dropped along with empty, starred and hyphenated
    // forms.
    if (label.empty() || form.empty() || form[0] == '*' || form.find('-') != LegacyText::npos) continue;
    out.push_back({label, form, participle});
  }
  return out;
}

namespace {

bool participleHypothesis(DictionaryFormat format, LegacyView form, LegacyView participle) {
  static std::map<DictionaryFormat, std::unique_ptr<DictionaryInstallation>> installs;
  auto& inst = installs[format];
  if (!inst) inst = std::make_unique<DictionaryInstallation>(Lexicon::instance().dirs.at(format));
  AnalysisContext ctx(*inst);
  ctx.mode = OutputMode::Readings;
  ctx.form = LegacyText(form);
  ctx.cursor.open(form);
  analyseNoun(ctx);
  // The form counts only when the noun analysis proposes exactly this participle as the source of
  // its hypothesis.
  return ctx.hypothesis && ctx.hypothesis->source == participle;
}

}  // namespace

bool reachable(DictionaryFormat format, LegacyView verb, const ConjugationForm& f) {
  LegacyView form = f.form;
  constexpr LegacyView kSecondPeFile = "пообвиснуть"_ru;
  // In OLD a form is reachable only from the verb's own file: it needs the same first byte and the
  // same side of the word at which the generator splits byte 175 into two files.
  if (format == DictionaryFormat::Old && (form[0] != verb[0] || (form > kSecondPeFile) != (verb > kSecondPeFile)))
    return false;
  bool participle = f.label.find(".part.") != std::string::npos;
  return !participle || f.form == f.participle || participleHypothesis(format, form, f.participle);
}

}  // namespace lang::test
