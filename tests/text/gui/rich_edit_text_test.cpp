// Marked-up text in and out of the rich-edit control: the corpus of every
// code in both display modes, ranges that open with the codes in force,
// formatting toggles, undo and redo, bad input.
#include <algorithm>

#include "markup_corpus.h"
#include "rich_edit_fixture.h"
#include "text/gui/rich_edit_impl.h"
#include "text/rtf_writer.h"
#include "text/text_writer.h"

namespace lexmere::text::testing {
namespace {

TEST_F(RichEditTest, CorpusComesBackInBothModesAndAfterSwitching) {
  for (bool textMode : {false, true}) {
    auto c = make(textgui::RE_MULTILINE, textMode);
    for (const char* text : kCorpus) {
      c->setMarkup(text);
      EXPECT_EQ(hex(c->markup()), hex(text)) << "text mode " << textMode << ": " << text;
      c->setModified(true);
      c->setTextMode(!textMode);
      c->setTextMode(textMode);
      EXPECT_EQ(hex(c->markup()), hex(text)) << "switched, text mode " << textMode << ": " << text;
      EXPECT_TRUE(c->modified());
    }
  }
}

// Marked-up text goes into the buffer straight, RTF through the RTF
// reader: the same text either way gives the same characters and formats,
// at the start and in the middle of a text.
TEST_F(RichEditTest, MarkupFillsTheBufferAsItsRtfDoes) {
  std::vector<std::string> texts(std::begin(kCorpus), std::end(kCorpus));
  for (const char* extra : {"x  \x14", "\\Bbold \x14" "a  \x14" "b\n", "\x12hang\ning\x13", "{U+D800}", "a}b{c"})
    texts.push_back(extra);
  for (bool textMode : {false, true}) {
    auto direct = make(textgui::RE_MULTILINE, textMode);
    auto throughRtf = textgui::RichEdit::create(textgui::RE_MULTILINE, 2, textMode);
    for (const std::string& text : texts) {
      direct->setMarkup(text);
      rtf_out ctx(textMode, true);
      throughRtf->setRtf(lxm_to_rtf(text, ctx, kRtfHeader | kRtfEveryLineEndIsParagraph | (textMode ? kRtfRaw : 0u)));
      EXPECT_EQ(hex(direct->chars(0, -1)), hex(throughRtf->chars(0, -1))) << hex(text);
      EXPECT_EQ(hex(direct->markup()), hex(throughRtf->markup())) << hex(text);
      direct->setCaret(1);
      direct->setMarkup(text, false, true);
      throughRtf->setCaret(1);
      throughRtf->setRtf(lxm_to_rtf(text, ctx, kRtfHeader | kRtfEveryLineEndIsParagraph | (textMode ? kRtfRaw : 0u)), true);
      EXPECT_EQ(hex(direct->markup()), hex(throughRtf->markup())) << "inserted: " << hex(text);
    }
    throughRtf->destroy();
  }
}

// A record print-out ends inside its last hanging paragraph (no \par):
// that paragraph is marked as the ones before it, so that saving the text
// (as marked-up text or HTML) keeps its tab.
TEST_F(RichEditTest, TheLastParagraphKeepsItsHangingIndent) {
  auto c = make(textgui::RE_MULTILINE, false);
  c->setRtf("{\\rtf1 head\\par\\pard\\li720\\fi-720 WORD\\tab a\\par\\pard\\li720\\fi-720 GLOSS\\tab b}");
  EXPECT_EQ(hex(c->markup()), hex("head\n\tWORD\ta\n\tGLOSS\tb"));
}

// Long texts go into the buffer piece by piece: runs, cells, links and
// notes that straddle the pieces, and a bold run longer than a piece, come
// back whole, and insert in the middle of a text as their RTF does.
TEST_F(RichEditTest, LongTextsComeBackWhole) {
  std::string text = "\\B";
  while (text.size() < 100000) text += "a long bold run ";
  text += "\\b\n";
  while (text.size() < 400000)
    for (const char* line : kCorpus) (text += line) += "\n";
  text += "the end";
  // Where two long texts part (npos when equal): a short failure message.
  auto parting = [](const std::string& a, const std::string& b) {
    const size_t n = std::mismatch(a.begin(), a.begin() + std::min(a.size(), b.size()), b.begin()).first - a.begin();
    return n == a.size() && n == b.size() ? std::string::npos : n;
  };
  for (bool textMode : {false, true}) {
    auto c = make(textgui::RE_MULTILINE, textMode);
    c->setMarkup(text);
    EXPECT_EQ(parting(c->markup(), text), std::string::npos) << "text mode " << textMode;

    auto throughRtf = textgui::RichEdit::create(textgui::RE_MULTILINE, 2, textMode);
    rtf_out ctx(textMode, true);
    const std::string rtf = lxm_to_rtf(text, ctx, kRtfHeader | kRtfEveryLineEndIsParagraph | (textMode ? kRtfRaw : 0u));
    for (auto* control : {c.get(), throughRtf.get()}) {
      control->setMarkup("before after");
      control->setCaret(7);
    }
    c->setMarkup(text, false, true);
    throughRtf->setRtf(rtf, true);
    EXPECT_EQ(parting(c->chars(0, -1), throughRtf->chars(0, -1)), std::string::npos) << "text mode " << textMode;
    EXPECT_EQ(parting(c->markup(), throughRtf->markup()), std::string::npos) << "text mode " << textMode;
    throughRtf->destroy();
  }
}

// A control that shows a field's notes: they stand after the main text,
// headed by their numbers; edits of the main text leave them as they were
// stored, byte for byte; an edited note is written anew.
TEST_F(RichEditTest, NotesShownAfterTheMainTextAreKeptAndEditable) {
  auto c = make(textgui::RE_MULTILINE, false);
  c->setShowsNotes(true);
  const std::string main = "Eng. \\Iwater\\i.\x1E" "1\x1F\n";
  const std::string notes = "\\N1 first\\n  The \\Inasal\\i infix.\r\n\r\n\\N2\\nsecond";
  c->setMarkup(main + notes);
  EXPECT_EQ(c->chars(0, -1), "Eng. water.1\n1  The nasal infix.\n2 second");
  EXPECT_EQ(hex(c->markup()), hex(main + notes));
  // The heads (number and blank) are protected, the notes' text is not.
  EXPECT_TRUE(c->impl().rangeProtected(13, 14));
  EXPECT_TRUE(c->impl().rangeProtected(14, 15));
  EXPECT_FALSE(c->impl().rangeProtected(15, 16));
  // The main text edited: the notes as stored.
  c->setCaret(0);
  c->typeChar('Z');
  EXPECT_EQ(hex(c->markup()), hex("Z" + main + notes));
  // A note edited: the notes written as the control reads them.
  c->setCaret(c->length());
  c->typeChar('Y');
  EXPECT_EQ(hex(c->markup(0, "\r\n")),
            hex("ZEng. \\Iwater\\i.\x1E" "1\x1F\r\n\\N1\\n  The \\Inasal\\i infix.\r\n\\N2\\n secondY"));
  // Undo all returns to the text with its notes.
  const std::string edited = c->markup();
  c->setModified(false);
  c->setCaret(0);
  c->typeChar('W');
  c->command(2300);
  EXPECT_EQ(hex(c->markup()), hex(edited));
  // Without notes the control reads as any other.
  c->setMarkup("plain\n");
  EXPECT_EQ(c->markup(), "plain\n");
}

TEST_F(RichEditTest, RangesOpenWithTheCodesInForce) {
  auto c = make();
  c->setMarkup("ab\\Bcd\\Ief\\i\\bgh \\X1link\\x \x1E" "12\x1F");
  const struct {
    long start, end;
    const char* expected;
  } cases[] = {
      {0, 2, "ab"},
      {3, 5, "\\Bd\\Ie\\i\\b"},
      {5, 6, "\\B\\If\\i\\b"},
      {6, 8, "gh"},
      {9, 14, "\\X1link\\x"},  // hidden target included
      {10, 12, "\\Xli\\x"},
      {15, 17, "\x1E" "12\x1F"},
  };
  for (const auto& t : cases) EXPECT_EQ(hex(c->rangeMarkup(t.start, t.end)), hex(t.expected)) << t.start << "-" << t.end;
  EXPECT_EQ(c->rangeMarkup(-5, 2), "ab");  // out of range: clamped
  EXPECT_EQ(c->rangeMarkup(16, 900), "\x1E" "2\x1F");
}

TEST_F(RichEditTest, TogglesSizesAndLinks) {
  auto c = make();
  c->setMarkup("one two \\X1link\\x");
  c->setSelection(4, 7);
  c->command(2307);  // bold
  EXPECT_EQ(c->markup(), "one \\Btwo\\b \\X1link\\x");
  c->setSelection(9, 12);  // inside the link
  c->command(2307);
  EXPECT_EQ(c->markup(), "one \\Btwo\\b \\X1link\\x");  // a link keeps its format
  c->setSelection(0, 3);
  c->command(2309);  // superscript, then subscript replaces it
  c->command(2312);
  EXPECT_EQ(c->markup(), "\\Lone\\l \\Btwo\\b \\X1link\\x");
  c->command(2312);
  c->command(2308);  // normal to small
  EXPECT_EQ(c->markup(), "\\Cone\\c \\Btwo\\b \\X1link\\x");
  c->command(2314);  // one point up from small: not the normal size, so the toggle gives normal
  c->command(2308);
  EXPECT_EQ(c->markup(), "one \\Btwo\\b \\X1link\\x");
  // An empty selection: what is typed next is italic.
  c->setCaret(3);
  c->command(2310);
  c->typeChar('x');
  EXPECT_EQ(c->markup(), "one\\Ix\\i \\Btwo\\b \\X1link\\x");
}

TEST_F(RichEditTest, UndoAndRedoStepsOfUserActions) {
  auto c = make();
  c->setMarkup("abc");
  EXPECT_FALSE(c->canUndo());  // a whole new text starts a new history
  c->setCaret(3);
  for (char32_t ch : U"de") c->typeChar(ch);
  c->setSelection(0, 2);
  c->command(2307);
  c->setSelection(1, 3);
  c->command(2305);
  EXPECT_EQ(c->markup(), "\\Ba\\bde");
  c->undo();
  EXPECT_EQ(c->markup(), "\\Bab\\bcde");
  c->undo();
  EXPECT_EQ(c->markup(), "abcde");
  c->undo();
  EXPECT_EQ(c->markup(), "abc");
  EXPECT_FALSE(c->undo());
  c->redo();
  c->redo();
  EXPECT_EQ(c->markup(), "\\Bab\\bcde");
  c->redo();
  EXPECT_EQ(c->markup(), "\\Ba\\bde");
  EXPECT_FALSE(c->redo());
}

TEST_F(RichEditTest, UndoAllReturnsToTheSavedText) {
  auto c = make();
  c->setMarkup("saved \\Btext\\b");
  c->setModified(false);
  c->setCaret(0);
  c->typeChar('x');
  c->command(2300);
  EXPECT_EQ(c->markup(), "saved \\Btext\\b");
}

// A character that a text buffer cannot hold (half of a surrogate pair,
// as an RTF \u word may give) shows as U+FFFD; the text around it, to the
// end of a long one, stays.
TEST_F(RichEditTest, AnUnholdableCharacterLeavesTheTextAroundIt) {
  auto c = make();
  std::string tail;
  while (tail.size() < 100000) tail += " and more text";
  for (const char* half : {"\\u55296?", "\\u-10240?", "\\u56320?"}) {
    c->setRtf(std::string("{\\rtf1 abc") + half + "def" + tail + "}");
    EXPECT_EQ(c->chars(0, 7), "abc\xEF\xBF\xBD" "def") << half;
    EXPECT_EQ(c->length(), static_cast<long>(7 + tail.size())) << half;
    EXPECT_EQ(c->markup().substr(0, 14), "abc{U+FFFD}def") << half;
  }
}

// The owner hears of a change when the view shows the changed text: a
// whole new text is made while the view is without its buffer, and an owner
// that counted the view's lines then walked a layout the text was not in.
TEST_F(RichEditTest, AChangeIsToldWhileTheViewShowsTheText) {
  auto c = make();
  c->setMarkup("stone");
  pump();
  c->notifyEvents(textgui::RE_ENM_CHANGE);
  int told = 0, withoutText = 0;
  c->onChange = [&](textgui::RichEdit& e) {
    ++told;
    if (gtk_text_view_get_buffer(e.view()) != e.buffer()) ++withoutText;
  };
  c->setMarkup("pebble\\Band\\b a second line");
  c->setRtf("{\\rtf1 gravel {\\b sand}}");
  EXPECT_GT(told, 0);
  EXPECT_EQ(withoutText, 0);
  c->onChange = nullptr;
}

// Hidden text of another program's RTF, a {\v ...} group outside a link,
// is hidden to the end of its group only: everything after the first such
// group of a document was once hidden too, while saving kept it.
TEST_F(RichEditTest, HiddenTextEndsWithItsGroup) {
  auto c = make();
  c->setRtf("{\\rtf1\\ansi visible {\\v secret} shown {\\b\\v bold secret} end}");
  const std::string chars = c->chars(0, -1);
  auto hidden = [&](std::string_view word) {
    const size_t at = chars.find(word);
    EXPECT_NE(at, std::string::npos) << word;
    GtkTextIter iter;
    gtk_text_buffer_get_iter_at_offset(c->buffer(), &iter, static_cast<int>(at));
    bool invisible = false;
    GSList* tags = gtk_text_iter_get_tags(&iter);
    for (GSList* t = tags; t; t = t->next) {
      gboolean on = FALSE, set = FALSE;
      g_object_get(t->data, "invisible", &on, "invisible-set", &set, nullptr);
      if (set) invisible = on;  // the later tag wins
    }
    g_slist_free(tags);
    return invisible;
  };
  EXPECT_FALSE(hidden("visible"));
  EXPECT_TRUE(hidden("secret"));
  EXPECT_FALSE(hidden("shown"));
  EXPECT_TRUE(hidden("bold secret"));
  EXPECT_FALSE(hidden("end"));
}

TEST_F(RichEditTest, BrokenInputGivesSomeText) {
  auto c = make();
  for (const char* rtf : {"{\\rtf1{\\fonttbl{\\f0 x;}}{{{{{{", "{\\rtf1\\u-3\\'zz\\bin9999 abc}", "}}}}{\\*\\x", "\\", "{\\urtf1 \xff\xfe}"}) {
    c->setRtf(rtf);
    EXPECT_GE(c->length(), 0);
    (void)c->markup();
  }
  for (const char* lxm : {"\\X", "\x1E" "1", "\\", "\x14", "\x01", "{U+D800}", "\x01\xff\xff\\X<"}) {
    c->setMarkup(lxm);
    (void)c->markup();
  }
  c->setMarkup("abc");
  c->setSelection(1, 99);  // clamped
  EXPECT_EQ(c->selection(), (std::pair<long, long>(1, 3)));
  c->setSelection(-7, 0);  // a negative position is the end of the text
  EXPECT_EQ(c->selection(), (std::pair<long, long>(0, 3)));
}

}  // namespace
}  // namespace lexmere::text::testing

namespace lexmere::text::testing {
namespace {

TEST_F(RichEditTest, CharacterInformationAndCaretLookups) {
  auto c = make();
  c->setMarkup("abcdefghijklmn");
  c->setCaret(0);
  EXPECT_EQ(c->charInfo(), "* Begin of text *");
  EXPECT_EQ(c->charBeforeCaret(), 0u);
  c->setSelection(0, 11);
  EXPECT_EQ(c->charInfo(), "* 11 character selected *");
  c->setSelection(0, 12);
  EXPECT_EQ(c->charInfo(), "* 12 characters selected *");
  c->setCaret(1);
  EXPECT_EQ(c->charInfo().substr(0, 16), "   97 U+0061 97s");
  EXPECT_EQ(c->charBeforeCaret(), U'a');
  EXPECT_TRUE(c->findAndPlaceCaret("ijk"));
  EXPECT_EQ(c->selection(), (std::pair<long, long>(8, 8)));
  EXPECT_FALSE(c->findAndPlaceCaret("xyz"));
  EXPECT_EQ(c->selection().first, 8);
}

}  // namespace
}  // namespace lexmere::text::testing
