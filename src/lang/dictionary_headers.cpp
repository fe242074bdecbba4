/*
 * Parses header files into per-line word lists and turns a word into a block offset.
 * parseHeaderTable builds the table once. blockOffset finds the first header word on the line that
 * is not smaller than the word, then maps that position to an offset: through the numbered offsets
 * in the one-file layout, or as position x 2000 otherwise. offsetInLine adds the first-byte test
 * that tells a candidate of another letter group.
 */
#include "lang/dictionary_headers.h"

#include <algorithm>

namespace lang {

namespace {
// Returned by reference for a line outside the table, so the reference stays valid.
const std::vector<LegacyText> kNoWords;
}

bool HeaderTable::empty() const {
  return std::all_of(lines.begin(), lines.end(), [](const auto& l) { return l.empty(); });
}

const std::vector<LegacyText>& HeaderTable::line(int n) const {
  if (n < 1 || static_cast<size_t>(n) > lines.size()) return kNoWords;
  return lines[n - 1];
}

HeaderTable parseHeaderTable(LegacyView text, int lineCount, bool numberBlocks) {
  HeaderTable t;
  t.numbered = numberBlocks;
  t.lines.resize(lineCount > 0 ? lineCount : 0);
  if (numberBlocks) t.offsets.resize(t.lines.size());
  size_t at = 0;
  long counter = 0;
  for (size_t i = 0; i < t.lines.size() && at < text.size(); ++i) {
    size_t cr = text.find('\r', at);
    LegacyView line = text.substr(at, cr == LegacyView::npos ? LegacyView::npos : cr - at);
    // Skipping two bytes takes the byte after each CR to be the LF; a final line without a CR ends
    // the loop.
    at = cr == LegacyView::npos ? text.size() : cr + 2;
    size_t w = 0;
    while (w < line.size()) {
      size_t end = line.find(' ', w);
      if (end == LegacyView::npos) end = line.size();
      if (end > w) {
        t.lines[i].emplace_back(line.substr(w, end - w));
        if (numberBlocks) t.offsets[i].push_back(counter++ * kBlockSize);
      }
      w = end + 1;
    }
  }
  return t;
}

namespace {

// 0-based position of the first header word not smaller than the word;
// words.size() when there is none.
size_t firstNotSmaller(const std::vector<LegacyText>& words, LegacyView word) {
  for (size_t i = 0; i < words.size(); ++i)
    if (LegacyView(words[i]) >= word) return i;
  return words.size();
}

// One-file layout: the first block after the line.
long blockAfterLine(const HeaderTable& t, int line) {
  // The 1-based line number, used as a 0-based index, is the index of the next line.
  for (size_t i = static_cast<size_t>(std::max(line, 0)); i < t.offsets.size(); ++i)
    if (!t.offsets[i].empty()) return t.offsets[i].front();
  // Past the last line: the last block of the file.
  long last = 0;
  for (const auto& o : t.offsets)
    if (!o.empty()) last = std::max(last, o.back());
  return last;
}

}  // namespace

long blockOffset(const HeaderTable& table, int line, LegacyView word, bool clampToLastBlock) {
  const auto& words = table.line(line);
  size_t i = firstNotSmaller(words, word);
  // A nonempty word list means the line is inside the table, so offsets[line - 1] exists; an empty
  // line gives i = 0 and goes straight to blockAfterLine.
  if (table.numbered) return i < words.size() ? table.offsets[line - 1][i] : blockAfterLine(table, line);
  // Example: three header words and a word past all of them give i = 3; with the clamp this
  // becomes 2, offset 4000, and without it 6000.
  if (i == words.size() && clampToLastBlock && i > 0) --i;
  return static_cast<long>(i) * kBlockSize;
}

long offsetInLine(const HeaderTable& table, int line, LegacyView word) {
  const auto& words = table.line(line);
  // An empty line or an empty word also gives 0, the same answer as another letter group.
  if (words.empty() || word.empty() || words.front().empty() || words.front()[0] != word[0]) return 0;
  return blockOffset(table, line, word, false);
}

}  // namespace lang
