// The stages of the hypothesis wizard over the analyser's candidates.
#include "lang/hypotheses.h"
#include "lang/letter_tests.h"
#include "lang/noun_paradigm.h"
#include "lang/stress.h"
#include "lang/user_dictionary.h"
#include "lang/verb_paradigm.h"
#include "text/string_functions.h"

namespace lang {

using letters::endsWithOneOf;
using letters::fromEnd;
using letters::has;

namespace {

// 1-based letter positions of the form's vowels.
std::vector<size_t> vowelPositions(LegacyView form) {
  // Positions are 1-based, matching the position strings given to applyAccentCode and the p used
  // by the offer builders.
  std::vector<size_t> out;
  for (size_t i = 0; i < form.size(); ++i)
    if (isVowel(byteAt(form, i))) out.push_back(i + 1);
  return out;
}

LegacyText stressed(LegacyView form, size_t position) {
  // The accent position goes to applyAccentCode as decimal text, and acctowin turns the result
  // into the notation shown in the lists.
  return lexmere::text::acctowin(applyAccentCode(form, std::to_string(position)));
}

LegacyText withSchema(LegacyView index, LegacyView schema) {
  // Only the first "x" is replaced; an index without one comes back unchanged.
  LegacyText out(index);
  size_t x = out.find('x');
  if (x != LegacyText::npos) out.replace(x, 1, schema);
  return out;
}

// One index of the stage-2 list with what stages 3 and 4 need of it.
struct Offer {
  LegacyText entry;   // stressed form (display notation) + " " + index
  LegacyText index;   // the schema in place of "x"
  LegacyText schema;  // "" for a word without accent schema
};

struct NounHypothesis {
  LegacyText form, index, endings, codes;
};

NounHypothesis splitNoun(LegacyView h) {
  NounHypothesis n;
  // Cuts "form index<endings>{codes}" at the first blank, the first "<", the next ">", the next
  // "{" and the last "}". For "word н<0>" there is no "{", so codes stay empty and endings are
  // "0".
  size_t blank = h.find(' '), lt = h.find('<'), gt = h.find('>', lt), lb = h.find('{', gt), rb = h.rfind('}');
  n.form = LegacyText(h.substr(0, blank));
  n.index = LegacyText(h.substr(blank + 1, lt - blank - 1));
  if (gt != LegacyView::npos) n.endings = LegacyText(h.substr(lt + 1, gt - lt - 1));
  if (lb != LegacyView::npos && rb != LegacyView::npos && rb > lb) n.codes = LegacyText(h.substr(lb + 1, rb - lb - 1));
  return n;
}

// The accent schemas offered to a noun or adjective hypothesis.
std::vector<LegacyText> offeredSchemas(LegacyView hypothesis, LegacyView form, size_t p) {
  // last means the stressed vowel is the form's last vowel; several means the form has more than
  // one vowel. Together they pick one of each gender's three lists.
  bool last = noVowelAfter(form, p);
  bool several = vowelCount(form) > 1;
  if (has(hypothesis, " п"_ru))
    return {p + 1 == form.size() && several ? LegacyText("в"_ru) : LegacyText("а"_ru)};
  auto pick = [&](std::vector<LegacyView> lastSeveral, std::vector<LegacyView> lastOne,
                  std::vector<LegacyView> other) {
    const std::vector<LegacyView>& l = last ? (several ? lastSeveral : lastOne) : other;
    return std::vector<LegacyText>(l.begin(), l.end());
  };
  // The tests run in this order, so " 8" wins over the gender tests. A hypothesis matching none of
  // them, such as an indeclinable, gets the empty schema.
  if (has(hypothesis, " 8")) return pick({"а"_ru, "в'"_ru, "е"_ru, "F''"}, {"а"_ru, "в'"_ru, "е"_ru, "F''"}, {"а"_ru, "в'"_ru, "е"_ru, "F''"});
  if (has(hypothesis, " с"_ru))
    return pick({"в"_ru, "D", "F"}, {"а"_ru, "с"_ru, "е"_ru, "в"_ru, "D", "F"}, {"а"_ru, "с"_ru, "е"_ru});
  if (has(hypothesis, " ж"_ru))
    return pick({"в"_ru, "D", "D'", "F", "F'"}, {"а"_ru, "е"_ru, "в"_ru, "D", "D'", "F", "F'"}, {"а"_ru, "е"_ru});
  if (has(hypothesis, " м"_ru))
    return pick({"а"_ru, "в"_ru, "с"_ru, "D"}, {"а"_ru, "в"_ru, "с"_ru, "D", "е"_ru, "F"}, {"а"_ru, "е"_ru, "F"});
  return {""};
}

// Whether the schema fits the form stressed at letter p.
bool schemaFits(LegacyView schema, LegacyView form, LegacyView index, size_t p) {
  bool final = noVowelAfter(form, p);
  bool endsInVowel = isVowel(fromEnd(form));
  bool beforeLast = p + 1 == form.size();
  // An indeclinable's index is the last token "н"; it counts as "н ".
  LegacyText idx = LegacyText(index) + " ";
  bool indeclinable = has(idx, "н "_ru);
  // Whatever the schema, forms ending in "о" after a hushing letter or "ц" need final stress, and
  // forms in "е" need non-final stress, unless indeclinable.
  if (endsWithOneOf(form, {"жо"_ru, "цо"_ru, "чо"_ru, "шо"_ru, "що"_ru})) return final || indeclinable;
  if (form.ends_with("е"_ru)) return !final || indeclinable;
  // Trace for "сон м 1*x" stressed at p = 2 (final): "а" is rejected for "*" with final stress,
  // "в" passes the last test, and "с" passes because no vowel precedes p.
  if (schema == "а"_ru)
    return !((has(idx, "п "_ru) && beforeLast) || has(idx, "в"_ru) || (endsInVowel && p == form.size()) ||
             (has(idx, "*") && final));
  if (schema == "с"_ru || schema == "е"_ru) return noVowelBefore(form, p);
  if (schema.empty()) return true;
  // Plural indexes reject the D and F schemas when the stress is final.
  if ((schema.starts_with('D') || schema.starts_with('F')) && has(idx, "мн. "_ru) && final) return false;
  if (has(idx, "п "_ru)) return beforeLast && !has(idx, "а"_ru);
  // Default rule: the stress must be on the last vowel, and a vowel-final form must be stressed on
  // its last letter.
  return !((endsInVowel && p < form.size()) || !final);
}

std::vector<Offer> nounOffers(LegacyView hypothesis, const NounHypothesis& n, size_t p) {
  std::vector<Offer> out;
  for (const LegacyText& s : offeredSchemas(hypothesis, n.form, p)) {
    if (!schemaFits(s, n.form, n.index, p)) continue;
    LegacyText index = withSchema(n.index, s);
    out.push_back({stressed(n.form, p) + " " + index, index, s});
  }
  return out;
}

// The verb's class: the index token that holds the schema's "x", without it.
LegacyText verbClass(LegacyView index) {
  // Example: "нсв нп 4x (-щ-)" gives "4"; an index with no token ending in "x" gives "".
  for (size_t p = 0; p < index.size();) {
    size_t b = index.find(' ', p);
    if (b == LegacyView::npos) b = index.size();
    LegacyView t = index.substr(p, b - p);
    if (t.ends_with('x')) return LegacyText(t.substr(0, t.size() - 1));
    p = b + 1;
  }
  return "";
}

std::vector<Offer> verbOffers(LegacyView inf, LegacyView index, size_t p, LegacyView word) {
  LegacyText cls = verbClass(index);
  bool final = noVowelAfter(inf, p);
  std::vector<LegacyView> schemas;
  // The schemas depend on class and on whether the stress is on the last vowel. Class "3**" with
  // final stress gets none, so it gets no offer.
  if (cls == "2" || cls == "7") schemas = final ? std::vector<LegacyView>{"а"_ru, "в"_ru} : std::vector{"а"_ru};
  else if (cls == "3") schemas = final ? std::vector<LegacyView>{"в"_ru, "с"_ru} : std::vector{"а"_ru};
  else if (cls == "1") schemas = {"а"_ru};
  else if (cls == "3**") schemas = final ? std::vector<LegacyView>{} : std::vector{"а"_ru};
  else if ((cls == "6" || cls == "6**") && inf.ends_with("ять"_ru)) schemas = {final ? "в"_ru : "а"_ru};
  else schemas = final ? std::vector<LegacyView>{"в"_ru, "с"_ru} : std::vector{"а"_ru};
  std::vector<Offer> out;
  for (LegacyView s : schemas) {
    LegacyText idx = withSchema(index, s);
    // Each schema is checked by generating the paradigm at this stress; apostrophes are removed
    // before the search.
    LegacyText text = verbParadigmText(inf, idx, std::to_string(p));
    std::erase(text, '\'');
    LegacyText form = " " + LegacyText(word);
    // A schema is offered only when the analysed word appears in its paradigm after a blank and
    // before ";" or a blank.
    if (!has(text, form + ";") && !has(text, form + " ")) continue;
    out.push_back({stressed(inf, p) + " " + idx, idx, LegacyText(s)});
  }
  return out;
}

}  // namespace

WizardResult hypothesisStage(const AnalysisContext& ctx, LegacyView word, const WizardStage& st,
                             const std::string& directory) {
  // The list is rebuilt from the candidates on every call, so the 1-based choices of earlier
  // stages point to the same entries only while the word and candidates are the same. Entry 1 is
  // always the word as an indeclinable.
  std::vector<LegacyText> list{LegacyText(word) + " " + LegacyText("н<0>"_ru)};
  for (const NounCandidate& n : ctx.nouns) {
    // Irregular nouns, nouns without an ending key, verbs without an infinitive and verbs whose
    // classes are "@" give no hypotheses.
    if (n.irregular || n.key.empty()) continue;
    LegacyText index = nominalIndex(n.source, n.key, n.fleeting);
    if (!index.empty()) buildIndexes(n.source, index, list);
  }
  for (const VerbCandidate& v : ctx.verbs)
    if (!v.infinitive.empty() && v.classes != "@") buildVerbIndexes(v.infinitive, v.classes, v.alternation, list);

  WizardResult res;
  if (st.stage == 0) {
    res.kind = WizardResult::Kind::List;
    // Stage 0 shows each hypothesis up to its "<"; verb hypotheses have none and are shown whole.
    for (const LegacyText& h : list) res.list.push_back(lexmere::text::acctowin(LegacyView(h).substr(0, h.find('<'))));
    return res;
  }
  // A choice outside 1..count ends with a Nothing result; the accent and hypothesis choices are
  // checked the same way.
  if (st.source < 1 || static_cast<size_t>(st.source) > list.size()) return res;
  const LegacyText& chosen = list[st.source - 1];
  // Verb hypotheses are the only ones without "<"; their form and index are cut at the first blank
  // instead.
  bool verb = chosen.find('<') == LegacyText::npos;
  NounHypothesis noun = splitNoun(chosen);
  if (verb) {
    size_t blank = chosen.find(' ');
    noun.form = chosen.substr(0, blank);
    noun.index = chosen.substr(blank + 1);
  }
  std::vector<size_t> vowels = vowelPositions(noun.form);
  if (st.stage == 1) {
    res.kind = WizardResult::Kind::List;
    // Unlike the stage-2 entries, these forms are not passed through acctowin.
    for (size_t p : vowels) res.list.push_back(applyAccentCode(noun.form, std::to_string(p)));
    return res;
  }
  if (st.accent < 1 || static_cast<size_t>(st.accent) > vowels.size()) return res;
  size_t p = vowels[st.accent - 1];
  std::vector<Offer> offers = verb ? verbOffers(noun.form, noun.index, p, word) : nounOffers(chosen, noun, p);
  if (st.stage == 2) {
    res.kind = WizardResult::Kind::List;
    for (const Offer& o : offers) res.list.push_back(o.entry);
    return res;
  }
  if (st.hypothesis < 1 || static_cast<size_t>(st.hypothesis) > offers.size()) return res;
  const Offer& o = offers[st.hypothesis - 1];
  LegacyText position = std::to_string(p);
  if (st.stage == 3) {
    // Stage 3 gives a verb's paradigm text; for an empty schema (the indeclinable), just "form
    // position index"; otherwise the generated noun or adjective paradigm.
    res.kind = WizardResult::Kind::Text;
    if (verb) {
      res.text = verbParadigmText(noun.form, o.index, position);
    } else if (o.schema.empty()) {
      res.text = noun.form + " " + position + " " + o.index;
    } else {
      Paradigm par = generateParadigm({noun.form, o.index, noun.codes, noun.endings, o.schema, position});
      res.text = paradigmText(par);
    }
    return res;
  }
  // Stage 4 saves the form with "position index". It and any other stage value return a Nothing
  // result.
  if (st.stage == 4) writeUserEntry(directory, noun.form, position + " " + o.index);
  return res;
}

}  // namespace lang
