// LXMESSAGE, DLGSTRING, FREQARRADD, FREQARR2STRING, STDFIELDNAME,
// TICKCOUNT, GLOTTORANGE, SYNTBOX and COMPOUND.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lexmere::shell {

// A valid field name made of a text: trimmed, upper case, "_" before a
// leading digit and for every other character than A-Z, 0-9 and "_", "_"
// for nothing, at most 11 characters.
std::string std_field_name(std::string_view text);
// The working-time summary shown when the user quits.
std::string tick_count_text(int64_t seconds, int64_t keys);

void register_script_prompts();

}  // namespace lexmere::shell
