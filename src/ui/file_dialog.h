// Open and save dialogs.
//
// Filters come as a compact specification: entries separated by ";", each
// either "description:pattern" or a bare pattern whose description comes
// from a fixed table ("*.dbf" -> "Database files", "*" -> "All files", ...).
// A pattern may list several, separated by "," ("*.doc,*.docx"). Patterns
// match without regard to case.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ui {

struct FileFilter {
  std::string description;
  std::string pattern;
  // "Database files (*.dbf)": what the dialog lists.
  std::string label() const { return description + " (" + pattern + ")"; }
};

// The filters of a specification, in order (an empty one means "*").
std::vector<FileFilter> parseFilterSpec(std::string_view spec);
// The description of a bare pattern.
std::string describePattern(std::string_view pattern);

// A dialog built step by step; fileDialogRun() is the usual way.
class FileDialog {
 public:
  FileDialog(std::string title, bool save) : title_(std::move(title)), save_(save) {}
  void addFilter(FileFilter f) { filters_.push_back(std::move(f)); }
  // The chosen file must exist (open dialogs only).
  void setMustExist(bool on = true) { mustExist_ = on; }
  bool mustExist() const { return mustExist_; }
  // The proposed name is offered with its extension, where the filters'
  // extensions would be removed from it (for a caller that would not add
  // them back).
  void setKeepExtension(bool on = true) { keepExtension_ = on; }
  const std::vector<FileFilter>& filters() const { return filters_; }
  // Shows the dialog with `path` as the proposed name; on OK stores the
  // chosen path there and answers the 1-based index of the filter in use,
  // on Cancel answers 0 and leaves `path`. filterIndex (1-based, 0 none)
  // preselects a filter.
  int show(std::string& path, int filterIndex, const std::string& initialDir);

 private:
  std::string title_;
  bool save_;
  bool mustExist_ = false;
  bool keepExtension_ = false;
  std::vector<FileFilter> filters_;
};

// Removes from a proposed name the extension the filters would add again
// (".ntx", ".rtf", ".txt"; "*" counts as ".txt"), looking at every filter
// when filterIndex is 0, otherwise at the preselected one only.
std::string stripProposedExtension(std::string name, const std::vector<FileFilter>& filters, int filterIndex);

// The whole dialog: filters from the filter text ("*" when empty); an
// open dialog with a ".dbf" pattern requires an existing file. Answers the
// chosen filter's 1-based index, 0 on Cancel.
int fileDialogRun(const std::string& title, std::string_view spec, std::string& path, bool save, int filterIndex,
                  const std::string& initialDir);

}  // namespace ui
