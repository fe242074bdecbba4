/*
 * Connects the shell to the tree and syntax box windows. It registers the openers that turn loaded
 * records into windows, the rich-edit hook that opens a syntax box for a sentence, and the
 * handlers for the two tree-loading commands. None of these work until installComparWindows has
 * run.
 */
#include "compar/gui/compar_windows.h"

#include "compar/gui/syntax_box_window.h"
#include "compar/gui/tree_box_window.h"
#include "shell/bridge.h"
#include "shell/gui/command_ids.h"
#include "shell/gui/view_links.h"
#include "text/gui/rich_edit_hooks.h"
#include "ui/dialog_run.h"
#include "ui/file_dialog.h"

namespace lexmere::compar::gui {

namespace {

// Asks for a tree file and opens a box for it.
void loadTreeFile(const char* title, const char* filter, const char* extension, bool date_labels) {
  std::string path;
  // A result of zero or less, such as a cancelled dialog, opens nothing.
  if (ui::fileDialogRun(title, filter, path, false, 0, "") <= 0) return;
  treebox_load_file(path, extension, date_labels);
}

}  // namespace

void installComparWindows() {
  // The new tree box takes as its parent whichever toplevel window is active when the record
  // arrives.
  set_treebox_opener([](std::unique_ptr<TreeBox> record) { treebox_create(std::move(record), ui::activeToplevel()); });
  set_syntbox_opener([](std::unique_ptr<SyntaxBox> record) { syntbox_open(std::move(record)); });
  textgui::reHooks().syntboxCreate = [](const std::string& sentence, int reading, int seconds, int readings) {
    syntbox_create(sentence, reading, seconds, readings);
  };
  lexmere::gui::setCommandHandler(lexmere::gui::ID_LOAD_TREE, [](lexmere::gui::LxFrame&, int, int) -> ui::Result {
    // For .tree files, the date labels follow the shell's "is_auto_off" answer; .lstree files
    // always get false.
    loadTreeFile(kTreeLoadTitle, kTreeLoadFilter, ".tree", shell::prg_call("is_auto_off", "").value != 0);
    return 0;
  });
  lexmere::gui::setCommandHandler(lexmere::gui::ID_LOAD_LSTREE, [](lexmere::gui::LxFrame&, int, int) -> ui::Result {
    loadTreeFile(kLstreeLoadTitle, kLstreeLoadFilter, ".lstree", false);
    return 0;
  });
}

}  // namespace lexmere::compar::gui
