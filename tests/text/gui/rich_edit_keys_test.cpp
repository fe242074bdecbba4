// Keys, typing, protected text, links and the clipboard of the rich-edit
// control, with real key presses and clicks (xdotool) under the X server.
#include "rich_edit_fixture.h"
#include "run_while_looping.h"
#include "runtime/core/host.h"
#include "shell/file_layer.h"
#include "shell/history.h"
#include "text/gui/rich_edit_hooks.h"
#include "text/rtf_notes.h"
#include "text/rtf_reader.h"
#include "ui/clipboard.h"
#include "ui/keys.h"

namespace lexmere::text::testing {
namespace {

class RichEditKeys : public RichEditTest {
 protected:
  void SetUp() override {
    RichEditTest::SetUp();
    if (IsSkipped()) return;
    if (!lxtest::onPath("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  }
  void keys(std::vector<std::string> k) {
    k.insert(k.begin(), "key");
    lxtest::xdotool(k);
    pump();
  }
};

TEST_F(RichEditKeys, TypingAndBoldOnAWordAndOnALink) {
  auto c = make();
  c->setMarkup("one two \\X1link\\x");
  focus();
  c->setSelection(4, 7);
  keys({"ctrl+b"});
  EXPECT_EQ(c->markup(), "one \\Btwo\\b \\X1link\\x");
  c->setSelection(10, 12);
  keys({"ctrl+b"});
  EXPECT_EQ(c->markup(), "one \\Btwo\\b \\X1link\\x");
  c->setCaret(3);
  keys({"x", "y"});
  EXPECT_EQ(c->markup(), "onexy \\Btwo\\b \\X1link\\x");
  screenshot("rich_edit_bold");
}

TEST_F(RichEditKeys, TheLimitStopsTypingAndCtrlZUndoesIt) {
  auto c = make();
  c->setMarkup("abc");
  c->setLimit(5);
  int refused = 0;
  c->onMaxText = [&](textgui::RichEdit&) { ++refused; };
  focus();
  c->setCaret(3);
  keys({"x", "y", "z"});
  EXPECT_EQ(c->markup(), "abcxy");
  EXPECT_EQ(refused, 1);
  keys({"ctrl+z"});
  EXPECT_EQ(c->markup(), "abc");
}

TEST_F(RichEditKeys, ProtectedFootnoteNumber) {
  xb::ScriptedHost host;
  xb::HostScope scope(host);
  auto c = make();
  const std::string text = "word\x1E" "12\x1F end";
  c->setMarkup(text);
  focus();
  c->setCaret(5);  // between the digits
  keys({"x"});
  EXPECT_EQ(c->markup(), text);
  EXPECT_TRUE(host.shown.empty());  // typing asks nothing
  host.answers.push_back(xb::ID_NO);
  c->setSelection(3, 6);
  keys({"Delete"});
  ASSERT_EQ(host.shown.size(), 1u);
  EXPECT_EQ(host.shown[0].title, "Warning");
  EXPECT_EQ(host.shown[0].defaultAnswer, xb::ID_NO);
  EXPECT_EQ(c->markup(), text);
  host.answers.push_back(xb::ID_YES);
  c->setSelection(3, 6);
  keys({"Delete"});
  EXPECT_EQ(c->markup(), "wor end");
}

TEST_F(RichEditKeys, HomeTwiceAndKeysForTheParent) {
  auto c = make();
  c->setMarkup("first line\nsecond line");
  c->setProp("fno", 1);
  focus();
  c->setCaret(15);
  keys({"Home", "Home"});
  EXPECT_EQ(c->selection().second, 0);  // a field: the text start
  c->removeProp("fno");
  c->setProp("bigText", 1);
  c->setCaret(15);
  keys({"Home", "Home"});
  EXPECT_EQ(c->selection().second, 0);  // the text editor: the start of the line above
  EXPECT_EQ(c->prop("lastKey"), ui::VK_HOME);
  owner_->keys.clear();
  keys({"ctrl+q", "Tab", "F3"});
  const std::vector<std::pair<int, unsigned>> expected = {
      {'Q', ui::kModCtrl}, {ui::VK_TAB, ui::kModNone}, {ui::vkF(3), ui::kModNone}};
  EXPECT_EQ(owner_->keys, expected);
  c->setCaret(0);
  keys({"ctrl+Tab"});
  EXPECT_EQ(c->markup().substr(0, 1), "\t");  // Ctrl+Tab types a tab
}

TEST_F(RichEditKeys, LinkClicksReachTheOwnerAndTheLinkDialog) {
  auto c = make();
  c->setMarkup("see \\X1Smith\\x here");
  focus();
  std::vector<std::string> dialog;
  textgui::reHooks().linkDialog = [&](textgui::RichEdit& rc, bool existing, const std::string& text, long s, long e, long) {
    dialog.push_back(rc.chars(rc.selection().first, rc.selection().second));
  };
  // The screen position of the link's third character.
  const auto [wx, wy] = charPoint(*c, 7, GTK_TEXT_WINDOW_WIDGET);
  int ox, oy;
  gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(c->view())), &ox, &oy);
  const std::string x = std::to_string(ox + wx), y = std::to_string(oy + wy);
  lxtest::xdotool({"mousemove", x, y, "click", "1"});
  pump();
  ASSERT_EQ(owner_->links.size(), 1u);
  EXPECT_EQ(owner_->links[0].start, 4);
  EXPECT_EQ(owner_->links[0].end, 10);
  EXPECT_EQ(c->selection().second, 10);  // the caret at the link's end
  lxtest::xdotool({"mousemove", x, y, "click", "3"});
  pump();
  // The click selects the inside [start + 1, end - 1]; the link command
  // then hands the dialog [start, end - 1], hidden target included.
  ASSERT_EQ(dialog.size(), 1u);
  EXPECT_EQ(dialog[0], "1Smit");
  textgui::reHooks().linkDialog = nullptr;
}

// A double click copies the word between blanks, not the toolkit's word
// ("known" of "well-known*x"), and leaves it selected; a third click is an
// ordinary click again.
TEST_F(RichEditKeys, DoubleClickCopiesTheWordBetweenBlanks) {
  auto c = make();
  c->setMarkup("a well-known*x b");
  focus();
  const auto [wx, wy] = charPoint(*c, 8, GTK_TEXT_WINDOW_WIDGET);  // the "n" of "known"
  int ox, oy;
  gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(c->view())), &ox, &oy);
  const std::string x = std::to_string(ox + wx), y = std::to_string(oy + wy);
  lxtest::xdotool({"mousemove", x, y, "click", "--repeat", "2", "--delay", "80", "1"});
  pump();
  EXPECT_EQ(c->selection(), std::make_pair(2L, 14L));
  const std::optional<std::string> copied = ui::clipboardGetRichText();
  ASSERT_TRUE(copied);
  EXPECT_NE(copied->find("well-known*x"), std::string::npos) << *copied;
  EXPECT_EQ(c->markup(), "a well-known*x b");
  lxtest::xdotool({"click", "1"});
  pump();
  EXPECT_EQ(c->selection(), std::make_pair(8L, 8L));
}

TEST_F(RichEditKeys, CopyGivesRtfAndPasteTakesItsStyles) {
  if (!lxtest::onPath("xclip")) GTEST_SKIP() << "xclip is not installed";
  auto c = make();
  c->setMarkup("plain \\Bbold words\\b end");
  focus();
  c->setSelection(0, 16);
  keys({"ctrl+c"});
  const std::string rtf = lxtest::runWhileLooping({"xclip", "-o", "-selection", "clipboard", "-t", "text/rtf"}).output;
  EXPECT_NE(rtf.find("bold words"), std::string::npos) << rtf;
  if (lxtest::onPath("unrtf")) {
    const std::string html = lxtest::runWhileLooping({"unrtf", "--html"}, rtf).output;
    EXPECT_NE(html.find("bold words"), std::string::npos) << rtf << "\n" << html;
  }
  lxtest::runWhileLooping({"xclip", "-i", "-selection", "clipboard", "-t", "text/rtf"},
                          "{\\rtf1\\ansi plain {\\i slanted} text}", false);
  pump();
  c->setMarkup("");
  keys({"ctrl+v"});
  EXPECT_EQ(c->markup(), "plain \\Islanted\\i text");
}

// RTF with footnotes from another program: a memo field's editor takes them
// after its own notes, numbered after them; a control that keeps no notes
// leaves each note out with its number.
TEST_F(RichEditKeys, PastedFootnotesGoToTheNotesOrAreLeftOut) {
  if (!lxtest::onPath("xclip")) GTEST_SKIP() << "xclip is not installed";
  lxtest::runWhileLooping({"xclip", "-i", "-selection", "clipboard", "-t", "text/rtf"},
                          "{\\rtf1\\ansi Word{\\footnote Its note.} and{\\*\\footnote Other note.}.\\par}", false);
  pump();
  auto field = make();
  field->setShowsNotes(true);
  field->setMarkup("Head \x1E" "1\x1F\n\\N1\\n old note");
  field->setCaret(5);
  focus();
  keys({"ctrl+v"});
  EXPECT_EQ(field->markup(), "Head Word\x1E" "2\x1F and\x1E" "3\x1F.\x1E" "1\x1F\n"
                             "\\N1\\n old note\n\\N2\\n Its note.\n\\N3\\n Other note.");
  // A copy of the field's text carries its notes at their numbers; pasted
  // into a control that keeps no notes, each is left out with its number.
  field->setSelection(0, 17);
  keys({"ctrl+c"});
  rtf_out copied;
  copied.buffer = lxtest::runWhileLooping({"xclip", "-o", "-selection", "clipboard", "-t", "text/rtf"}).output;
  rtf_take_footnotes(copied);
  EXPECT_EQ(rtf_to_lxm(copied.buffer), "Head Word\x1E" "1\x1F and\x1E" "2\x1F.\x1E" "3\x1F") << copied.buffer;
  std::vector<std::string> notes;
  for (const std::string& note : copied.notes) notes.push_back(rtf_to_lxm("{\\urtf1 " + note));
  EXPECT_EQ(notes, (std::vector<std::string>{"Its note.", "Other note.", "old note"}));

  // A character field's editor shows notes but takes no new ones.
  auto plain = make();
  plain->setShowsNotes(true, false);
  plain->setMarkup("");
  focus();
  keys({"ctrl+v"});
  EXPECT_EQ(plain->markup(), "Head Word and.");
}

// Another program that offers plain text only (xclip with UTF8_STRING, as
// a terminal does): Ctrl+V reads it as UTF-8, the way a UTF-8 text file is
// read, Cyrillic as its font byte and a letter without one as the file
// reader writes it. The other way, Ctrl+C offers the text as shown, as
// UTF-8 plain text.
TEST_F(RichEditKeys, PlainTextOfAnotherProgramIsReadAsUtf8AndACopyOffersIt) {
  if (!lxtest::onPath("xclip")) GTEST_SKIP() << "xclip is not installed";
  const std::string plain = "plain utf8 ж ŋ ẽ text\nsecond line";
  make()->setMarkup(plain, true);
  const std::string asFile = control_->markup();
  auto c = make();
  focus();
  lxtest::runWhileLooping({"xclip", "-i", "-selection", "clipboard", "-t", "UTF8_STRING"}, plain, false);
  pump();
  keys({"ctrl+v"});
  EXPECT_EQ(c->markup(), asFile);
  EXPECT_EQ(c->markup().substr(0, 13), "plain utf8 \xA6 ");
  c->setMarkup("\\Bbold\\b \xA6 and \\X1link\\x");
  c->setSelection(0, -1);
  keys({"ctrl+c"});
  EXPECT_EQ(lxtest::runWhileLooping({"xclip", "-o", "-selection", "clipboard", "-t", "UTF8_STRING"}).output,
            "bold ж and link");
}

}  // namespace
}  // namespace lexmere::text::testing

namespace lexmere::text::testing {
namespace {

// A form's text field recalls the input history with Up and Down, skipping
// entries that name existing files, and Down past the newest entry brings
// back what was typed.
TEST_F(RichEditKeys, HistoryRecallSkipsFilesAndRestoresTheTypedText) {
  static const bool registered = [] {
    shell::register_file_functions();
    return true;
  }();
  (void)registered;
  const std::string file = write("existing.txt", "x");
  shell::history_free();
  shell::history_add("alpha");
  shell::history_add(file);
  shell::history_add("gamma");
  auto c = make(textgui::RE_AUTOHSCROLL);
  c->setProp("combo", 4);
  c->setMarkup("typed");
  focus();
  keys({"Up"});
  EXPECT_EQ(c->markup(), "gamma");
  keys({"Up"});
  EXPECT_EQ(c->markup(), "alpha");
  EXPECT_EQ(c->prop("combo"), 1);
  keys({"Down"});
  EXPECT_EQ(c->markup(), "gamma");
  keys({"Down"});
  EXPECT_EQ(c->markup(), "typed");
  EXPECT_EQ(c->prop("combo"), 4);
  shell::history_free();
}

}  // namespace
}  // namespace lexmere::text::testing
