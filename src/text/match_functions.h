// The script-level functions of like matching, collation keys, sound keys
// and sound-change rules.
#pragma once

namespace lexmere::text {

// ALIKE, ALLIKE, ALIKEAT, WORDLIKE, HASWILD, SETLIKE, SETCASE, CURCASE,
// FILLGRSEQ, GETFULLEXTSEQ, SAT, SETALIKE, ATLIKE, ORDER, ORD, INITSOUND,
// FIND_SOUND_FILE, C_SOUND_UTF8, CSOUND, TRIMSOUND, SOUND, PRESS, CHANGE.
void register_match_functions();

}  // namespace lexmere::text
