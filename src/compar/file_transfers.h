// Transfers between the comparative file kinds: words of a wordlist into
// its primary etymological file, reconstructions of subordinate families
// into the parent's secondary etymological file, roots of an
// etymostatistical file into the etymological files of its languages'
// families. One rule places each value: in the target record group of the
// same key, unless the group already holds the same text.
#pragma once

#include <string>

namespace lexmere::compar {

// TRANSFER: the field of every source record from record 2 on with a key
// above 0 into the target's records of that key.
bool transfer(const std::string& source, const std::string& target, const std::string& field,
              const std::string& sourceKey, const std::string& targetKey);

// PROTO: a family's reconstructions (PROTO of its "<family>et") into the
// destination's column of that family.
bool proto(const std::string& family, const std::string& destination);

// The commands 2365, 2366 and 2367.
void unitrans();
void uniproto();
void roottran();

// Registers TRANSFER, PROTO, UNITRANS, UNIPROTO and ROOTTRAN.
void registerTransferFunctions();

}  // namespace lexmere::compar
