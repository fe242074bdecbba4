/*
 * Builds GTK file chooser dialogs from the compact filter specification. parseFilterSpec splits
 * the text into FileFilter entries and names bare patterns with describePattern. fileDialogRun
 * feeds those entries to a FileDialog. show() then turns each pattern into a case-free GTK filter,
 * trims the proposed name with stripProposedExtension, runs the chooser through runDialog and maps
 * the filter in use back to its 1-based index. Extension and glob matching ignore ASCII case
 * throughout.
 */
#include "ui/file_dialog.h"

#include <gtk/gtk.h>
#include <strings.h>

#include "ui/dialog_run.h"

namespace ui {

namespace {
// Compares only the last tail.size() bytes, so "name.TXT" ends with ".txt"; a tail longer than s
// never matches.
bool endsWithNoCase(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && strncasecmp(s.data() + s.size() - tail.size(), tail.data(), tail.size()) == 0;
}

// "*.dbf" as "*.[dD][bB][fF]", so the pattern matches any case.
std::string caseFreeGlob(std::string_view pattern) {
  std::string out;
  for (char c : pattern) {
    if (g_ascii_isalpha(c)) {
      out += '[';
      out += g_ascii_tolower(c);
      out += g_ascii_toupper(c);
      out += ']';
    } else {
      out += c;
    }
  }
  return out;
}

// The extension a filter would give a file, when it is one of those the
// dialog takes off a proposed name.
std::string_view strippedExtensionOf(std::string_view pattern) {
  // Only the end of the pattern is looked at: "*.doc,*.txt" gives ".txt", while "*.txt,*.doc"
  // gives nothing.
  if (pattern == "*") return ".txt";
  for (std::string_view ext : {".ntx", ".rtf", ".txt"})
    if (endsWithNoCase(pattern, ext)) return ext;
  return {};
}
}  // namespace

std::string describePattern(std::string_view p) {
  // "*.db" is matched exactly so that "*.dbf" is not taken for it. The table below matches by
  // substring and the first entry found wins; anything else becomes "<pattern> files".
  if (p == "*") return "All files";
  if (p == "*.db") return "SQLite database files";
  struct Known {
    const char* part;
    const char* description;
  };
  static const Known known[] = {{".dbf", "Database files"},
                                {".lst", "Conversion tables"},
                                {".ntx", "Index files"},
                                {".rtf", "Rich Text Format files"},
                                {".tbl", "CJK <=> Unicode conversion tables"},
                                {".txt", "Formatted text files"}};
  for (const auto& k : known)
    if (p.find(k.part) != std::string_view::npos) return k.description;
  return std::string(p) + " files";
}

std::vector<FileFilter> parseFilterSpec(std::string_view spec) {
  if (spec.empty()) spec = "*";
  std::vector<FileFilter> out;
  size_t start = 0;
  // Runs while start <= size so that the entry after the last ';' is read; empty entries from ";;"
  // or a trailing ';' are skipped. "Data:*.dbf;*" gives {"Data", "*.dbf"} and {"All files", "*"};
  // only the first ':' of an entry splits it.
  while (start <= spec.size()) {
    size_t end = spec.find(';', start);
    if (end == std::string_view::npos) end = spec.size();
    std::string_view entry = spec.substr(start, end - start);
    if (!entry.empty()) {
      size_t colon = entry.find(':');
      if (colon == std::string_view::npos)
        out.push_back({describePattern(entry), std::string(entry)});
      else
        out.push_back({std::string(entry.substr(0, colon)), std::string(entry.substr(colon + 1))});
    }
    start = end + 1;
  }
  return out;
}

std::string stripProposedExtension(std::string name, const std::vector<FileFilter>& filters, int filterIndex) {
  for (size_t i = 0; i < filters.size(); ++i) {
    // filterIndex is 1-based: 2 looks at filters[1] only, and an index past the end strips
    // nothing.
    if (filterIndex != 0 && int(i) + 1 != filterIndex) continue;
    std::string_view ext = strippedExtensionOf(filters[i].pattern);
    if (!ext.empty() && endsWithNoCase(name, ext)) name.resize(name.size() - ext.size());
  }
  return name;
}

int FileDialog::show(std::string& path, int filterIndex, const std::string& initialDir) {
  // An open dialog that insists on an existing file is GTK's open dialog
  // (which accepts existing files only); one that does not takes a typed new
  // name as well, so it gets the name box of a save dialog.
  bool nameBox = save_ || !mustExist_;
  GtkWidget* d = gtk_file_chooser_dialog_new(
      title_.c_str(), nullptr, nameBox ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel",
      GTK_RESPONSE_CANCEL, save_ ? "_Save" : "_Open", GTK_RESPONSE_ACCEPT, nullptr);
  GtkFileChooser* fc = GTK_FILE_CHOOSER(d);
  gtk_dialog_set_default_response(GTK_DIALOG(d), GTK_RESPONSE_ACCEPT);
  std::vector<GtkFileFilter*> made;
  for (size_t i = 0; i < filters_.size(); ++i) {
    GtkFileFilter* f = gtk_file_filter_new();
    gtk_file_filter_set_name(f, filters_[i].label().c_str());
    gchar** globs = g_strsplit(filters_[i].pattern.c_str(), ",", -1);
    for (gchar** g = globs; *g; ++g) gtk_file_filter_add_pattern(f, caseFreeGlob(*g).c_str());
    g_strfreev(globs);
    gtk_file_chooser_add_filter(fc, f);  // the chooser takes the floating reference
    made.push_back(f);
    if (int(i) + 1 == filterIndex) gtk_file_chooser_set_filter(fc, f);
  }
  std::string proposed = keepExtension_ ? path : stripProposedExtension(path, filters_, filterIndex);
  // The initial folder is set before the proposed name, so an absolute proposed path moves the
  // dialog to its own folder. In an open dialog without a name box, only an absolute path
  // preselects a file.
  if (!initialDir.empty()) gtk_file_chooser_set_current_folder(fc, initialDir.c_str());
  if (!proposed.empty()) {
    gchar* dir = g_path_get_dirname(proposed.c_str());
    gchar* base = g_path_get_basename(proposed.c_str());
    if (g_path_is_absolute(proposed.c_str())) gtk_file_chooser_set_current_folder(fc, dir);
    if (nameBox)
      gtk_file_chooser_set_current_name(fc, base);
    else if (g_path_is_absolute(proposed.c_str()))
      gtk_file_chooser_set_filename(fc, proposed.c_str());
    g_free(dir);
    g_free(base);
  }
  int chosen = 0;
  // Cancel, closing or an ended run leave path untouched and chosen at 0. An accept without a
  // filename runs the dialog again. When the filter in use is none of those made here, the answer
  // is 1.
  while (runDialog(GTK_DIALOG(d)) == GTK_RESPONSE_ACCEPT) {
    gchar* name = gtk_file_chooser_get_filename(fc);
    if (!name) continue;
    std::string picked = name;
    g_free(name);
    path = picked;
    GtkFileFilter* in = gtk_file_chooser_get_filter(fc);
    chosen = 1;
    for (size_t i = 0; i < made.size(); ++i)
      if (made[i] == in) chosen = int(i) + 1;
    break;
  }
  gtk_widget_destroy(d);
  return chosen;
}

int fileDialogRun(const std::string& title, std::string_view filterText, std::string& path, bool save, int filterIndex,
                  const std::string& initialDir) {
  FileDialog dlg(title, save);
  for (auto& f : parseFilterSpec(filterText)) {
    if (!save && f.pattern.find(".dbf") != std::string::npos) dlg.setMustExist();
    dlg.addFilter(std::move(f));
  }
  return dlg.show(path, filterIndex, initialDir);
}

}  // namespace ui
