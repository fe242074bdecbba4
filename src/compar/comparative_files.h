// The special files that "Create special files" makes: wordlists, primary
// and secondary etymological files and etymostatistical files (their
// layouts are in file_kinds.h).
//
// Secondary etymological file <parent>et.dbf: NUMBER N4, PROTO C30,
// MEANING C35, then per subordinate family <FAM> C20 (its reconstruction)
// and <FAM>NUM N4 (the number in that family's etymological file).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/core/item.h"

namespace lexmere::compar {

// CRELIST: the wordlist <file>.dbf for the languages (codes, upper-cased),
// record 1 empty and then one record per meaning of the 110-item list.
// aliases maps field names to display aliases. False when the table could
// not be made.
bool createWordlist(const std::string& file, const std::vector<std::string>& languages,
                    const std::vector<std::pair<std::string, std::string>>& aliases = {});
// CREROOT: the etymostatistical file <name>tex<N>.dbf with 100 empty
// records, N the first of 1-100 not taken; its file name, or "" (after a
// message) when all hundred names are taken.
std::string createEtymostatisticalFile(const std::string& name, const std::vector<std::string>& languages);
// CREET: the primary etymological file of a wordlist; false when refused.
bool createPrimaryEtymologicalFile(std::string source);
// CRESEC: the secondary etymological file of a parent family over its
// subordinate families (comma-separated); false when refused.
bool createSecondaryEtymologicalFile(std::string parent, std::string subordinates);

// The parts of a comma-separated list, split at every comma.
std::vector<std::string> splitAtCommas(std::string_view list);

// Registers CRELIST, CREROOT, CREET, CRESEC and LXCREATESPECFILE.
void registerSpecialFileFunctions();

}  // namespace lexmere::compar
