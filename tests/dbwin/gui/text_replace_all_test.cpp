// Replace All of the Find dialog in a text window, as the user reaches it:
// F3 in the text, the texts typed into the dialog, the button.
#include "database_frames_fixture.h"
#include "dbwin/find_state.h"
#include "dbwin/gui/find_dialog.h"
#include "key_events.h"
#include "shell/gui/frame_commands.h"
#include "text/gui/text_window.h"

namespace lexmere::dbwin::gui::test {
namespace {

using lexmere::gui::LxFrame;

class TextReplaceAll : public DatabaseFrames {
 protected:
  std::shared_ptr<FindDialog> findDialog(LxFrame& f) {
    return std::dynamic_pointer_cast<FindDialog>(f.findDialog.lock());
  }
};

// In a text window Replace All replaces every match without a Find before
// it, and says so when there is none. Keys as the user presses them: F3
// and the texts typed into the dialog; then the Replace All button.
TEST_F(TextReplaceAll, ReplaceAllInATextNeedsNoFindFirst) {
  textgui::installTextEditor();
  search_state() = SearchState{};
  std::string file = dir + "/fox.txt";
  ASSERT_TRUE(g_file_set_contents(file.c_str(), "The fox saw a fox.\r\n", -1, nullptr));
  LxFrame* f = lexmere::gui::frameOpenFile(nullptr, file, lexmere::gui::MODE_TEXT, 3, 0);
  ASSERT_NE(f, nullptr);
  pump();
  auto* text = dynamic_cast<textgui::TextWindow*>(f->view.lock().get());
  ASSERT_NE(text, nullptr);
  lexmere::gui::frames::setActive(f);
  auto press = [](GtkWidget* w, guint keyval, guint state = 0) {
    GdkKeymap* map = gdk_keymap_get_for_display(gdk_display_get_default());
    GdkKeymapKey* keys = nullptr;
    gint n = 0;
    guint16 code = 0;
    if (gdk_keymap_get_entries_for_keyval(map, keyval, &keys, &n) && n > 0) code = guint16(keys[0].keycode);
    g_free(keys);
    lxtest::putKeyEvent(w, GDK_KEY_PRESS, keyval, code, state);
    lxtest::putKeyEvent(w, GDK_KEY_RELEASE, keyval, code, state);
    pump();
  };
  auto type = [&](GtkWidget* w, const std::string& s) {
    for (char c : s) press(w, gdk_unicode_to_keyval(static_cast<unsigned char>(c)));
  };
  struct Case {
    std::string search, text, box;
  } cases[] = {{"fox", "The wolf saw a wolf.\n", "End of search."},
               {"lynx", "The wolf saw a wolf.\n", "Search text not found."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.search);
    press(f->widget(), GDK_KEY_F3);
    auto d = findDialog(*f);
    ASSERT_NE(d, nullptr);
    // The fields emptied (the dialog offers the last search text).
    d->searchField().setMarkup("");
    d->replaceField().setMarkup("");
    gtk_widget_grab_focus(GTK_WIDGET(d->searchField().view()));
    type(d->widget(), c.search);
    gtk_widget_grab_focus(GTK_WIDGET(d->replaceField().view()));
    type(d->widget(), "wolf");
    EXPECT_EQ(d->searchField().markup(), c.search);
    boxes.clear();
    answerDialogs({lxtest::pressButton(GTK_RESPONSE_OK)});
    gtk_button_clicked(GTK_BUTTON(d->control("replace_all")));
    pump();
    EXPECT_EQ(text->control().chars(0, -1), c.text);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].second, c.box);
    d->press(2);
    pump();
  }
}

}  // namespace
}  // namespace lexmere::dbwin::gui::test
