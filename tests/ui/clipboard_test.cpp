// The rich clipboard formats under their own names and the desktop's.
#include "gui_fixture.h"
#include "ui/clipboard.h"

class ClipboardTest : public lxtest::GuiTest {};

namespace {
std::string contents(const char* target) {
  GtkSelectionData* d =
      gtk_clipboard_wait_for_contents(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), gdk_atom_intern(target, FALSE));
  if (!d) return "<none>";
  std::string s(reinterpret_cast<const char*>(gtk_selection_data_get_data(d)), size_t(gtk_selection_data_get_length(d)));
  gtk_selection_data_free(d);
  return s;
}
}  // namespace

TEST_F(ClipboardTest, RtfAndHtmlOfferedUnderBothNames) {
  ui::setRtfToHtml([](std::string_view rtf) { return "<p>" + std::string(rtf.size(), 'x') + "</p>"; });
  std::string rtf = "{\\rtf1{\\fonttbl{\\f0\\fnil Arial;}}hi}";
  ui::clipboardPutHtml(rtf);
  EXPECT_EQ(contents("Rich Text Format"), rtf);
  EXPECT_EQ(contents("text/rtf"), rtf);
  std::string html = "<p>" + std::string(rtf.size(), 'x') + "</p>";
  EXPECT_EQ(contents("text/html"), html);
  EXPECT_EQ(contents("HTML Format"), ui::htmlClipboardBlock(html));
  // Read back: the RTF, with the nil font given character set 0.
  auto got = ui::clipboardGetRichText();
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, "{\\rtf1{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}hi}");
  ui::setRtfToHtml(nullptr);
  ui::clipboardPutHtml("{\\rtf1 plain}");
  EXPECT_EQ(contents("text/html"), "<none>");
}

// HTML alone on the clipboard: "HTML Format" (the program's own layout)
// from its first tag by its own reader, the text/html of other programs
// (UTF-8, or UTF-16 with a byte-order mark) by theirs.
TEST_F(ClipboardTest, HtmlOnlyIsReadByTheReaderOfItsTarget) {
  ui::setHtmlToMarkup([](std::string_view html) { return "own:" + std::string(html); });
  ui::setDesktopHtmlToMarkup([](std::string_view html) { return "desktop:" + std::string(html); });
  struct Case {
    const char* target;
    std::string offered, read;
  };
  const Case cases[] = {
      {"HTML Format", "Version:0.9\r\n<b>x</b>", "own:<b>x</b>"},
      {"text/html", "<meta charset='utf-8'><b>\xD0\x96</b>", "desktop:<meta charset='utf-8'><b>\xD0\x96</b>"},
      {"text/html", std::string("\xFF\xFE<\0b\0>\0\x16\x04", 10), "desktop:<b>\xD0\x96"},
  };
  for (const Case& c : cases) {
    static std::string offered;
    offered = c.offered;
    const GtkTargetEntry entry = {const_cast<gchar*>(c.target), 0, 0};
    gtk_clipboard_set_with_data(
        gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), &entry, 1,
        [](GtkClipboard*, GtkSelectionData* sel, guint, gpointer) {
          gtk_selection_data_set(sel, gtk_selection_data_get_target(sel), 8,
                                 reinterpret_cast<const guchar*>(offered.data()), int(offered.size()));
        },
        nullptr, nullptr);
    auto got = ui::clipboardGetRichText();
    ASSERT_TRUE(got) << c.target;
    EXPECT_EQ(*got, c.read) << c.target;
  }
  ui::setHtmlToMarkup(nullptr);
  ui::setDesktopHtmlToMarkup(nullptr);
}
