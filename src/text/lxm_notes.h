// The notes of a marked-up text: "\N<n> ... \n" blocks after the main
// text, each followed by its body (lxm_codec.h). An editor that shows a
// field's notes beside its main text splits the text here and joins it
// again when the text is stored.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lexmere::text {

struct lxm_notes {
  // Byte offset of the first note's "\N": everything from there on is the
  // notes; the text's size when it has none.
  size_t start = 0;
  // Each note's marked-up body, in order (note n is bodies[n - 1]).
  std::vector<std::string_view> bodies;
};

// The notes as the text's reader takes them out (utf8_input: the text is
// UTF-8). The views point into `text`.
lxm_notes lxm_split_notes(std::string_view text, bool utf8_input);

// The footnote numbers (0x1E, digits, 0x1F) of a main text with `count`
// notes numbered after `first` notes of a longer text it goes into: its
// number n becomes first + n. A number without a note of its own becomes a
// plain superscript; a note that no number refers to gets one at the end.
std::string lxm_renumber_footnotes(std::string_view text, size_t count, size_t first);

// The notes written back after a main text: for each body "\N<n>\n " and
// the body, the notes separated by line_end.
std::string lxm_join_notes(const std::vector<std::string>& bodies, std::string_view line_end);

}  // namespace lexmere::text
