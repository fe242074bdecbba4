// Confirmation of verb candidates against the dictionary: a candidate must be
// the headword of a verb entry of a fitting class, aspect and transitivity,
// whose remarks do not exclude the form and whose stem alternation agrees.
// Confirmed entries are copied after the candidates with their accent code
// and grammatical information; a reflexive imperfective may also be read as
// the passive of the plain verb.
#pragma once

#include "lang/analysis_context.h"

namespace lang {

// VERBSEEK: confirms the candidates from position `from` on; `form` is the
// form they were made for. Sets and answers the context's success.
bool confirmVerbs(AnalysisContext& ctx, size_t from, LegacyView form);

// PASSPARTTEST: whether the entry allows this passive participle form.
bool passiveParticipleAllowed(LegacyView form, LegacyView info);

// The verb index of an entry: aspect, transitivity, class and schema.
struct VerbIndex {
  bool verb = false;         // the information has "св"
  bool imperfective = false; // the first token is "нсв" (or "св-нсв")
  bool perfective = false;   // the first token is "св" (or "св-нсв")
  bool intransitive = false; // " нп " or "нп"
  LegacyText aspectToken;    // "нсв", "св" or "св-нсв"
  LegacyText verbClass;      // "1".."16", "3**", "6**"
  LegacyText schema;         // "а", "в", "с", "с'", "а/в", "а/с'" ...
  size_t afterClass = 0;     // offset of the schema in the information
};
VerbIndex readVerbIndex(LegacyView info);

// The alternation written in the information as "(-consonants-)", or "".
LegacyText alternationOf(LegacyView info);

}  // namespace lang
