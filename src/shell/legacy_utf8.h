// Texts that the program keeps as marked-up text in its own files (field
// aliases in a table's .inf), which earlier versions wrote there as the
// UTF-8 of what the user typed. Both forms are read; the marked-up one is
// written.
//
// The two are told apart by their bytes. Marked-up text keeps Cyrillic at
// its CP866 places: the capitals and а-п (0x80-0xAF) are UTF-8 continuation
// bytes and р-я (0xE0-0xEF) begin three-byte sequences, so a marked-up word
// reads as UTF-8 only by chance, and then as three-byte characters but for
// a stressed vowel or a transcription letter (0xC2-0xDF) right before a
// Cyrillic letter. What earlier versions wrote for the scripts users type
// into aliases (Latin with marks, IPA, Greek, Cyrillic, Armenian, Hebrew,
// Arabic) is two-byte characters. A text is taken for such UTF-8 when it is
// valid UTF-8, has a character beyond ASCII, all of them two bytes long,
// and no font selector; a stored alias of other scripts (CJK) cannot be
// told from marked-up text and is read as marked-up text.
#pragma once

#include <string>
#include <string_view>

namespace lexmere::shell {

// Whether a stored text is UTF-8 that an earlier version wrote.
bool written_as_utf8(std::string_view stored);
// The marked-up text of a stored text.
std::string marked_up_text(std::string_view stored);
// The UTF-8 of a stored text, for a plain text box.
std::string utf8_text(std::string_view stored);
// The marked-up text of UTF-8 typed in a plain text box, to be stored.
std::string marked_up_of_utf8(std::string_view utf8);

}  // namespace lexmere::shell
