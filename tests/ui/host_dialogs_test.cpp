// The GTK host: message boxes with their titles, buttons and answers, the
// file dialogs with their filters, progress with Cancel, the results
// window.
#include "gui_fixture.h"
#include "runtime/core/host.h"
#include "runtime/core/registry.h"
#include "shell/gui/frame_commands.h"
#include "shell/gui/frame_table.h"
#include "ui/file_dialog.h"
#include "ui/gtk_host.h"
#include "ui/message_box.h"
#include "shell/gui/results_console.h"

using namespace lexmere::gui;

using lxtest::chooseFile;

class HostTest : public lxtest::GuiTest {};

TEST_F(HostTest, MessageBoxesThroughTheHost) {
  ui::GtkHost host;
  xb::HostScope scope(host);
  answerDialogs({lxtest::pressButton(xb::ID_NO), lxtest::pressButton(GTK_RESPONSE_DELETE_EVENT),
                 lxtest::pressButton(GTK_RESPONSE_DELETE_EVENT), lxtest::pressButton(xb::ID_OK)});
  EXPECT_EQ(xb::host().messageBox("Apply?", "Apply database structure", xb::Buttons::YesNoCancel, xb::Icon::Question),
            xb::ID_NO);
  // Escape: Cancel where there is one, else the harmless answer.
  EXPECT_EQ(xb::host().messageBox("q", "t", xb::Buttons::YesNoCancel, xb::Icon::None), xb::ID_CANCEL);
  EXPECT_EQ(xb::host().messageBox("q", "t", xb::Buttons::YesNo, xb::Icon::None), xb::ID_NO);
  // Text that is not UTF-8 is shown converted.
  EXPECT_EQ(xb::host().messageBox("caf\xE9", "t", xb::Buttons::Ok, xb::Icon::None), xb::ID_OK);
  ASSERT_EQ(boxes.size(), 4u);
  EXPECT_EQ(boxes[0], (std::pair<std::string, std::string>{"Apply database structure", "Apply?"}));
  EXPECT_EQ(boxes[3].second, "caf\xC3\xA9");
}

// A box with a short text is still wide enough to show its title beside
// the title bar's buttons.
TEST_F(HostTest, AShortAnswerKeepsItsTitleReadable) {
  ui::GtkHost host;
  xb::HostScope scope(host);
  int width = 0, titleWidth = 0;
  answerDialogs({[&](GtkDialog* d) {
    gtk_window_get_size(GTK_WINDOW(d), &width, nullptr);
    PangoLayout* layout = gtk_widget_create_pango_layout(GTK_WIDGET(d), "Count result");
    pango_layout_get_pixel_size(layout, &titleWidth, nullptr);
    g_object_unref(layout);
    gtk_dialog_response(d, xb::ID_OK);
  }});
  EXPECT_EQ(xb::host().messageBox("9", "Count result", xb::Buttons::Ok, xb::Icon::None), xb::ID_OK);
  EXPECT_GT(titleWidth, 0);
  EXPECT_GE(width, titleWidth + 96);
}

TEST_F(HostTest, UseDatabaseDialogOpensTheChoiceForBrowsing) {
  std::string words = makeFile("words.dbf");
  FramePtr f = frameNew(std::nullopt, false);
  std::vector<std::string> filters;
  answerDialogs({chooseFile(words, &filters)});
  frameCommand(*f, ID_USE_BROWSE, 0, 0);
  EXPECT_EQ(filters, (std::vector<std::string>{"Database files (*.dbf)", "All files (*)"}));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].file, words);
  EXPECT_EQ(opened[0].mode, unsigned(MODE_BROWSE));
}

TEST_F(HostTest, TextFileDialogKindsAndRememberedFilter) {
  std::string notes = makeFile("notes.txt");
  FramePtr f = frameNew(std::nullopt, false);
  answerDialogs({chooseFile(notes, nullptr, 4)});  // "UTF-8 text files"
  frameCommand(*f, ID_EDIT_TEXT_FILE, 0, 0);
  EXPECT_EQ(f->file, notes);
  EXPECT_EQ(f->textKind, 5);
  EXPECT_EQ(f->mode, unsigned(MODE_TEXT));
  // The same filter comes preselected next time.
  std::string chosenFilter;
  answerDialogs({[&](GtkDialog* d) {
    chosenFilter = gtk_file_filter_get_name(gtk_file_chooser_get_filter(GTK_FILE_CHOOSER(d)));
    gtk_dialog_response(d, GTK_RESPONSE_CANCEL);
  }});
  frameCommand(*f, ID_EDIT_TEXT_FILE, 0, 0);
  EXPECT_EQ(chosenFilter, "UTF-8 text files (*)");
  EXPECT_EQ(frames::count(), 1u);
}

// A typed name that names an existing file opens that file as the kind its
// extension names, whatever filter is chosen; only a new name gets the
// filter's extension.
TEST_F(HostTest, ATypedNameOfAnExistingFileOpensThatFile) {
  std::string office = makeFile("office.docx", "PK");
  std::string list = makeFile("list.txt", "one\n");
  std::string fresh = dir + "/fresh";
  FramePtr f = frameNew(std::nullopt, false);
  std::vector<std::string> filters;
  struct Case {
    std::string typed;
    int filter;  // 1 RTF, 2 formatted text, 4 UTF-8
    std::string opened;
    int kind;
  } cases[] = {{office, 1, office, 7},
               {list, 1, list, 0},  // by its content: a plain text keeps its lines, not formatted text
               {list, 2, list, 2},
               {list, 4, list, 5},
               {fresh, 1, fresh + ".rtf", 1}};
  for (const Case& c : cases) {
    answerDialogs({[&](GtkDialog* d) {
      GSList* all = gtk_file_chooser_list_filters(GTK_FILE_CHOOSER(d));
      filters.clear();
      for (GSList* l = all; l; l = l->next) filters.push_back(gtk_file_filter_get_name(GTK_FILE_FILTER(l->data)));
      g_slist_free(all);
      chooseFile(c.typed, nullptr, c.filter)(d);
    }});
    frameCommand(*f, ID_EDIT_TEXT_FILE, 0, 0);
    EXPECT_EQ(f->file, c.opened) << c.typed;
    EXPECT_EQ(f->textKind, c.kind) << c.typed;
    f->destroy();
    pump();
    f = frameNew(std::nullopt, false);
  }
  EXPECT_FALSE(g_file_test((office + ".rtf").c_str(), G_FILE_TEST_EXISTS));
  ASSERT_EQ(filters.size(), 6u);
  EXPECT_EQ(filters[4], "Word documents (*.doc,*.docx)");
}

TEST_F(HostTest, ScriptFileDialogFunction) {
  std::string t = makeFile("tree.tree");
  answerDialogs({chooseFile(t)});
  const xb::Function* fn = xb::Registry::global().find("FILE_DIALOG");
  ASSERT_TRUE(fn);
  xb::Item file = xb::Item::string("proposed");
  xb::Item* refs[] = {nullptr, nullptr, &file, nullptr, nullptr, nullptr};
  xb::Item args[] = {xb::Item::string("Load a .tree file"), xb::Item::string("Genealogical tree files:*.tree"), file,
                     xb::Item::logical(false), xb::Item::integer(0), xb::Item::string(dir)};
  xb::Item r = xb::callFunction(*fn, args, refs);
  EXPECT_EQ(r.asInt(), 1);
  EXPECT_EQ(file.asString(), t);
  // Cancel answers 0 and leaves the proposed name.
  answerDialogs({lxtest::pressButton(GTK_RESPONSE_CANCEL)});
  file = xb::Item::string("proposed");
  args[2] = file;
  EXPECT_EQ(xb::callFunction(*fn, args, refs).asInt(), 0);
  EXPECT_EQ(file.asString(), "proposed");
}

TEST_F(HostTest, OpenDialogForTablesSaveDialogForNewNames) {
  std::string real = makeFile("real.dbf");
  std::string path;
  GtkFileChooserAction action = GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER;
  auto choose = chooseFile(real);
  answerDialogs({[&](GtkDialog* d) {
    action = gtk_file_chooser_get_action(GTK_FILE_CHOOSER(d));
    choose(d);
  }});
  EXPECT_EQ(ui::fileDialogRun("Use database", "*.dbf;*", path, false, 0, dir), 1);
  EXPECT_EQ(action, GTK_FILE_CHOOSER_ACTION_OPEN);  // the table must exist
  EXPECT_EQ(path, real);
  std::string out;
  answerDialogs({chooseFile(dir + "/new.dbf")});
  EXPECT_EQ(ui::fileDialogRun("Save as", "*.dbf;*", out, true, 0, dir), 1);
  EXPECT_EQ(out, dir + "/new.dbf");
}

TEST_F(HostTest, ProgressCancelAndResultsWindow) {
  ui::GtkHost host;
  host.progressStart("Packing", 10);
  ASSERT_TRUE(host.progressWindow());
  EXPECT_TRUE(host.progressStep(3));
  host.cancelProgress();
  EXPECT_FALSE(host.progressStep(4));
  host.progressEnd();
  EXPECT_FALSE(host.progressWindow());
  // Console text goes to the results console, opened as "Results".
  lexmere::gui::consoleDestroy();
  host.consoleWrite("first ");
  host.consoleWrite("second");
  ASSERT_TRUE(lexmere::gui::consoleWindow());
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(lexmere::gui::consoleWindow())), "Results");
  EXPECT_EQ(lexmere::gui::consoleText(), "first second");
  lexmere::gui::consoleDestroy();
}
