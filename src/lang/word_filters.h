// Normalising a word before dictionary lookup.
//
//   LETTERIZE  leading apostrophes skipped; A-Z lowered; a-z, "'", "-" and
//              every byte of 128 or above kept; a backslash and the byte after
//              it removed (markup codes); every other byte dropped
//   ENGF       "'", "-", backslash, bytes 97-127 and bytes of 128 or above
//              kept; A-Z lowered; every other byte dropped
//   RUSF       Latin look-alikes to Cyrillic (A a -> а; B C E H K M O P T X c
//              e k o p x y -> в с е н к м о р т х с е к о р х у); CP866 "ё"
//              (0xF1) and "Ё" (0xF0) to "е"; Cyrillic capitals to small
//              letters; other bytes unchanged
//
// The native forms work in place on a buffer: engf_filter and
// letterize_filter answer the new length; rusf_convert applies LETTERIZE and
// then ENGF to an English word (first byte below 128, or one of the legacy
// Latin letters 0xB2, 0xD3, 0xF2) or RUSF to a Russian one.
#pragma once

#include <cstddef>

#include "lang/legacy_text.h"

namespace lang {

LegacyText letterize(LegacyView s);
LegacyText englishFilter(LegacyView s);
LegacyText russianFilter(LegacyView s);

// Filters bytes[0, length) in place by the ENGF rule; answers the new length.
size_t engf_filter(char* bytes, size_t length);
// Filters the NUL-terminated bytes in place by the LETTERIZE rule; answers
// the new length (the result is NUL-terminated).
size_t letterize_filter(char* bytes);
// LETTERIZE, then ENGF or RUSF, in place on NUL-terminated bytes; answers
// the same buffer.
char* rusf_convert(char* bytes);

// Whether the analysers treat a word as English by its first byte.
bool isEnglishWord(LegacyView word);

}  // namespace lang
