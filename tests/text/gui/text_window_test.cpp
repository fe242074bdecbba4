// The text view of a frame: a file opened into the editor, edited, saved
// with a backup, autosaved, and the unsaved state that Exit asks about.
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "text_window_fixture.h"
#include "gui_fixture.h"
#include "key_events.h"
#include "run_while_looping.h"
#include "dbwin/find_state.h"
#include "shell/gui/config_reactions.h"
#include "shell/gui/frame.h"
#include "shell/gui/frame_commands.h"
#include "text/gui/text_window.h"
#include "runtime/core/host.h"
#include "runtime/core/registry.h"
#include "ui/dialog_run.h"
#include "text/office_convert.h"
#include "text/rtf_notes.h"
#include "text/rtf_reader.h"
#include "text/string_functions.h"
#include "text/text_functions.h"
#include "shell/gui/script_calls.h"

namespace lexmere::text::testing {
namespace {

constexpr const char* kTwoFootnotes =
    "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset0 Times;}}First{\\footnote one note.} and second{\\footnote two note.}.\\par}";

TEST_F(TextWindowTest, EditSaveBackupAndAutosave) {
  std::string path = write("notes.txt", "first line\r\nsecond line\r\n");
  auto* w = open(path, 0);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(frame_->textKind, kKindRaw);
  EXPECT_NE(frame_->title().find("notes.txt in "), std::string::npos) << frame_->title();
  EXPECT_EQ(w->control().chars(0, 10), "first line");
  EXPECT_FALSE(w->unsaved());

  w->control().setCaret(0);
  w->control().typeMarkup("new ");
  EXPECT_TRUE(w->unsaved());
  w->autosave();
  EXPECT_EQ(access(temp("#notes.txt#").c_str(), F_OK), 0);
  EXPECT_FALSE(w->control().modified());
  EXPECT_TRUE(w->unsaved());  // autosaved, not saved
  // A new autosave interval keeps it so.
  gui::guiConfigChanged(3);
  EXPECT_TRUE(w->unsaved());

  gui::frameCommand(*frame_, gui::ID_SAVE, 0, 0);
  EXPECT_EQ(read_file(path), "new first line\r\nsecond line\r\n");
  EXPECT_EQ(read_file(path + "~"), "first line\r\nsecond line\r\n");
  EXPECT_EQ(access(temp("#notes.txt#").c_str(), F_OK), -1);
  EXPECT_FALSE(w->unsaved());
  // A second save replaces the backup.
  w->control().setCaret(0);
  w->control().typeMarkup("x");
  gui::frameCommand(*frame_, gui::ID_SAVE, 0, 0);
  EXPECT_EQ(read_file(path + "~"), "new first line\r\nsecond line\r\n");
  EXPECT_TRUE(boxes_.empty());
}

// A text opened in a frame has the keyboard at once: keys pressed in the
// frame's window are typed into the text, not lost on the tool bar.
TEST_F(TextWindowTest, AnOpenedTextTakesTheKeysTypedInItsWindow) {
  std::string path = write("typed.txt", "line\r\n");
  auto* w = open(path, 0);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(frame_->widget())), GTK_WIDGET(w->control().view()));
  GdkKeymap* map = gdk_keymap_get_for_display(gdk_display_get_default());
  for (guint keyval : {guint(GDK_KEY_End), guint(GDK_KEY_x), guint(0x1000436) /* ж */, guint(GDK_KEY_BackSpace), guint(GDK_KEY_y)}) {
    GdkKeymapKey* keys = nullptr;
    gint n = 0;
    guint16 code = 0;
    if (gdk_keymap_get_entries_for_keyval(map, keyval, &keys, &n) && n > 0) code = guint16(keys[0].keycode);
    g_free(keys);
    lxtest::putKeyEvent(frame_->widget(), GDK_KEY_PRESS, keyval, code, 0);
    lxtest::putKeyEvent(frame_->widget(), GDK_KEY_RELEASE, keyval, code, 0);
    pump();
  }
  EXPECT_EQ(w->control().chars(0, -1).substr(0, 6), "linexy");
}

// A line typed into keeps the line ends of its file when saved: LF stays
// LF, CR LF stays CR LF.
TEST_F(TextWindowTest, AnEditedLineKeepsTheLineEndsOfItsFile) {
  struct Case {
    int kind;
    const char* before;
    const char* after;
  } cases[] = {{kKindRaw, "first line\nsecond line\n", "first linex\nsecond line\n"},
               {kKindUtf8, "first line\nsecond line\n", "first linex\nsecond line\n"},
               {kKindRaw, "first line\r\nsecond line\r\n", "first linex\r\nsecond line\r\n"}};
  for (const Case& c : cases) {
    std::string path = write("lines.txt", c.before);
    auto* w = open(path, c.kind);
    ASSERT_NE(w, nullptr);
    lxtest::pressKey(frame_->widget(), GDK_KEY_End);
    lxtest::typeKeys(frame_->widget(), "x");
    gui::frameCommand(*frame_, gui::ID_SAVE, 0, 0);
    EXPECT_EQ(read_file(path), c.after) << c.kind << " " << hex(c.before);
    frame_->destroy();
    pump();
  }
  EXPECT_TRUE(boxes_.empty());
}

// A text that starts with the byte-order mark is UTF-8 however it was
// opened (the dialog's RTF filter or a typed name, a formatted, raw or
// UTF-8 kind asked for, a drop): a letter typed and saved leaves it UTF-8
// with its mark, also after the RAW/FORMATTED switch, and Save as offers
// that kind.
TEST_F(TextWindowTest, AUtf8TextWithItsMarkStaysUtf8HoweverItWasOpened) {
  const std::string mark = "\xEF\xBB\xBF";
  const std::string line = "IPA \xCA\x83\xC9\x90 Greek \xE1\xBD\x95\xCE\xB4\xCF\x89\xCF\x81 \xD1\x91\xD0\xB6";
  const auto typedAtEnd = [&](const std::string& letters) { return mark + line + letters + "\r\n"; };
  for (int kind : {kKindDecide, kKindRtf, kKindMarkup, kKindRaw, kKindUtf8}) {
    const std::string path = write("ipa.txt", mark + line + "\r\n");
    auto* w = open(path, kind);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(frame_->textKind, kKindUtf8Bom) << kind;
    lxtest::pressKey(frame_->widget(), GDK_KEY_End);
    lxtest::typeKeys(frame_->widget(), "x");
    gui::frameCommand(*frame_, gui::ID_SAVE, 0, 0);
    EXPECT_EQ(read_file(path), typedAtEnd("x")) << kind;
    frame_->destroy();
    pump();
  }
  const std::string path = write("ipa.txt", mark + line + "\r\n");
  auto* w = open(temp("other.txt"), kKindRaw);  // keeps the frame of the drop empty
  ASSERT_NE(w, nullptr);
  gui::openDroppedFiles(*keep_, {path});
  pump();
  EXPECT_EQ(keep_->file, path);
  EXPECT_EQ(keep_->textKind, kKindUtf8Bom);
  frame_->destroy();
  frame_ = keep_;
  keep_.reset();
  w = static_cast<textgui::TextWindow*>(frame_->view.lock().get());
  lxtest::pressKey(frame_->widget(), GDK_KEY_End);
  gui::frameCommand(*frame_, 2413, 0, 0);
  EXPECT_EQ(frame_->textKind, kKindUtf8Bom);
  lxtest::typeKeys(frame_->widget(), "y");
  gui::frameCommand(*frame_, gui::ID_SAVE, 0, 0);
  EXPECT_EQ(read_file(path), typedAtEnd("y"));

  int offered = -1;
  fileAnswer_ = [&](GtkDialog* d) {
    GSList* filters = gtk_file_chooser_list_filters(GTK_FILE_CHOOSER(d));
    offered = g_slist_index(filters, gtk_file_chooser_get_filter(GTK_FILE_CHOOSER(d))) + 1;
    g_slist_free(filters);
    lxtest::typeFileName(d, temp("copy.txt"));
  };
  gui::frameCommand(*frame_, gui::ID_SAVE_AS, 0, 0);
  EXPECT_EQ(offered, kKindUtf8Bom);
  EXPECT_EQ(read_file(temp("copy.txt")), typedAtEnd("y"));
  EXPECT_TRUE(boxes_.empty());
}

// A UTF-8 text without the mark is UTF-8 when its kind is left to its
// content (the dialog's RTF filter or a typed name, a drop): a letter typed
// and saved leaves it UTF-8, where it was saved in the legacy code page.
TEST_F(TextWindowTest, AUtf8TextWithoutTheMarkLeftToItsContentStaysUtf8) {
  const std::string line = "\xD0\xBC\xD0\xB0\xD0\xBC\xD0\xB0 \xD0\xBC\xD1\x8B\xD0\xBB\xD0\xB0";
  for (int kind : {int(kKindDecide), int(kKindRtf), -1}) {  // -1: dropped
    const std::string path = write("ru.txt", line + "\n");
    if (kind < 0) {
      ASSERT_NE(open(temp("other.txt"), kKindRaw), nullptr);  // keeps the frame of the drop empty
      gui::openDroppedFiles(*keep_, {path});
      pump();
      frame_->destroy();
      frame_ = keep_;
      keep_.reset();
      ASSERT_EQ(frame_->file, path);
    } else {
      ASSERT_NE(open(path, kind), nullptr);
    }
    EXPECT_EQ(frame_->textKind, kKindUtf8) << kind;
    lxtest::pressKey(frame_->widget(), GDK_KEY_End);
    lxtest::typeKeys(frame_->widget(), "x");
    gui::frameCommand(*frame_, gui::ID_SAVE, 0, 0);
    EXPECT_EQ(read_file(path), line + "x\n") << kind;
    frame_->destroy();
    pump();
  }
  EXPECT_TRUE(boxes_.empty());
}

// A legacy text asked for as UTF-8 is read as the legacy text it is, and
// the user is told: its letters are shown and saved as they were, where
// every one of them became "?".
TEST_F(TextWindowTest, ALegacyTextAskedForAsUtf8IsReadAsLegacyText) {
  const std::string path = write("legacy.txt", "\xA6\xE3\xAA \xAC\xA5\xA4\r\n");
  auto* w = open(path, kKindUtf8);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(frame_->textKind, kKindRaw);
  EXPECT_EQ(w->control().chars(0, 7), "\xD0\xB6\xD1\x83\xD0\xBA \xD0\xBC\xD0\xB5\xD0\xB4");
  lxtest::pressKey(frame_->widget(), GDK_KEY_End);
  lxtest::typeKeys(frame_->widget(), "x");
  gui::frameCommand(*frame_, gui::ID_SAVE, 0, 0);
  EXPECT_EQ(hex(read_file(path)), hex("\xA6\xE3\xAA \xAC\xA5\xA4x\r\n"));
  EXPECT_EQ(boxes_, std::vector<std::string>{path + " is not a valid UTF-8 text: it is read, and will be saved, as a legacy text."});
}

// A UTF-16 text is refused with the reason, however it is asked for, and
// a save cannot put the empty editor over it, where the text stopped at
// its first NUL and a save wrote what was left of it.
TEST_F(TextWindowTest, AUtf16TextIsRefusedAndKeptAsItIs) {
  const std::string utf16 = unhex("FF FE 36 04 43 04 3A 04 20 00 61 00 62 00 0D 00 0A 00");
  for (int kind : {kKindDecide, kKindRaw, kKindUtf8}) {
    const std::string path = write("utf16.txt", utf16);
    ASSERT_NE(open(path, kind), nullptr);
    const std::string refused = "Cannot read " + path +
                                ": it is a UTF-16 text (it starts with the byte-order mark FF FE), which the editor "
                                "does not read; save it as UTF-8 text first";
    lxtest::typeKeys(frame_->widget(), "Z");
    answer_ = GTK_RESPONSE_CANCEL;  // Save as is asked: no name given
    gui::frameCommand(*frame_, gui::ID_SAVE, 0, 0);
    EXPECT_EQ(hex(read_file(path)), hex(utf16)) << kind;
    ASSERT_FALSE(boxes_.empty());
    EXPECT_EQ(boxes_[0], refused) << kind;
    boxes_.clear();
    frame_->destroy();
    pump();
  }
}

// Save as writes the kind of the name typed: text_walk.html is HTML with
// the RTF filter chosen, and text_walk.rtf beside it is not asked about.
// The autosave copy of the old name is removed.
TEST_F(TextWindowTest, SaveAsTakesTheKindOfTheTypedName) {
  std::string path = write("text_walk.txt", "a walk\n");
  std::string rtf = write("text_walk.rtf", "{\\rtf1 kept}");
  auto* w = open(path, kKindRaw);
  ASSERT_NE(w, nullptr);
  lxtest::typeKeys(frame_->widget(), "x");
  w->autosave();
  ASSERT_EQ(access(temp("#text_walk.txt#").c_str(), F_OK), 0);
  const std::string html = temp("text_walk.html");
  fileAnswer_ = [&](GtkDialog* d) { lxtest::typeFileName(d, html, 1); };
  gui::frameCommand(*frame_, gui::ID_SAVE_AS, 0, 0);
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(frame_->file, html);
  EXPECT_EQ(frame_->textKind, kKindHtml);
  EXPECT_NE(read_file(html).find("xa walk"), std::string::npos) << read_file(html);
  // HTML, not RTF.
  EXPECT_NE(read_file(html).find("<"), std::string::npos) << read_file(html);
  EXPECT_NE(read_file(html).rfind("{\\rtf", 0), 0u);
  EXPECT_EQ(read_file(rtf), "{\\rtf1 kept}");
  // The autosave copy under the old name went with the save.
  EXPECT_EQ(access(temp("#text_walk.txt#").c_str(), F_OK), -1);
  // A name without an extension takes the filter's.
  fileAnswer_ = [&](GtkDialog* d) { lxtest::typeFileName(d, temp("plain"), 2); };
  gui::frameCommand(*frame_, gui::ID_SAVE_AS, 0, 0);
  EXPECT_EQ(frame_->file, temp("plain.txt"));
  EXPECT_EQ(frame_->textKind, kKindMarkup);
  EXPECT_NE(read_file(temp("plain.txt")).find("xa walk"), std::string::npos);
}

// Save as offers a raw or UTF-8 text's name with its extension, which no
// filter of theirs gives back, so that Return on it saves the text under
// its name: the name was offered without ".txt" and Return wrote a new
// file without an extension. A formatted text's ".txt" comes back anyway.
TEST_F(TextWindowTest, SaveAsOffersTheNameWithItsExtension) {
  for (int kind : {kKindRaw, kKindUtf8, kKindMarkup}) {
    const std::string path = write("bom_as.txt", "words\n");
    ASSERT_NE(open(path, kind), nullptr);
    std::string offered;
    fileAnswer_ = [&](GtkDialog* d) {
      gchar* name = gtk_file_chooser_get_current_name(GTK_FILE_CHOOSER(d));
      offered = name ? name : "";
      g_free(name);
      for (int i = 0; i < 50; ++i) g_main_context_iteration(nullptr, FALSE);
      if (GtkWidget* entry = lxtest::nameEntryOf(GTK_WIDGET(d))) gtk_widget_grab_focus(entry);
      lxtest::pressKey(GTK_WIDGET(d), GDK_KEY_Return);
    };
    gui::frameCommand(*frame_, gui::ID_SAVE_AS, 0, 0);
    EXPECT_EQ(offered, kind == kKindMarkup ? "bom_as" : "bom_as.txt") << kind;
    EXPECT_EQ(frame_->file, path) << kind;
    EXPECT_EQ(boxes_, std::vector<std::string>{"File " + path + " exists. Overwrite it?"}) << kind;
    EXPECT_FALSE(g_file_test(temp("bom_as").c_str(), G_FILE_TEST_EXISTS)) << kind;
    boxes_.clear();
    frame_->destroy();
    pump();
  }
}

TEST_F(TextWindowTest, AFailedSaveKeepsTheChangeAndTheFiles) {
  std::string path = write("doc.rtf", "{\\rtf1\\ansi plain words}");
  auto* w = open(path, 0);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(frame_->textKind, kKindRtf);
  w->control().setCaret(0);
  w->control().typeMarkup("x");
  auto saved = text_file_write;
  text_file_write = [](int, const void*, unsigned long) -> long {
    errno = EIO;
    return -1;
  };
  bool ok = w->save(true);
  text_file_write = saved;
  EXPECT_FALSE(ok);
  EXPECT_TRUE(w->unsaved());
  EXPECT_EQ(read_file(path), "{\\rtf1\\ansi plain words}");
  EXPECT_EQ(access((path + "~").c_str(), F_OK), -1);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_NE(boxes_[0].find("doc.rtf: Error creating RTF file"), std::string::npos) << boxes_[0];
}

TEST_F(TextWindowTest, ExitAfterAnAutosaveAsksAndNoDropsTheCopy) {
  std::string path = write("a.txt", "text\r\n");
  auto* w = open(path, 3);
  ASSERT_NE(w, nullptr);
  w->control().setCaret(0);
  w->control().typeMarkup("more ");
  w->autosave();
  std::string copy = temp("#a.txt#");
  ASSERT_EQ(access(copy.c_str(), F_OK), 0);
  answer_ = xb::ID_NO;
  gui::frameCommand(*frame_, gui::ID_EXIT, 0, 0);
  pump();
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0], "Your file is not saved. Save it now?");
  EXPECT_TRUE(frame_->destroyed());
  EXPECT_EQ(access(copy.c_str(), F_OK), -1);
  EXPECT_EQ(read_file(path), "text\r\n");
}

// Ctrl+N on the second footnote number opens its note without a new one;
// the note edited and saved in the notes editor comes back and is saved
// with the document.
TEST_F(TextWindowTest, AFootnoteEditedInTheNotesEditorIsSaved) {
  std::string path = write("notes.rtf", kTwoFootnotes);
  auto* w = open(path, 1);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->document().notes.size(), 2u);
  std::string shown = w->control().chars(0, -1);
  long second = long(g_utf8_strlen(shown.c_str(), long(shown.find("2."))));
  EXPECT_EQ(w->footnoteNumberAt(second), 2);
  auto* notes = openNotes(*w, second);
  ASSERT_NE(notes, nullptr);
  EXPECT_EQ(w->document().notes.size(), 2u);  // nothing inserted
  EXPECT_EQ(w->control().chars(0, -1), shown);
  EXPECT_TRUE(notes->isNotesEditor());
  std::string notesText = notes->control().chars(0, -1);
  EXPECT_NE(notesText.find("**NOTES**"), std::string::npos) << notesText;
  // The caret is on the second note's number.
  long caret = notes->control().selection().first;
  EXPECT_EQ(notes->control().chars(caret, caret + 5), "**2**");
  // The numbers of the notes are protected.
  notes->control().setSelection(caret, caret + 5);
  notes->control().typeMarkup("x");
  EXPECT_EQ(notes->control().chars(caret, caret + 5), "**2**");

  notes->control().setCaret(caret + 6);
  notes->control().typeMarkup("edited ");
  answers_ = {xb::ID_YES};
  gui::LxFrame* notesFrame = w->notesFrame();
  gui::frameCommand(*notesFrame, gui::ID_EXIT, 0, 0);
  pump();
  EXPECT_EQ(w->notesFrame(), nullptr);
  ASSERT_EQ(w->document().notes.size(), 2u);
  EXPECT_EQ(noteText(w->document().notes[0]), "one note.");
  EXPECT_EQ(noteText(w->document().notes[1]), "edited two note.");
  EXPECT_TRUE(w->unsaved());

  gui::frameCommand(*frame_, gui::ID_SAVE, 0, 0);
  rtf_out again;
  again.buffer = read_file(path);
  rtf_footnotes_to_notes(again);
  ASSERT_EQ(again.notes.size(), 2u);
  EXPECT_EQ(noteText(again.notes[0]), "one note.");
  EXPECT_EQ(noteText(again.notes[1]), "edited two note.");
  EXPECT_EQ(boxes_, (std::vector<std::string>{"Your file is not saved. Save it now?"}));
}

// Ctrl+N elsewhere inserts the next number and opens its empty note; No in
// the notes editor keeps the list as it was (the empty note) and the text
// gets its note once typed and saved. Closing the text closes the notes
// editor first, so the notes typed there are never dropped.
TEST_F(TextWindowTest, ANewFootnoteAndClosingTheTextWithItsNotesOpen) {
  std::string path = write("new.rtf", kTwoFootnotes);
  auto* w = open(path, 1);
  ASSERT_NE(w, nullptr);
  auto* notes = openNotes(*w, 0);
  ASSERT_NE(notes, nullptr);
  ASSERT_EQ(w->document().notes.size(), 3u);
  EXPECT_EQ(w->footnoteNumberAt(0), 3);
  // One notes editor at a time.
  EXPECT_FALSE(w->footnotesEdit(true));

  long caret = notes->control().selection().first;
  EXPECT_EQ(notes->control().chars(caret, caret + 5), "**3**");
  notes->control().setCaret(caret + 6);
  notes->control().typeMarkup("a third");
  // Exit of the text: the notes editor asks first (Yes), then the text (Yes).
  answers_ = {xb::ID_YES, xb::ID_YES};
  gui::frameCommand(*frame_, gui::ID_EXIT, 0, 0);
  pump();
  EXPECT_EQ(boxes_.size(), 2u);
  EXPECT_TRUE(frame_->destroyed());
  rtf_out again;
  again.buffer = read_file(path);
  rtf_footnotes_to_notes(again);
  ASSERT_EQ(again.notes.size(), 3u);
  EXPECT_EQ(noteText(again.notes[0]), "a third");
  EXPECT_EQ(noteText(again.notes[1]), "one note.");
  EXPECT_EQ(rtf_to_lxm(again.buffer).substr(0, 3), "\x1E" "1" "\x1F");
}

// Another program on the clipboard (xclip). A copy of the text carries each
// footnote number's note as an RTF footnote; a paste of RTF with footnotes
// (both forms) adds its notes after the text's own, its numbers following
// them, and none of the notes' text runs into the body.
TEST_F(TextWindowTest, FootnotesGoThroughTheClipboardWithTheirNotes) {
  if (!lxtest::onPath("xclip")) GTEST_SKIP() << "xclip is not installed";
  std::string path = write("clip.rtf", kTwoFootnotes);
  auto* w = open(path, 1);
  ASSERT_NE(w, nullptr);
  GtkTextView* view = w->control().view();
  w->control().setSelection(0, -1);
  g_signal_emit_by_name(view, "copy-clipboard");
  rtf_out copied;
  copied.buffer = lxtest::runWhileLooping({"xclip", "-o", "-selection", "clipboard", "-t", "text/rtf"}).output;
  rtf_footnotes_to_notes(copied);
  ASSERT_EQ(copied.notes.size(), 2u) << copied.buffer;
  EXPECT_EQ(noteText(copied.notes[0]), "one note.");
  EXPECT_EQ(noteText(copied.notes[1]), "two note.");

  lxtest::runWhileLooping({"xclip", "-i", "-selection", "clipboard", "-t", "text/rtf"},
                          "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset0 Times;}}New{\\footnote Pasted one.} middle"
                          "{\\*\\footnote Pasted two \\u1105\\'3f.} end.\\par}",
                          false);
  pump();
  w->control().setCaret(w->control().length());
  g_signal_emit_by_name(view, "paste-clipboard");
  ASSERT_EQ(w->document().notes.size(), 4u);
  EXPECT_EQ(noteText(w->document().notes[2]), "Pasted one.");
  EXPECT_EQ(noteText(w->document().notes[3]), rtf_to_lxm("{\\rtf1\\ansi Pasted two \\u1105\\'3f.}"));
  const std::string shown = w->control().chars(0, -1);
  EXPECT_EQ(shown.find("Pasted"), std::string::npos) << shown;
  const size_t pasted = shown.find("New");
  ASSERT_NE(pasted, std::string::npos) << shown;
  const long at = long(g_utf8_strlen(shown.c_str(), long(pasted)));
  EXPECT_EQ(w->footnoteNumberAt(at + 3), 3) << shown;
  EXPECT_EQ(w->footnoteNumberAt(at + 11), 4) << shown;

  // Pasted again while the notes editor shows the first four: its edit and
  // the two new notes are all kept.
  auto* notes = openNotes(*w, 5);
  ASSERT_NE(notes, nullptr);
  ASSERT_EQ(w->document().notes.size(), 4u);
  w->control().setCaret(0);
  g_signal_emit_by_name(view, "paste-clipboard");
  ASSERT_EQ(w->document().notes.size(), 6u);
  long caret = notes->control().selection().first;
  notes->control().setCaret(caret + 6);
  notes->control().typeMarkup("edited ");
  answers_ = {xb::ID_YES};
  gui::frameCommand(*w->notesFrame(), gui::ID_EXIT, 0, 0);
  pump();
  EXPECT_EQ(w->notesFrame(), nullptr);

  gui::frameCommand(*frame_, gui::ID_SAVE, 0, 0);
  rtf_out again;
  again.buffer = read_file(path);
  rtf_footnotes_to_notes(again);
  ASSERT_EQ(again.notes.size(), 6u) << again.buffer;
  const std::vector<std::string> expected = {"Pasted one.", noteText(w->document().notes[3]), "edited one note.",
                                             "two note.", "Pasted one.", noteText(w->document().notes[3])};
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(noteText(again.notes[i]), expected[i]) << i;
}

// A notes text that can no longer be read as notes (here the whole text
// replaced) is refused: the notes editor stays open with what was typed,
// and the text keeps its notes.
TEST_F(TextWindowTest, UnreadableNotesKeepTheNotesEditorOpen) {
  std::string path = write("keep.rtf", kTwoFootnotes);
  auto* w = open(path, 1);
  ASSERT_NE(w, nullptr);
  auto* notes = openNotes(*w, 0);
  ASSERT_NE(notes, nullptr);
  notes->control().setMarkup("everything new");
  answers_ = {xb::ID_YES};
  gui::frameCommand(*w->notesFrame(), gui::ID_EXIT, 0, 0);
  pump();
  ASSERT_NE(w->notesFrame(), nullptr);
  EXPECT_EQ(notes->control().chars(0, -1), "everything new");
  ASSERT_EQ(boxes_.size(), 2u);
  EXPECT_NE(boxes_[1].find("text_child_done: can't read "), std::string::npos) << boxes_[1];
  EXPECT_EQ(w->document().notes.size(), 3u);
  // A second Exit without a new save leaves them as they were.
  gui::frameCommand(*w->notesFrame(), gui::ID_EXIT, 0, 0);
  pump();
  EXPECT_EQ(w->notesFrame(), nullptr);
  EXPECT_EQ(boxes_.size(), 2u);
  EXPECT_EQ(noteText(w->document().notes[0]), "one note.");
}

// Two editors keep their notes apart; renumbering follows the order of the
// references.
TEST_F(TextWindowTest, TwoEditorsNotesStayApartAndRenumbering) {
  std::string first = write("first.rtf", kTwoFootnotes);
  std::string second = write("second.rtf", "{\\rtf1\\ansi Other{\\footnote other note.}.\\par}");
  auto* a = open(first, 1);
  ASSERT_NE(a, nullptr);
  gui::FramePtr firstFrame = frame_;
  auto* b = open(second, 1);
  ASSERT_NE(b, nullptr);
  auto* notesA = [&] { std::swap(frame_, firstFrame); auto* n = openNotes(*a, 0); std::swap(frame_, firstFrame); return n; }();
  ASSERT_NE(notesA, nullptr);
  auto* notesB = openNotes(*b, 0);
  ASSERT_NE(notesB, nullptr);
  EXPECT_NE(a->notesFrame()->file, b->notesFrame()->file);
  EXPECT_EQ(notesB->control().chars(0, -1).find("one note"), std::string::npos);
  answers_ = {xb::ID_NO, xb::ID_NO};
  gui::frameCommand(*a->notesFrame(), gui::ID_EXIT, 0, 0);
  gui::frameCommand(*b->notesFrame(), gui::ID_EXIT, 0, 0);
  pump();
  ASSERT_EQ(a->notesFrame(), nullptr);

  // "3 First 1 and second 2": renumbered "1 First 2 and second 3".
  a->renumberFootnotes();
  ASSERT_EQ(a->document().notes.size(), 3u);
  EXPECT_EQ(noteText(a->document().notes[0]), "");
  EXPECT_EQ(noteText(a->document().notes[1]), "one note.");
  EXPECT_EQ(a->footnoteNumberAt(0), 1);
  EXPECT_TRUE(a->unsaved());
  firstFrame->destroy();
}

// Text tools replace the selection with the function's answer; Format table
// takes whole tables only, and a tool that is missing changes nothing.
TEST_F(TextWindowTest, TextToolsOnTheSelection) {
  static const bool registered = [] {
    register_utility_functions();
    return true;
  }();
  (void)registered;
  std::string path = write("tools.txt", "one two three\r\nfour five six\r\nend\r\n");
  auto* w = open(path, 3);
  ASSERT_NE(w, nullptr);
  std::string shown = w->control().chars(0, -1);
  long rows = long(shown.find("end"));
  w->control().setSelection(0, rows);
  std::string selected = w->control().markup(0, "\r\n", true);
  gui::frameCommand(*frame_, 2322, 0, 0);
  std::string tabulated = tabulate(selected);
  ASSERT_NE(tabulated, selected);
  EXPECT_EQ(w->control().markup(0, "\r\n").substr(0, tabulated.size()), tabulated);
  EXPECT_TRUE(w->control().modified());

  std::string before = w->control().markup();
  w->control().setSelection(0, 2);  // ends inside the first row
  gui::frameCommand(*frame_, 2323, 0, 0);
  EXPECT_EQ(w->control().markup(), before);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0], "Only whole tables can be processed.");

  if (!gui::scriptFunctionExists("LXITALIC")) {
    gui::frameCommand(*frame_, 2320, 0, 0);
    EXPECT_EQ(w->control().markup(), before);
    ASSERT_EQ(boxes_.size(), 2u);
    EXPECT_EQ(boxes_[1], "Not available yet");
  }
}

// Continue forward and backward with the Find dialog's settings, Replace,
// and Replace All with a replacement that holds the search text.
TEST_F(TextWindowTest, SearchAndReplace) {
  std::string path = write("find.txt", "alpha beta alpha gamma alpha\r\n");
  auto* w = open(path, 3);
  ASSERT_NE(w, nullptr);
  dbwin::SearchState& s = dbwin::search_state();
  s = dbwin::SearchState{};
  s.text = "alpha";
  w->control().setCaret(0);
  gui::frameCommand(*frame_, 2287, 0, 0);
  EXPECT_EQ(w->control().selection(), std::make_pair(0L, 5L));
  gui::frameCommand(*frame_, 2287, 0, 0);  // from one after the hit's start
  EXPECT_EQ(w->control().selection(), std::make_pair(11L, 16L));
  gui::frameCommand(*frame_, 2288, 0, 0);  // backward: the nearest earlier hit
  EXPECT_EQ(w->control().selection(), std::make_pair(0L, 5L));
  w->control().setSelection(23, 28);
  gui::frameCommand(*frame_, 2287, 0, 0);
  EXPECT_EQ(boxes_, std::vector<std::string>{"End of search."});
  EXPECT_EQ(w->control().selection(), std::make_pair(23L, 28L));

  // Replace: the hit becomes the replacement and the next hit is selected.
  s.replacement = "omega";
  w->control().setSelection(0, 5);
  ui::send(w, ui::kMsgCommand, ui::commandParam(4122, 4108), 0);
  EXPECT_EQ(w->control().chars(0, -1), "omega beta alpha gamma alpha\n");
  EXPECT_EQ(w->control().selection(), std::make_pair(11L, 16L));
  // A selection that is no hit is left alone.
  w->control().setSelection(6, 10);
  ui::send(w, ui::kMsgCommand, ui::commandParam(4122, 4108), 0);
  EXPECT_EQ(w->control().chars(0, -1), "omega beta alpha gamma alpha\n");
  // Replace All goes on after each replacement, which holds the search text.
  s.replacement = "alpha alpha";
  w->control().setSelection(11, 16);
  ui::send(w, ui::kMsgCommand, ui::commandParam(4123, 4108), 0);
  EXPECT_EQ(w->control().chars(0, -1), "omega beta alpha alpha gamma alpha alpha\n");
  EXPECT_EQ(boxes_.size(), 2u);
  EXPECT_TRUE(w->unsaved());
}

// An OpenDocument file opens through the office suite as RTF, unchanged
// until edited; a save never writes over it (Save as is asked, here
// cancelled), and its autosave copy is named as the RTF it holds. Without
// the suite the editor says so and shows an empty text.
TEST_F(TextWindowTest, AnOpenDocumentFileIsConvertedAndNeverWrittenBack) {
  std::string odt = temp("letter.odt");
  std::string script =
      "import zipfile, sys\n"
      "z = zipfile.ZipFile(sys.argv[1], 'w')\n"
      "z.writestr(zipfile.ZipInfo('mimetype'), 'application/vnd.oasis.opendocument.text')\n"
      "z.writestr('META-INF/manifest.xml', '<?xml version=\"1.0\" encoding=\"UTF-8\"?><manifest:manifest "
      "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" manifest:version=\"1.2\">"
      "<manifest:file-entry manifest:full-path=\"/\" manifest:media-type=\"application/vnd.oasis.opendocument.text\"/>"
      "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/></manifest:manifest>')\n"
      "z.writestr('content.xml', '<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
      "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
      "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\"><office:body>"
      "<office:text><text:p>Hello from the office</text:p></office:text></office:body></office:document-content>')\n"
      "z.close()\n";
  if (!lxtest::onPath("python3")) GTEST_SKIP() << "python3 is not installed";
  ASSERT_TRUE(lxtest::runWhileLooping({"python3", "-c", script, odt}).exitedWell);
  const std::string before = read_file(odt);
  auto* w = open(odt, kKindOpenDocument);
  ASSERT_NE(w, nullptr);
  if (office_program().empty()) {
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0],
              "Could not open Open Document Format document. Check if you have LibreOffice / OpenOffice installed.");
    EXPECT_EQ(frame_->textKind, kKindMarkup);
  } else {
    EXPECT_EQ(frame_->textKind, kKindRtf);
    EXPECT_NE(w->control().chars(0, -1).find("Hello from the office"), std::string::npos);
    EXPECT_FALSE(w->unsaved());
  }
  EXPECT_EQ(w->autosavePath(), temp("#letter.odt.rtf#"));
  answer_ = GTK_RESPONSE_CANCEL;
  gui::frameCommand(*frame_, gui::ID_SAVE, 0, 0);
  EXPECT_EQ(read_file(odt), before);
  EXPECT_FALSE(g_file_test((odt + "~").c_str(), G_FILE_TEST_EXISTS));
}

// The information text of a table, saved, goes into the table's metadata.
TEST_F(TextWindowTest, AnInformationTextIsStoredWithItsTable) {
  static std::vector<std::string> written;
  static const bool registered = [] {
    static const xb::FuncDef defs[] = {{"INFWRITE", [](xb::Args& a) -> xb::Item {
                                          written = {std::string(a.strAt(0)), std::string(a.strAt(1)),
                                                     std::string(a.strAt(2))};
                                          return xb::Item::logical(true);
                                        }, xb::kSideEffect}};
    xb::Registry::global().add(defs);
    return true;
  }();
  (void)registered;
  written.clear();
  textgui::installTextEditor();
  keep_ = gui::frameNew(std::nullopt, false);
  frame_ = gui::frameNew(std::nullopt, false);
  keep_->file = temp("words.dbf");
  std::string path = write("words.txt", "About the words.\r\n");
  gui::LxFrame* info = gui::frameOpenFile(frame_.get(), path, gui::MODE_INFORMATION, 3, 0, "About the words.");
  ASSERT_NE(info, nullptr);
  info->owner = keep_->ref();
  auto v = info->view.lock();
  ASSERT_TRUE(v && v->className() == textgui::kTextClass);
  auto* w = static_cast<textgui::TextWindow*>(v.get());
  w->control().setCaret(0);
  w->control().typeMarkup("All ");
  gui::frameCommand(*info, gui::ID_SAVE, 0, 0);
  EXPECT_EQ(written, (std::vector<std::string>{temp("words.dbf"), "DBINFO", "All About the words.\r\n"}));
}

// Printing into a PDF: as many pages as the pagination counts, numbers from
// 5 with odd ones right and even ones left, and a range of pages only.
TEST_F(TextWindowTest, PrintingFollowsThePagination) {
  if (!lxtest::onPath("pdfinfo") || !lxtest::onPath("pdftotext")) GTEST_SKIP() << "poppler-utils is not installed";
  std::string text;
  for (int i = 1; i <= 150; ++i) text += "Line " + std::to_string(i) + " of the document.\r\n";
  std::string path = write("long.txt", text);
  auto* w = open(path, 3);
  ASSERT_NE(w, nullptr);
  long count = w->paginate();
  ASSERT_GE(count, 4);
  w->pages().first_number = 5;
  w->pages().odd_even = true;
  std::string pdf = temp("all.pdf");
  ASSERT_TRUE(w->print(pdf));
  EXPECT_EQ(w->pages().count, 0);
  auto pagesOf = [](const std::string& file) {
    std::string info = lxtest::runWhileLooping({"pdfinfo", file}).output;
    size_t at = info.find("Pages:");
    return at == std::string::npos ? -1L : std::stol(info.substr(at + 6));
  };
  EXPECT_EQ(pagesOf(pdf), count);

  // The number of each page: its word in the bounding-box listing.
  auto numberX = [](const std::string& bbox, const std::string& number, int page) -> double {
    size_t at = 0;
    for (int p = 0; p < page; ++p) at = bbox.find("<page ", at + 1);
    size_t end = bbox.find("</page>", at);
    std::string word = ">" + number + "</word>";
    size_t hit = bbox.rfind(word, end);
    if (hit == std::string::npos || hit < at) return -1;
    size_t x = bbox.rfind("xMin=\"", hit);
    return std::stod(bbox.substr(x + 6));
  };
  auto bbox = lxtest::runWhileLooping({"pdftotext", "-bbox", pdf, "-"}).output;
  double five = numberX(bbox, "5", 1), six = numberX(bbox, "6", 2);
  ASSERT_GT(five, 0) << bbox.substr(0, 2000);
  ASSERT_GT(six, 0);
  EXPECT_GT(five, 400);  // right on a page about 600 points wide
  EXPECT_LT(six, 100);   // left, at the left margin

  std::string part = temp("part.pdf");
  ASSERT_TRUE(w->print(part, 3, 4));
  EXPECT_EQ(pagesOf(part), 2);
  bbox = lxtest::runWhileLooping({"pdftotext", "-bbox", part, "-"}).output;
  EXPECT_GT(numberX(bbox, "5", 1), 400);
  EXPECT_LT(numberX(bbox, "6", 2), 100);
}

// Page setup: a top margin that is no number, negative or larger than the
// paper is refused with a box naming the field and the form stays open;
// nothing is stored (the next page setup shows the margin as it was). A
// margin that fits is stored.
TEST_F(TextWindowTest, PageSetupRefusesMarginsThatCannotBe) {
  auto* w = open(write("short.txt", "Some text.\r\n"), 3);
  ASSERT_NE(w, nullptr);
  constexpr int kTopField = 2 * 2 + 20;
  // Types into the top margin's field and presses OK; the boxes are
  // answered and kept, a form still open afterwards is cancelled. The
  // field's text as the form opened is kept in `before`.
  std::string before;
  bool stayedOpen = false;
  auto setUp = [&](const std::string& typed) {
    boxes_.clear();
    ui::setDialogObserver([&, typed](GtkDialog* d) {
      if (GTK_IS_MESSAGE_DIALOG(d)) {
        gchar* t = nullptr;
        g_object_get(d, "text", &t, nullptr);
        boxes_.push_back(t ? t : "");
        g_free(t);
        gtk_dialog_response(d, GTK_RESPONSE_OK);
        return;
      }
      GtkWidget* field = lxtest::findControl(GTK_WIDGET(d), kTopField);
      ASSERT_NE(field, nullptr);
      before = gtk_entry_get_text(GTK_ENTRY(field));
      gtk_entry_set_text(GTK_ENTRY(field), typed.c_str());
      stayedOpen = lxtest::pressOkCancellingARefusal(d);
    });
    w->pageSetup();
  };
  struct Case {
    const char* typed;
    const char* box;
  } cases[] = {
      {"abc", "Top margin (in): \"abc\" is not a number"},
      {"1.2.3", "Top margin (in): \"1.2.3\" is not a number"},
      {"-1", "Top margin (in): cannot be negative"},
      {"99999999999", "Top margin (in): cannot be larger than the paper ("},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    setUp(c.typed);
    EXPECT_EQ(before, "    1.00");
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].substr(0, std::string(c.box).size()), c.box);
  }
  setUp("2.5");
  EXPECT_EQ(before, "    1.00");
  EXPECT_FALSE(stayedOpen);
  EXPECT_EQ(boxes_, std::vector<std::string>{});
  setUp("3");
  EXPECT_EQ(before, "    2.50");
}

TEST_F(TextWindowTest, HorizontalScrollingGoesInStepsOfTenPixels) {
  auto* w = open(write("wide.txt", std::string(3000, 'w') + "\r\n"), 0);
  ASSERT_NE(w, nullptr);
  frame_->postCommand(2407);  // the horizontal scroll bar, as the context menu gives it
  GtkAdjustment* a = nullptr;
  for (int i = 0; i < 50; ++i) {
    pump();
    a = gtk_scrolled_window_get_hadjustment(GTK_SCROLLED_WINDOW(w->control().widget()));
    if (gtk_adjustment_get_upper(a) - gtk_adjustment_get_page_size(a) > 1000) break;
    g_usleep(10000);
  }
  ASSERT_GT(gtk_adjustment_get_upper(a) - gtk_adjustment_get_page_size(a), 1000.0) << "the line is not laid out";
  const std::pair<int, int> steps[][2] = {
      {{textgui::kScrollLineRight, 0}, {10, 0}},   {{textgui::kScrollPageRight, 0}, {110, 0}},
      {{textgui::kScrollLineLeft, 0}, {100, 0}},   {{textgui::kScrollThumbTrack, 42}, {420, 0}},
      {{textgui::kScrollThumbPosition, 7}, {420, 0}}, {{textgui::kScrollEnd, 0}, {420, 0}},
      {{textgui::kScrollRight, 0}, {1000, 0}},     {{textgui::kScrollPageRight, 0}, {1000, 0}},
      {{textgui::kScrollLeft, 0}, {0, 0}},         {{textgui::kScrollPageLeft, 0}, {0, 0}},
  };
  for (const auto& [request, want] : steps) {
    ui::send(frame_->view, textgui::kMsgHScroll, ui::WParam(request.first), ui::LParam(request.second));
    EXPECT_EQ(gtk_adjustment_get_value(a), want.first) << request.first;
  }
  EXPECT_EQ(gtk_adjustment_get_step_increment(a), 10.0);
}

}  // namespace
}  // namespace lexmere::text::testing
