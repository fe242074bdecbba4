// COLUMNS. Line i of row r of a page sits in column c at source line
// i + (c - 1) * page length; after a page's rows the line index jumps past
// the blocks the page has shown.
#include <vector>

#include "procs/new_table.h"
#include "procs/target_file.h"
#include "procs/text_lines.h"
#include "procs/text_procedures.h"
#include "procs/user_message.h"
#include "runtime/rdd/path_util.h"
#include "runtime/rdd/target_apart.h"

namespace lexmere::procs {

bool columns(const std::string& source, const std::string& target, long columns, long page_width, long page_length) {
  // Zero columns or lines would never move the line index forward.
  if (columns < 1 || page_length < 1) {
    tell_user("The number of columns and the page length must be at least 1!");
    return false;
  }
  TextLines in;
  if (source.empty() || !in.open_internal(source)) {
    tell_user("Source could not be opened!");
    return false;
  }
  if (const std::string clash =
          xb::rdd::targetClash(source, xb::rdd::FileKind::File, target, xb::rdd::FileKind::File);
      !clash.empty()) {
    tell_user(clash);
    return false;
  }
  std::vector<std::string> lines;
  while (!in.at_end()) lines.push_back(in.next());

  TargetFile out;
  std::string error;
  if (target.empty() || !out.create(xb::rdd::normalisePath(target), &error)) {
    tell_user("Target could not be created!");
    return false;
  }
  // The cells are cut and padded in the internal text (a byte a letter);
  // the rows are written in the source's encoding.
  out.write(text_start(in.encoding()), &error);
  const size_t width = page_width > 0 ? static_cast<size_t>(page_width / columns) : 0;
  const size_t count = lines.size();
  size_t i = 1;
  long row_on_page = 0;
  while (i <= count) {
    std::string row;
    for (long c = 1; c <= columns; ++c) {
      const size_t index = i + static_cast<size_t>(c - 1) * static_cast<size_t>(page_length);
      std::string cell = index <= count ? lines[index - 1] : std::string();
      cell.resize(width, ' ');
      row += '\x14';
      row += cell;
    }
    if (!out.write(encoded_text(row, in.encoding()) + "\r\n", &error)) break;
    ++i;
    if (++row_on_page == page_length) {
      i += static_cast<size_t>(page_length) * static_cast<size_t>(columns - 1);
      row_on_page = 0;
    }
  }
  if (!error.empty() || !out.commit(&error)) {
    tell_user(error);
    return false;
  }
  return true;
}

}  // namespace lexmere::procs
