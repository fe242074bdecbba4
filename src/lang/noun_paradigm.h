// The paradigm of a noun, adjective, pronoun or participle (NOMPAR),
// generated from its source form, grammatical information, ending table,
// accent schema and accent code; or copied from a ready paradigm line of the
// irregular table.
//
// A paradigm is a list of slots (case code, form). A form may hold two
// variants joined by "//"; "*" before a form marks a rare or doubtful form;
// " - " a missing one. Forms carry their stress as legacy stressed bytes.
// Generation from the ending table stops after 32 slots; a ready line gives
// at most 33.
#pragma once

#include <optional>
#include <vector>

#include "lang/legacy_text.h"

namespace lang {

inline constexpr size_t kMaxGeneratedSlots = 32, kMaxReadySlots = 33;

struct ParadigmSlot {
  LegacyText code;
  LegacyText form;
};
using Paradigm = std::vector<ParadigmSlot>;

struct ParadigmRequest {
  LegacyView word;        // source form
  LegacyView info;        // grammatical information; a ready paradigm line when `codes` is empty
  LegacyView codes;       // code string of the ending table
  LegacyView endings;     // ending string of the ending table
  LegacyView schema;      // accent schema
  LegacyView accentCode;  // P[,E][.S]
};

Paradigm generateParadigm(const ParadigmRequest& request);

// The paradigm text: per slot with a form, code + " " + form + "; " (two
// blanks before a "//" pair), stress written as vowel + "'" or "`", blanks
// inside forms removed; without codes after omitParadigmCodes().
LegacyText paradigmText(const Paradigm& paradigm);

// Match mode: "," + code for every slot whose form, stress removed, holds the
// form as a whole variant ("*" before it and "//" beside it allowed).
LegacyText matchParadigm(const Paradigm& paradigm, LegacyView form);

// SETGRINFO: later paradigm texts carry no case codes, for the rest of the
// process. The reset is for tests.
void omitParadigmCodes();
bool paradigmCodesOmitted();
void resetParadigmCodesForTests();

// GETSTR for a participle slot: label + " " + the participle's own paradigm
// text + ";"; nothing for an ending that is not expanded. `verbSchema` is the
// accent schema of the participle's verb.
std::optional<LegacyText> participleParadigm(LegacyView label, LegacyView participle, LegacyView verbSchema);

}  // namespace lang
