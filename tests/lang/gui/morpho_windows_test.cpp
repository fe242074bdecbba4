// F9 in a text frame over the test lexicon: a known word opens its report
// in a frame of its own, an unknown Russian word walks the "Word not in
// dictionary" wizard (Next, View paradigm, Back, Save; Esc back to the
// start and out), and an unknown Latin word is offered to the user
// dictionary. Each wizard stage is kept in build/tests/screenshots.
#include <fstream>
#include <functional>

#include "analyser_fixture.h"
#include "dbf_reader.h"
#include "gui_fixture.h"
#include "key_events.h"
#include "lang/dictionary_installation.h"
#include "lang/gui/morpho_windows.h"
#include "lang/gui/morpho_wizard_window.h"
#include "lang/table_calls.h"
#include "shell/gui/frame_commands.h"
#include "shell/gui/frame_table.h"
#include "shell/gui/shell_services.h"
#include "text/encoding_config.h"
#include "text/gui/rich_edit.h"
#include "text/gui/rich_edit_wiring.h"
#include "text/gui/text_window.h"
#include "text/text_document.h"
#include "ui/event_loop.h"

namespace lang::gui {
namespace {

using lexmere::gui::LxFrame;

class MorphoWindows : public lxtest::GuiTest {
 protected:
  static void SetUpTestSuite() {
    GuiTest::SetUpTestSuite();
    static const bool once = [] {
      // Font 0 is the legacy page: the editor shows the words in Cyrillic
      // and hands them back in the analyser's bytes.
      lexmere::text::encoding_registry_rebuild(xb::makeArray({xb::makeArray(
          {xb::str(LEXMERE_FIXTURES "/text/legacy.lst"), xb::str("Lexmere Legacy"), xb::str("Lexmere Legacy")})}));
      lexmere::textgui::installRichEditLayer();
      installMorphoWindows();
      return true;
    }();
    (void)once;
  }
  void SetUp() override {
    GuiTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(test::useLexiconForTheProcess());
    lexmere::textgui::installTextEditor();  // each test's tear-down forgets the view openers
    // The report stays out of the file history.
    lexmere::gui::shellServices().historySkipNext = [this] { skipNext_ = true; };
    lexmere::gui::shellServices().historyAddPath = [this](std::string_view path) {
      if (!skipNext_) history_.emplace_back(path);
      skipNext_ = false;
    };
  }
  void TearDown() override {
    if (!IsSkipped()) {
      for (LxFrame* f : reports()) std::remove(f->file.c_str());
      for (auto& w : wizards())
        if (!w->destroyed()) w->destroy();
      callTable("DBCLOSEALL");
    }
    GuiTest::TearDown();
  }

  // A text frame showing the words; F9 (the key, or else command 2297)
  // with the caret in word n (0-based).
  LxFrame* pressF9(std::initializer_list<LegacyView> words, size_t n, bool key = false) {
    LegacyText content;
    long caret = 0;
    size_t i = 0;
    for (LegacyView word : words) {
      if (i++ == n) caret = long(content.size()) + 1;
      content += LegacyText(word) + " ";
    }
    const std::string path = makeFile("words" + std::to_string(++files_) + ".txt", content);
    // Another frame stays open: closing the last one would ask to quit.
    if (!keep_) keep_ = lexmere::gui::frameNew(std::nullopt, false);
    if (text_) text_->destroy();
    text_ = lexmere::gui::frameNew(std::nullopt, false);
    lexmere::gui::lxLoad(*text_, path, lexmere::gui::MODE_TEXT, lexmere::text::kKindMarkup, 0);
    pump();
    auto view = std::dynamic_pointer_cast<lexmere::textgui::TextWindow>(text_->view.lock());
    if (!view) return nullptr;
    view->control().setCaret(caret);
    gtk_widget_grab_focus(GTK_WIDGET(view->control().view()));  // the frame hands 2297 to its focused editor
    if (key)
      lxtest::putKeyEvent(text_->widget(), GDK_KEY_PRESS, GDK_KEY_F9, 75, 0);
    else
      lexmere::gui::frameCommand(*text_, 2297, 0, 0);
    pump();
    return text_.get();
  }
  // The report frames opened so far.
  static std::vector<LxFrame*> reports() {
    std::vector<LxFrame*> out;
    for (auto& f : lexmere::gui::frames::all())
      if (f->file.find("/_morpho_") != std::string::npos) out.push_back(f.get());
    return out;
  }
  static std::vector<std::shared_ptr<MorphoWizardWindow>> wizards() {
    std::vector<std::shared_ptr<MorphoWizardWindow>> out;
    GList* all = gtk_window_list_toplevels();
    for (GList* l = all; l; l = l->next)
      if (auto* w = dynamic_cast<MorphoWizardWindow*>(ui::Window::fromWidget(GTK_WIDGET(l->data))))
        if (!w->destroyed()) out.push_back(std::static_pointer_cast<MorphoWizardWindow>(w->shared_from_this()));
    g_list_free(all);
    return out;
  }
  static void click(MorphoWizardWindow& w, int id) {
    gtk_button_clicked(GTK_BUTTON(w.control(id)));
    pump();
  }
  // Pumps until the layout shows what `done` waits for (at most 2 s).
  static bool settle(const std::function<bool()>& done) {
    for (int i = 0; i < 200; ++i) {
      pump();
      if (done()) return true;
      g_usleep(10000);
    }
    return false;
  }
  static void key(MorphoWizardWindow& w, guint keyval, guint16 code) {
    lxtest::putKeyEvent(w.widget(), GDK_KEY_PRESS, keyval, code, 0);
    pump();
  }
  static void escape(MorphoWizardWindow& w) { key(w, GDK_KEY_Escape, 9); }
  static std::string label(GtkWidget* w) {
    return GTK_IS_BUTTON(w) ? gtk_button_get_label(GTK_BUTTON(w)) : gtk_label_get_text(GTK_LABEL(w));
  }
  static size_t rows(MorphoWizardWindow& w, int list) {
    GList* c = gtk_container_get_children(GTK_CONTAINER(w.control(MorphoWizard::kFirstList + list)));
    size_t n = g_list_length(c);
    g_list_free(c);
    return n;
  }
  static std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  lexmere::gui::FramePtr text_, keep_;
  int files_ = 0;
  bool skipNext_ = false;
  std::vector<std::string> history_;
};

TEST_F(MorphoWindows, AKnownWordOpensItsReportAndABlankDoesNothing) {
  LxFrame* text = pressF9({"дом"_ru, ",", "книга"_ru}, 1);
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(reports().empty());
  EXPECT_TRUE(wizards().empty());
  // The key pressed with the caret on a blank between two blanks.
  ASSERT_NE(pressF9({"дом"_ru, " ", "книга"_ru}, 1, true), nullptr);
  EXPECT_TRUE(reports().empty());
  EXPECT_TRUE(wizards().empty());

  // The first text frame is gone: the report may take its address.
  LxFrame* shown = pressF9({"дом"_ru, ",", "книга"_ru}, 2, true);
  ASSERT_EQ(reports().size(), 1u);
  LxFrame* report = reports()[0];
  EXPECT_NE(report, shown);
  EXPECT_EQ(report->textKind, lexmere::text::kKindHtml);
  const std::string content = readAll(report->file);
  EXPECT_TRUE(content.starts_with("1. Source form: ")) << content;
  EXPECT_NE(content.find("Translations:\r\nbook"), std::string::npos) << content;
  EXPECT_NE(content.find("Singular"), std::string::npos);
  auto view = std::dynamic_pointer_cast<lexmere::textgui::TextWindow>(report->view.lock());
  ASSERT_TRUE(view);
  EXPECT_NE(view->control().chars(0, 30).find("Source form"), std::string::npos);
  lxtest::screenshot(report->widget(), "morpho_report");
  for (const std::string& p : history_) EXPECT_EQ(p.find("_morpho_"), std::string::npos) << p;
}

// The x of the start of each cell but the first of a line of the report:
// where the text after each tab begins.
std::vector<int> cellStarts(GtkTextView* view, int line) {
  GtkTextIter at;
  gtk_text_buffer_get_iter_at_line(gtk_text_view_get_buffer(view), &at, line);
  std::vector<int> xs;
  while (!gtk_text_iter_ends_line(&at)) {
    const bool tab = gtk_text_iter_get_char(&at) == '\t';
    gtk_text_iter_forward_char(&at);
    if (!tab) continue;
    GdkRectangle r;
    gtk_text_view_get_iter_location(view, &at, &r);
    xs.push_back(r.x);
  }
  return xs;
}

// The report's tables as the frame lays them out: the line above each
// table's heads is the analysis's number or the section's title, never an
// empty line, and each cell of a row starts where the head above it does,
// however long the row's label ("Accusative inanimate") or its forms (two
// instrumentals).
TEST_F(MorphoWindows, EveryCellOfTheReportStandsUnderItsHead) {
  for (LegacyView word : {"книга"_ru, "читать"_ru}) {
    SCOPED_TRACE(test::utf8FromLegacy(word));
    const size_t before = reports().size();
    ASSERT_NE(pressF9({word}, 0), nullptr);
    ASSERT_EQ(reports().size(), before + 1);
    auto view = std::dynamic_pointer_cast<lexmere::textgui::TextWindow>(reports().back()->view.lock());
    ASSERT_TRUE(view);
    GtkTextView* text = view->control().view();
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(text);
    // The rows of the widest tables (a participle's) are wider than the
    // frame: unwrapped, each stays one line.
    gtk_text_view_set_wrap_mode(text, GTK_WRAP_NONE);
    pump();
    auto lineText = [&](int line) {
      GtkTextIter a, b;
      gtk_text_buffer_get_iter_at_line(buffer, &a, line);
      b = a;
      gtk_text_iter_forward_to_line_end(&b);
      char* t = gtk_text_buffer_get_text(buffer, &a, &b, FALSE);
      std::string s(t);
      g_free(t);
      return s;
    };
    int tables = 0, rows = 0;
    int tableLine = 0;  // the line of the table being read
    std::vector<int> head;
    for (int line = 0; line < gtk_text_buffer_get_line_count(buffer); ++line) {
      std::vector<int> cells = cellStarts(text, line);
      if (cells.empty()) {
        tableLine = 0;
        continue;
      }
      ++tableLine;
      if (tableLine == 1) {
        // The analysis's number or the section's title, no empty line.
        EXPECT_NE(lineText(line).find_first_not_of(" \t"), std::string::npos) << "an empty line above a head";
      } else if (tableLine == 2) {
        head = cells;
        ++tables;
        const std::string titles = lineText(line);
        EXPECT_TRUE(titles.find("Singular") != std::string::npos || titles.find("Masculine") != std::string::npos)
            << titles;
      } else {
        ++rows;
        ASSERT_LE(cells.size(), head.size()) << lineText(line);
        for (size_t k = 0; k < cells.size(); ++k)
          EXPECT_EQ(cells[k], head[k]) << lineText(line) << " cell " << k + 1;
      }
    }
    EXPECT_GE(tables, 1);
    EXPECT_GE(rows, 6);
    lxtest::screenshot(reports().back()->widget(), "morpho_report_" + std::to_string(before));
  }
}

TEST_F(MorphoWindows, TheWizardGoesNextViewsBacksAndSaves) {
  ASSERT_NE(pressF9({"роза"_ru}, 0), nullptr);
  auto all = wizards();
  ASSERT_EQ(all.size(), 1u);
  MorphoWizardWindow& w = *all[0];
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(w.widget())), "Word not in dictionary");
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(w.widget())), GTK_WINDOW(text_->widget()));
  EXPECT_EQ(label(w.titleLine()), "Choose the correct source form");
  EXPECT_FALSE(gtk_widget_get_sensitive(w.control(MorphoWizard::kBack)));
  EXPECT_FALSE(gtk_widget_get_visible(w.control(MorphoWizard::kSave)));
  EXPECT_EQ(rows(w, 0), w.wizard().list(0).size());
  EXPECT_GE(rows(w, 0), 2u);
  EXPECT_FALSE(gtk_widget_is_visible(w.control(21)));
  lxtest::screenshot(w.widget(), "morpho_wizard_stage0");
  // Sized for its rows, 2/3 of the desktop wide; resized, list 0 keeps its
  // third and the buttons their line at the bottom.
  GdkRectangle desktop;
  gdk_monitor_get_workarea(gdk_display_get_primary_monitor(gdk_display_get_default()), &desktop);
  const GdkRectangle place = morphoWizardPlace(desktop, rows(w, 0), 24);
  int width = 0, height = 0;
  gtk_window_get_size(GTK_WINDOW(w.widget()), &width, &height);
  EXPECT_EQ(width, place.width);
  EXPECT_EQ(height, place.height);
  gtk_window_resize(GTK_WINDOW(w.widget()), 900, 330);
  EXPECT_TRUE(settle([&] { return gtk_widget_get_allocated_width(w.widget()) == 900; }));
  GtkAllocation list0, next0;
  gtk_widget_get_allocation(gtk_widget_get_ancestor(w.control(20), GTK_TYPE_SCROLLED_WINDOW), &list0);
  gtk_widget_get_allocation(w.control(MorphoWizard::kNext), &next0);
  EXPECT_EQ(list0.width, 300);
  EXPECT_EQ(next0.y + next0.height, 330);
  EXPECT_EQ(next0.width, (900 - 10) / 2);

  // The second source form ("роза ж 1x"), then Next twice.
  gtk_list_box_select_row(GTK_LIST_BOX(w.control(20)), gtk_list_box_get_row_at_index(GTK_LIST_BOX(w.control(20)), 1));
  EXPECT_EQ(w.wizard().selection(0), 1);
  click(w, MorphoWizard::kNext);
  EXPECT_EQ(w.wizard().stage(), 1);
  EXPECT_EQ(label(w.titleLine()), "Choose the correct accent");
  EXPECT_TRUE(gtk_widget_get_sensitive(w.control(MorphoWizard::kBack)));
  EXPECT_FALSE(gtk_widget_get_sensitive(w.control(20)));
  EXPECT_TRUE(gtk_widget_is_visible(w.control(21)));
  EXPECT_GE(rows(w, 1), 1u);
  lxtest::screenshot(w.widget(), "morpho_wizard_stage1");
  click(w, MorphoWizard::kNext);
  ASSERT_EQ(w.wizard().stage(), 2);
  EXPECT_EQ(label(w.titleLine()), "Choose the correct hypothesis");
  EXPECT_EQ(label(w.control(MorphoWizard::kNext)), "_View paradigm");
  EXPECT_TRUE(gtk_widget_get_visible(w.control(MorphoWizard::kSave)));
  // The buttons in thirds.
  // Save's appearance relays the row out: wait until Back has shrunk to its third.
  GtkAllocation back, next;
  EXPECT_TRUE(settle([&] {
    gtk_widget_get_allocation(w.control(MorphoWizard::kBack), &back);
    return gtk_widget_get_allocated_width(w.control(MorphoWizard::kSave)) > 1 &&
           back.width < gtk_widget_get_allocated_width(w.widget()) / 3 + 1;
  }));
  gtk_widget_get_allocation(w.control(MorphoWizard::kNext), &next);
  EXPECT_LT(back.width, gtk_widget_get_allocated_width(w.widget()) / 3 + 1);
  EXPECT_EQ(next.x - back.x - back.width, 10);
  lxtest::screenshot(w.widget(), "morpho_wizard_stage2");

  // View paradigm: a report frame; the wizard stays at stage 2.
  click(w, MorphoWizard::kNext);
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_EQ(w.wizard().stage(), 2);
  EXPECT_NE(readAll(reports()[0]->file).find("Nominative"), std::string::npos);

  click(w, MorphoWizard::kBack);
  EXPECT_EQ(w.wizard().stage(), 1);
  EXPECT_EQ(label(w.control(MorphoWizard::kNext)), "_Next >>");
  EXPECT_FALSE(gtk_widget_get_visible(w.control(MorphoWizard::kSave)));
  EXPECT_FALSE(gtk_widget_is_visible(w.control(22)));
  click(w, MorphoWizard::kNext);
  click(w, MorphoWizard::kSave);
  EXPECT_TRUE(w.destroyed());
  EXPECT_TRUE(wizards().empty());
  EXPECT_TRUE(boxes.empty());

  // Another word goes on with Enter and is left with Esc: stage 2 back to
  // 1, then 0, then closed.
  pressF9({"парта"_ru}, 0);
  auto others = wizards();
  ASSERT_EQ(others.size(), 1u);
  MorphoWizardWindow& v = *others[0];  // `others` keeps it alive once closed
  key(v, GDK_KEY_Return, 36);
  EXPECT_EQ(v.wizard().stage(), 1);
  click(v, MorphoWizard::kNext);
  ASSERT_EQ(v.wizard().stage(), 2);
  escape(v);
  EXPECT_EQ(v.wizard().stage(), 1);
  escape(v);
  EXPECT_EQ(v.wizard().stage(), 0);
  EXPECT_FALSE(v.destroyed());
  escape(v);
  EXPECT_TRUE(v.destroyed());

  callTable("DBCLOSEALL");
  test::DbfTable t = test::readDbf(DictionaryInstallation::process().directory() + "/user.dic");
  size_t saved = 0;
  for (const auto& rec : t.records) saved += rec.at(0).starts_with("роза"_ru) + rec.at(0).starts_with("парта"_ru);
  EXPECT_EQ(saved, 1u);
}

TEST_F(MorphoWindows, TheWizardIsPlacedOnTheDesktop) {
  const GdkRectangle desktop{0, 0, 1200, 900};
  GdkRectangle few = morphoWizardPlace(desktop, 4, 24);
  EXPECT_EQ(few.x, 200);
  EXPECT_EQ(few.width, 800);
  EXPECT_EQ(few.height, 7 * 24);
  EXPECT_EQ(few.y, (900 - 7 * 24) / 2);
  GdkRectangle many = morphoWizardPlace(desktop, 100, 24);
  EXPECT_EQ(many.height, 600);
  EXPECT_EQ(many.y, 150);
}

TEST_F(MorphoWindows, ALatinWordIsOfferedToTheUserDictionary) {
  bool refused = false;
  answerDialogs({[&](GtkDialog* d) {
    GtkWidget* w = GTK_WIDGET(d);
    // The form's text items are rich-edit fields.
    auto* source = lexmere::textgui::RichEdit::fromWidget(lxtest::findControl(w, 20));
    auto* translation = lexmere::textgui::RichEdit::fromWidget(lxtest::findControl(w, 22));
    ASSERT_TRUE(source && translation);
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(d)), "Enter translation to save to the user dictionary");
    EXPECT_EQ(source->markup(), "glorbix");
    translation->setMarkup("");
    gtk_button_clicked(GTK_BUTTON(lxtest::findControl(w, 1)));
    refused = gtk_widget_get_visible(w);
    lxtest::screenshot(w, "morpho_translation_prompt");
    translation->setMarkup("a made-up word");
    gtk_button_clicked(GTK_BUTTON(lxtest::findControl(w, 1)));
  }});
  pressF9({"Glorbix"}, 0);
  EXPECT_TRUE(refused);
  EXPECT_TRUE(wizards().empty());
  callTable("DBCLOSEALL");
  test::DbfTable t = test::readDbf(DictionaryInstallation::process().directory() + "/user.dic");
  size_t saved = 0;
  for (const auto& rec : t.records) saved += rec.at(0).starts_with("glorbix ");
  EXPECT_EQ(saved, 1u);
}

}  // namespace
}  // namespace lang::gui
