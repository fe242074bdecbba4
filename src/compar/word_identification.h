// Identifying words: root numbers assigned to a wordlist automatically.
// Within each meaning two words of two languages are cognate when they
// begin alike or when their phonemes stand in the sound correspondences
// found before ("<fam>corr.dbf"); the cognate classes of each meaning are
// then numbered across the file.
//
// The working values of a run stay until the next run, so that CHECK and
// RESEARCH called on their own see the inventories and correspondences of
// the last identification:
// - per language, the phonemes of "<L>fr.dbf" (beside the file) with their
//   counts and the total of the counts;
// - per pair X, Y (X before Y alphabetically), the share of records whose
//   two words begin with the same character, and the correspondence lists
//   ";a : b;c : d;" from X to Y and, with the phonemes swapped, from Y to X.
//
// Two-language extract "<L1><L2>.dbf" beside the wordlist:
// | field   | type | width | meaning                          |
// |---------|------|-------|----------------------------------|
// | NUMBER  | N    | 3     | the meaning's number             |
// | WORD    | C    | 15    | the meaning                      |
// | <L1>    | C    | 15    | the word of L1                   |
// | <L1>NUM | N    | 4     | its class (0 until identified)   |
// | <L2>    | C    | 15    | the word of L2                   |
// | <L2>NUM | N    | 4     | its class                        |
// with "<L1><L2>corr.dbf" holding the pair's column of "<fam>corr.dbf".
// After identification -666 in a number field marks the first record of a
// meaning left without a class for that language.
#pragma once

#include <cstdint>
#include <string>

namespace lexmere::compar {

// IDENTMENU: the whole wordlist (backed up to "<fam>.bak"/".vbk" first and
// restored from there when the identification stops on a message) or the
// extract of two languages.
void identmenu(const std::string& file, const std::string& l1, const std::string& l2);
// IDENT: identification over every pair of languages of the file; false
// after a message.
bool ident(const std::string& file);
// CHECK: whether two words of the current pair are cognate.
bool check_cognate(const std::string& w1, const std::string& w2);
// RESEARCH: decides the pair X, Y of one record of the table in work area 1
// and updates the class numbers; meaning is the number of the meaning seen
// last (a record with another number starts a new meaning).
void research_record(uint32_t record, const std::string& x, const std::string& y, double& meaning);
// ENUMER: the per-meaning classes of the table in work area 1 made
// file-wide.
void enumer();

// Registers IDENTMENU, IDENT, RESEARCH, CHECK and ENUMER.
void registerIdentificationFunctions();

}  // namespace lexmere::compar
