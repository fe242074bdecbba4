// Formatted search in a rich-edit control: the needle is marked-up text
// (wildcards, with or without regard to case) and a hit counts only where
// its leading style codes agree with the needle's.
//
// The control is searched in windows of 0x80000 characters that overlap by
// ten needle lengths (the step is 0x80000 - 10 x the needle's length), so a
// long document is never converted whole. A needle so long that the step
// would not be positive widens the window to twenty needle lengths.
//
// One window [start, end]:
//   1. the window's marked-up text and the needle's are taken; a needle of
//      blanks only (or empty) is found as a plain substring, any other by
//      the like matcher (ALLIKE, with the case flag);
//   2. the matched piece (with the needle's font selector in front) is
//      turned into the characters the control shows for it;
//   3. those characters are looked for in the control over the window,
//      case exact; each hit is checked with re_compare_formats, a failed
//      one resumes at its start + 1; the first that passes is the result;
//   4. when none passes, the window's next match is taken through steps 2
//      and 3 (a match showing the same characters as one tried is passed).
// Backward: windows end at d = end and reach back 0x80000; in each window
// the last hit counts; without one d moves back a step; a window starting
// at 0 is the last. With end -1 the whole text is one window.
// Forward with end -1: windows from start on, while they start before the
// text's end; the first window with a hit gives it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace lexmere::text {

// What a search needs of a control. Positions are character offsets.
class re_search_target {
 public:
  virtual ~re_search_target() = default;
  virtual long length() = 0;
  // Marked-up text of [start, end) with "\n" line ends, opening with the
  // style codes in force at its first character.
  virtual std::string range_markup(long start, long end) = 0;
  // The characters of [start, end) as shown.
  virtual std::u32string range_chars(long start, long end) = 0;
  // The characters a marked-up text shows when put into a control.
  virtual std::u32string shown_chars(std::string_view markup) = 0;
};

constexpr long kReSearchWindow = 0x80000;

// The hit [start, end) or nothing. The needle is marked-up text.
std::optional<std::pair<long, long>> re_search(re_search_target& target, std::string_view needle, bool wildcards,
                                               bool match_case, bool backward, long start, long end);

// Whether the hit [start, end) agrees with the needle in its leading style
// codes: the styles the hit opens with must be those the needle opens
// with (behind leading blanks), and the hit's marked-up text (widened by one character on each side
// when that text begins, after its first character, with the narrow one),
// without leading blanks and style codes (a backslash and one of
// "BCHIKLUX", either case), must match the needle; a needle that begins
// with a font selector must match after the first character.
bool re_compare_formats(re_search_target& target, long start, long end, std::string_view needle, bool wildcards);

// The last search or look-up text ("" for none).
const std::string& re_search_text_get();
void re_search_text_set(std::string text);

}  // namespace lexmere::text
