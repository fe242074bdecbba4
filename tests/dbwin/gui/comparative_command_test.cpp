// A comparative command run from the frame that shows its wordlist: the
// view sets the table's stored filter again when it refreshes after each
// form, so the count keeps only the records the filter shows, and the
// result box says so.
#include "database_frames_fixture.h"
#include "shell/gui/results_console.h"

namespace lexmere::dbwin::gui::test {
namespace {

using lexmere::gui::LxFrame;
using lexmere::gui::MODE_BROWSE;

class ComparativeCommand : public DatabaseFrames {
 protected:
  // The wordlist fam.dbf of ABC and DEF, both fixed in the 20th century:
  // meanings 1-40 cognate, the others not.
  std::string wordlist() {
    std::string file = dir + "/fam.dbf";
    eval("CRELIST('" + dir + "/fam', 'abc,def')");
    eval("LXUSE('" + file + "', '', 1, .T.)");
    eval(
        "DBEVAL({|| FIELDPUT(4, RECNO()), FIELDPUT(6, IIF(RECNO() > 41, 500, RECNO())), "
        "FIELDPUT(3, '20'), FIELDPUT(5, '20')})");
    eval("LXUSE()");
    return file;
  }
  // Answers "Two languages in one family" for the wordlist and ABC with
  // DEF; the result box is kept in boxes.
  void dateAbcAndDef(LxFrame& f, const std::string& file) {
    auto ok = [](GtkWidget* w) { gtk_button_clicked(GTK_BUTTON(lxtest::findControl(w, 1))); };
    answerDialogs({[&](GtkDialog* d) {
                     GtkWidget* family = lxtest::findControl(GTK_WIDGET(d), 20);
                     gtk_entry_set_text(GTK_ENTRY(gtk_bin_get_child(GTK_BIN(family))), file.c_str());
                     ok(GTK_WIDGET(d));
                   },
                   [&](GtkDialog* d) {
                     gtk_combo_box_set_active(GTK_COMBO_BOX(lxtest::findControl(GTK_WIDGET(d), 22)), 1);
                     ok(GTK_WIDGET(d));
                   },
                   lxtest::pressButton(xb::ID_NO), lxtest::pressButton(xb::ID_CANCEL)});
    command(f, 2354);
  }
};

TEST_F(ComparativeCommand, TheResultOfADatingUnderTheStoredFilterNamesIt) {
  std::string file = wordlist();
  struct Case {
    const char* inf;
    const char* percent;
    const char* note;
  } cases[] = {
      {"", "PERCENT: 36.36363636%", nullptr},
      {"filter = NUMBER <= 50\r\n", "PERCENT: 80%", "Filter applied: NUMBER <= 50 (51 of 111 records kept)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inf);
    ASSERT_TRUE(g_file_set_contents((dir + "/fam.inf").c_str(), c.inf, -1, nullptr));
    LxFrame* f = open(file, MODE_BROWSE);
    ASSERT_NE(f, nullptr);
    boxes.clear();
    dateAbcAndDef(*f, file);
    ASSERT_EQ(boxes.size(), 1u);
    const std::string& result = boxes[0].second;
    EXPECT_NE(result.find(c.percent), std::string::npos) << result;
    if (c.note)
      EXPECT_NE(result.find(std::string("\n") + c.note + "\n"), std::string::npos) << result;
    else
      EXPECT_EQ(result.find("Filter"), std::string::npos) << result;
    f->destroy();
    pump();
  }
}

// Run from the window that shows the wordlist, the form's family is that
// wordlist, although the command closes the current table first.
TEST_F(ComparativeCommand, TheFormOfADatingNamesTheWordlistOfItsWindow) {
  std::string file = wordlist();
  LxFrame* f = open(file, MODE_BROWSE);
  ASSERT_NE(f, nullptr);
  std::string shown;
  answerDialogs({[&](GtkDialog* d) {
    GtkWidget* family = lxtest::findControl(GTK_WIDGET(d), 20);
    shown = gtk_entry_get_text(GTK_ENTRY(gtk_bin_get_child(GTK_BIN(family))));
    gtk_button_clicked(GTK_BUTTON(lxtest::findControl(GTK_WIDGET(d), xb::ID_CANCEL)));
  }});
  command(*f, 2354);
  EXPECT_EQ(shown, file);
  f->destroy();
  pump();
}

// "Processing a whole family at once" from the wordlist's window, with
// another table's window opened after it: the form's family is the
// wordlist, the first time and the next (the command closes the table it
// leaves current).
TEST_F(ComparativeCommand, TheWholeFamilyFormNamesTheWordlistOfItsWindowEveryTime) {
  std::string file = wordlist();
  std::string other = makeTable("other.dbf", "WORD,C,10", {{"'w'"}});
  LxFrame* f = open(file, MODE_BROWSE);
  ASSERT_NE(f, nullptr);
  ASSERT_NE(open(other, MODE_BROWSE), nullptr);
  lexmere::gui::frames::setActive(f);
  for (int time = 1; time <= 2; ++time) {
    SCOPED_TRACE(time);
    std::string shown = "(no form)";
    answerDialogs({[&](GtkDialog* d) {
      GtkWidget* family = lxtest::findControl(GTK_WIDGET(d), 20);
      shown = gtk_entry_get_text(GTK_ENTRY(gtk_bin_get_child(GTK_BIN(family))));
      gtk_button_clicked(GTK_BUTTON(lxtest::findControl(GTK_WIDGET(d), xb::ID_CANCEL)));
    }});
    command(*f, 2356);
    EXPECT_EQ(shown, file);
  }
}

// The two languages of "Two languages in one family" are offered as a
// pair: the first and the second language, not one language twice.
TEST_F(ComparativeCommand, TheLanguagePairStartsAtTwoLanguages) {
  std::string file = wordlist();
  LxFrame* f = open(file, MODE_BROWSE);
  ASSERT_NE(f, nullptr);
  std::string first, second;
  answerDialogs({[&](GtkDialog* d) {
                   GtkWidget* family = lxtest::findControl(GTK_WIDGET(d), 20);
                   gtk_entry_set_text(GTK_ENTRY(gtk_bin_get_child(GTK_BIN(family))), file.c_str());
                   gtk_button_clicked(GTK_BUTTON(lxtest::findControl(GTK_WIDGET(d), 1)));
                 },
                 [&](GtkDialog* d) {
                   auto text = [&](int id) {
                     gchar* t = gtk_combo_box_text_get_active_text(GTK_COMBO_BOX_TEXT(lxtest::findControl(GTK_WIDGET(d), id)));
                     std::string s = t ? t : "";
                     g_free(t);
                     return s;
                   };
                   first = text(20);
                   second = text(22);
                   gtk_button_clicked(GTK_BUTTON(lxtest::findControl(GTK_WIDGET(d), xb::ID_CANCEL)));
                 }});
  command(*f, 2354);
  EXPECT_EQ(first, "ABC");
  EXPECT_EQ(second, "DEF");
}

// "Two languages in one family" started from the frame of another table,
// the wordlist's frame open beside it: under each of its forms and boxes
// both views repaint. The dates typed for the languages reach the wordlist
// (not the other table), and the count is made on the wordlist.
TEST_F(ComparativeCommand, ADatingStartedFromAnotherFrameKeepsItsWordlistUnderRepaints) {
  std::string file = dir + "/fam.dbf";
  eval("CRELIST('" + dir + "/fam', 'abc,def')");
  eval("LXUSE('" + file + "', '', 1, .T.)");
  eval("DBEVAL({|| FIELDPUT(4, RECNO()), FIELDPUT(6, IIF(RECNO() > 41, 500, RECNO()))})");
  eval("DBGOTO(1), FIELDPUT(3, ''), FIELDPUT(5, ''), LXUSE()");
  std::string other = makeTable("slavet.dbf", "WORD,C,10:GLOSS,C,10", {{"'voda'", "'water'"}, {"'kamen'", "'stone'"}});
  LxFrame* w = open(file, MODE_BROWSE);
  LxFrame* s = open(other, MODE_BROWSE);
  ASSERT_NE(w, nullptr);
  ASSERT_NE(s, nullptr);
  lexmere::gui::frames::setActive(s);
  int repaints = 0;
  auto repaint = [&] {
    for (LxFrame* f : {w, s}) {
      auto* b = dynamic_cast<BrowseWindow*>(f->view.lock().get());
      if (!b) continue;
      paintBrowse(*b);
      ++repaints;
    }
    pump();
  };
  auto ok = [&](GtkDialog* d) {
    repaint();
    gtk_button_clicked(GTK_BUTTON(lxtest::findControl(GTK_WIDGET(d), 1)));
  };
  auto date = [&](GtkDialog* d) {
    repaint();
    gtk_entry_set_text(GTK_ENTRY(lxtest::findControl(GTK_WIDGET(d), 20)), "20");
    ok(d);
  };
  auto answer = [&](int response) {
    return [&, response](GtkDialog* d) {
      repaint();
      lxtest::pressButton(response)(d);
    };
  };
  answerDialogs({[&](GtkDialog* d) {
                   GtkWidget* family = lxtest::findControl(GTK_WIDGET(d), 20);
                   gtk_entry_set_text(GTK_ENTRY(gtk_bin_get_child(GTK_BIN(family))), file.c_str());
                   ok(d);
                 },
                 [&](GtkDialog* d) {
                   gtk_combo_box_set_active(GTK_COMBO_BOX(lxtest::findControl(GTK_WIDGET(d), 22)), 1);
                   ok(d);
                 },
                 date, date, answer(xb::ID_NO), answer(xb::ID_CANCEL)});
  command(*s, 2354);
  EXPECT_GT(repaints, 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].second.find("PERCENT: 36.36363636%"), std::string::npos) << boxes[0].second;
  eval("DBCLOSEALL()");
  EXPECT_EQ(storedField(file, 1, 3), "20");
  EXPECT_EQ(storedField(file, 1, 5), "20");
  EXPECT_EQ(storedField(other, 1, 1), "voda");
  EXPECT_EQ(storedField(other, 1, 2), "water");
}

// "All languages in one family" prints each pair's report into its
// "Calculating..." terminal, which opens with the first report: a run that
// counts no pair (a list without its date of fixation) leaves no empty
// terminal over the windows and boxes that come after it; a run that
// counts shows its report there.
TEST_F(ComparativeCommand, TheWholeFamilysTerminalOpensWithItsFirstReport) {
  std::string file = wordlist();
  auto terminalUp = [] {
    GtkWidget* c = lexmere::gui::consoleWindow();
    return c && gtk_widget_get_visible(c);
  };
  // The form: the wordlist, without the tree (the matrix opens instead).
  auto form = [&](GtkDialog* d) {
    GtkWidget* family = lxtest::findControl(GTK_WIDGET(d), 20);
    gtk_entry_set_text(GTK_ENTRY(gtk_bin_get_child(GTK_BIN(family))), file.c_str());
    for (int id = 21; GtkWidget* w = lxtest::findControl(GTK_WIDGET(d), id); ++id)
      if (GTK_IS_CHECK_BUTTON(w) && g_strcmp0(gtk_button_get_label(GTK_BUTTON(w)), "Show tree") == 0)
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w), FALSE);
    gtk_button_clicked(GTK_BUTTON(lxtest::findControl(GTK_WIDGET(d), 1)));
  };
  struct Case {
    const char* defDate;
    bool terminal;
  } cases[] = {{"''", false}, {"'20'", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.defDate);
    eval("LXUSE('" + file + "', '', 1, .T.), DBGOTO(1), FIELDPUT(5, " + c.defDate + "), LXUSE()");
    LxFrame* f = open(file, MODE_BROWSE);
    ASSERT_NE(f, nullptr);
    answerDialogs({form});
    command(*f, 2356);
    EXPECT_EQ(terminalUp(), c.terminal);
    if (c.terminal)
      EXPECT_NE(lexmere::gui::consoleText().find("LANGUAGES: ABC DEF"), std::string::npos)
          << lexmere::gui::consoleText();
    lexmere::gui::consoleDestroy();
    f->destroy();
    pump();
  }
}

}  // namespace
}  // namespace lexmere::dbwin::gui::test
