// The condition language: the text users type as filters, search and FOR
// conditions, value expressions and index keys, rewritten before the macro
// compiler sees it.
//
// Character and variable fields hold marked-up text, so their names are
// replaced by LXFIELDGET(n) calls; index keys over such fields are padded to
// a fixed width. On top of the dialect two forms exist: the placeholder
// any() ("some field of the record satisfies the condition") and the
// similarity operator ";;" (a form and a meaning compared by SIMILAR).
#pragma once

#include <string>
#include <string_view>

namespace lexmere::db {

// PROCESSCONDITION. Words are runs of characters between the separators
//   blank ! @ $ % ^ * ( ) + - = / < > , . [ ] ' " CR LF
// A word that names a C or V field of the current table becomes
// "LXFIELDGET(n)", unless it stands inside a quoted literal, directly before
// "(" or a quote (a function name), or beside "->" (an alias reference).
// Square brackets are no literal here, so text between them is rewritten.
// ".AND." and ".OR." are written in lower case, ".T." and ".F." keep their
// case; CR and LF become blanks.
//
// The rewritten text ends with a blank (one is appended before the walk).
// In key mode an expression over text fields whose type is none of N, D, L
// becomes "PADR(" expression "," key width ")", the blank staying inside the
// wrapper: "PADR(LXFIELDGET(2) ,20)". Outside key mode a double quote loses
// a font byte 0x01-0x07 that follows it.
std::string process_condition(std::string_view text, bool keyMode);

// The width text keys are padded to: the larger of 10 and the configured
// VARWIDTH (20 when not configured).
int key_width();

// ANYPROC: any() becomes a FINDFIELD call over every field, ";;" a SIMILAR
// call (COLONPROC), then PROCESSCONDITION.
std::string any_proc(std::string_view condition);

// COLONPROC: "form ;; meaning" as similar(getfield(F),"form",getfield(M),
// "meaning"[,.T.]) with F the first character field and M the next one.
std::string colon_proc(std::string_view text, bool withFlag);

// BACKPROC: LXFIELDGET(n) turned back into the field's name, a PADR( key
// wrapper removed, the rest trimmed.
std::string back_proc(std::string_view text);

// PROCDELIM: the trimmed text as a literal of the dialect: in single quotes,
// else double quotes, else square brackets. A text that holds all three of
// ', " and ] is joined from quoted pieces, so no text can end its literal.
std::string proc_delim(std::string_view text);

// The text as a literal that the rewriting leaves alone (never square
// brackets): double quotes when it holds none, else single quotes, else
// pieces joined with "+".
std::string quoted_literal(std::string_view text);

// ADVTYPE: VALTYPE of the evaluated expression; "UE" when evaluating fails.
// compileFlags: xb::macro::CompileFlags (kNoSideEffects for texts that may
// come from a table's own files).
std::string adv_type(std::string_view expression, unsigned compileFlags = 0);

// GOOD: the ANYPROC form of the condition has TYPE "L", "U" or "UI".
bool good_condition(std::string_view condition);

// FINDFIELD: the first field from `first` on for which the condition holds
// with the placeholder standing for that field; 0 when none. The condition
// runs with side-effect-free functions only (it may be a stored filter).
int find_field(std::string_view condition, std::string_view placeholder, int first);

// Registers PROCESSCONDITION, ADVTYPE, GOOD, ANYPROC, FINDFIELD, COLONPROC,
// BACKPROC and PROCDELIM.
void register_condition_functions();

}  // namespace lexmere::db
