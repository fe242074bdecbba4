// Recognising the comparative file kinds and reading the dates of
// fixation of their languages.
//
// Wordlist <fam>.dbf (record 1 holds, in each language field, the date of
// fixation in centuries as text: "20" the present, negative B.C.):
// | # | field   | type | width | meaning                                   |
// |---|---------|------|-------|-------------------------------------------|
// | 1 | NUMBER  | N    | 3     | meaning number 1-110 (record 1: 0)        |
// | 2 | WORD    | C    | 10    | the English meaning word                  |
// | 3,5,… | <L> | C    | 15    | the word of language L                    |
// | 4,6,… | <L>NUM | N | 4     | root number: >0 a cognate class, 0 not    |
// |   |         |      |       | entered, <0 no data                       |
// Optional: <L>NUM2 (a second root: half matches), CONNECT (";"-separated
// meaning words connected to this one).
//
// Primary etymological file <fam>et.dbf: NUMBER N4, PROTO C20, PRNUM N4,
// MEANING C50, one C15 reflex field per language of the wordlist. Its
// languages' dates of fixation are the metadata keys dating[<L>].
// Etymostatistical file <name>tex<N>.dbf: PRNUM N4, <MAIN> C15, one C15
// field per compared language; record 1 names the families.
#pragma once

#include <string>
#include <string_view>

#include "runtime/rdd/workarea.h"

namespace lexmere::compar {

// At least four fields, field 1 NUMBER and field 2 WORD.
bool hasWordlistLayout(xb::rdd::WorkArea& a);

// ISWORDLIST: the name loses its extension; the table <name>.dbf must
// exist and have the wordlist layout. A table of another kind is logged and
// shown as not a proper wordlist unless quiet.
bool isWordlist(std::string& name, bool quiet = false);
// The wordlist error for the table <name>.dbf (logged and shown).
void showNotAWordlist(const std::string& name);
// ISETYMLIST: the same with field 2 PROTO; no message.
bool isEtymList(std::string& name);
// ISETSTAT: the file (or the file with ".dbf") has PRNUM as its first
// field; another table is shown as not a proper etymostatistical file.
bool isEtStat(std::string_view name);

// GETTIME: the date of fixation of a language of the wordlist in the
// current area (record 1 becomes current); 0 when empty.
double getTime(std::string_view language);
// GETDATING: the date of fixation of a language of the etymological file in
// the current area, from its metadata; 20 when missing or empty.
int getDating(std::string_view language);

// Registers ISWORDLIST, ISETYMLIST, ISETSTAT, GETTIME and GETDATING.
void registerFileKindFunctions();

}  // namespace lexmere::compar
