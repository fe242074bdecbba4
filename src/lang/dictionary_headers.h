// Header files of the morphological dictionaries and the block search over
// them.
//
// Header file ("r_header", "e_header", "headers", "m_header"): text lines,
// each ending in CR LF. Line i belongs to letter group i and lists, each
// followed by one blank, the header words of the group's consecutive blocks
// in block order. A block's header word sorts after or equal to every
// headword whose entry starts in that block, so the block that can hold a
// word is the first whose header word is not smaller than the word (byte
// order; a proper prefix is smaller).
//
// In the one-file layout (NEW) the blocks are numbered over the whole file:
// the k-th header word of the header file, counting from 0 across all
// lines, is the block at offset k x 2000. In the per-letter layout (OLD,
// STANDARD) block j of a line (from 1) is at (j - 1) x 2000 in that letter's
// own file.
#pragma once

#include <vector>

#include "lang/legacy_text.h"

namespace lang {

inline constexpr long kBlockSize = 2000;
// A block is read with the first 500 bytes of the next one, so that an
// entry that starts in the block and runs over its end is seen whole.
inline constexpr size_t kBlockRead = 2500;

struct HeaderTable {
  std::vector<std::vector<LegacyText>> lines;  // lines[0] is line 1
  std::vector<std::vector<long>> offsets;      // one-file layout: block offsets beside the words
  bool numbered = false;                       // the one-file layout

  bool empty() const;
  // The words of a 1-based line; empty for a line outside the table.
  const std::vector<LegacyText>& line(int n) const;
};

// Reads a header text with lineCount expected lines: each line is the text
// up to the next CR, split at blanks; the CR and the byte after it (the LF)
// are skipped. Lines missing from a short file are empty. With numberBlocks
// every header word gets the offset counter x 2000, counting across lines.
HeaderTable parseHeaderTable(LegacyView text, int lineCount, bool numberBlocks);

// The offset of the block of the line that can hold the word.
//   one-file layout: the block of the first header word not smaller than the
//     word; past the line's last header word (or on a line without header
//     words), the first block of the next line that has blocks, and past the
//     last line the file's last block
//   per-letter layout: (k - 1) x 2000 with k the position of the first
//     header word not smaller than the word; past the last header word the
//     last block when `clampToLastBlock` is set (what a read does), else the
//     block after it (what the confirmers' offset test compares); 0 on a
//     line without header words
long blockOffset(const HeaderTable& table, int line, LegacyView word, bool clampToLastBlock);

// OFFIND: the block offset without the clamp, or 0 when the word's first
// byte differs from the first byte of the line's first header word (the
// word belongs to another letter group).
long offsetInLine(const HeaderTable& table, int line, LegacyView word);

}  // namespace lang
