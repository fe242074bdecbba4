// Reading the keyboard layouts: the layout file "keyboard.str" (CFG[17]) or
// the built-in layout.
//
// The layout file is a table (DBF) of 94 records, record k for the US
// character 32 + k. Its fields, in order, come in fours (states LS, RS, AL,
// CT) for layout 1, then layout 2, ..., at most 24 fields (6 layouts):
//
//   field f (1-based)   layout (f - 1) / 4, state (f - 1) % 4
//   fields used         the leading fields of record 1 that are not empty
//   value               trimmed, then CVTRAN (the per-character font form)
//
// A record the file lacks, a field that does not hold text, and a field past
// the fields used leave that entry without text.
#pragma once

#include <optional>
#include <string>

#include "runtime/core/item.h"

namespace lexmere::shell {

// CFGREADKBD: fills layouts (an array of 6 arrays of 4 arrays of 94) from
// the file and answers the number of fields used. A file that does not
// exist, or is no readable table (logged as a warning), fills layout 1 from
// the built-in layout and answers nothing (NIL). The file name "NIL" fills
// nothing.
std::optional<int> cfg_read_kbd(const std::string& file, xb::Item& layouts);

// kbd_read_layouts: an array of 6 x 4 x 94 NILs filled by CFGREADKBD
// (called through the bridge), the returned number as the layout count (NIL
// counts 0), and every table entry replaced by the array's text (none for a
// non-text element).
void kbd_read_layouts(const std::string& file);

// The empty 6 x 4 x 94 array of NILs.
xb::Item kbd_empty_layouts();

// Registers CFGREADKBD, and has start-up allocate the keyboard table.
void register_keyboard_functions();

}  // namespace lexmere::shell
