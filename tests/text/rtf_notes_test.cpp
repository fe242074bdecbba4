// Footnotes lifted into the note list on loading, edited in the notes
// document and put back on saving.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "text/encoding_registry.h"
#include "text/lxm_plain.h"
#include "text/rtf_writer.h"
#include "text/text_document.h"
#include "text/rtf_notes.h"
#include "text/rtf_reader.h"
#include "text/rtf_scan.h"
#include "text_fixture.h"

namespace lexmere::text::testing {
namespace {

std::string read_fixture(const std::string& name) {
  std::ifstream in(fixture(("rtf/" + name).c_str()), std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

size_t count(std::string_view text, std::string_view part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// What a note shows, as marked-up text.
std::string note_text(const std::string& note) { return rtf_to_lxm("{\\urtf1 " + note); }
// ... and in UTF-8.
std::string note_utf8(const std::string& note) { return *rtf_read("lxm", "{\\urtf1 " + note, kReadUtf8Out); }

// An RTF document with its footnotes taken out as notes.
rtf_out notes_of(std::string rtf) {
  rtf_out doc;
  doc.buffer = std::move(rtf);
  rtf_footnotes_to_notes(doc);
  return doc;
}

class RtfNotesTest : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    encoding_load_fonts(24, 20, "", {});
    load_standard_fonts();
  }
};

TEST_F(RtfNotesTest, TwoFootnotesSurviveLoadAndSave) {
  rtf_out ctx = notes_of(read_fixture("footnotes.rtf"));
  ASSERT_EQ(ctx.notes.size(), 2u);
  // The document had no green: it is added to its colour table.
  EXPECT_NE(ctx.buffer.find("{\\colortbl ;\\red0\\green0\\blue0;\\red0\\green255\\blue0;}"), std::string::npos);
  EXPECT_EQ(ctx.green, 2);
  EXPECT_NE(ctx.buffer.find("{\\protect\\cf2\\super 1}"), std::string::npos);
  EXPECT_NE(ctx.buffer.find("{\\protect\\cf2\\super 2}"), std::string::npos);
  EXPECT_EQ(ctx.buffer.find("\\footnote"), std::string::npos);
  EXPECT_EQ(ctx.notes[0], "\\pard\\plain\\f0\\fs20 A note with caf\xC3\xA9.}");
  EXPECT_EQ(ctx.notes[1], "\\pard\\plain\\f1\\fs20 \xD0\x9F\xD1\x80\xD0\xB8\xD0\xBC\xD0\xB5\xD1\x80 \xD0\x96.}");
  const std::string text = rtf_to_lxm(ctx.buffer);
  EXPECT_NE(text.find("First claim\x1E" "1\x1F"), std::string::npos) << hex(text);
  EXPECT_NE(text.find("second one\x1E" "2\x1F"), std::string::npos) << hex(text);

  const std::string saved = rtf_notes_to_footnotes(ctx);
  EXPECT_EQ(count(saved, "{\\footnote"), 2u);
  EXPECT_NE(saved.find("\\margl1440\\margr1440\\margt1440\\margb1440\n\\viewkind4"), std::string::npos) << saved;
  EXPECT_NE(saved.find("A note with caf\\'e9."), std::string::npos);
  EXPECT_NE(saved.find("\\f1\\fs20 \\'cf\\'f0\\'e8\\'ec\\'e5\\'f0 \\'c6."), std::string::npos) << saved;

  rtf_out again = notes_of(saved);
  ASSERT_EQ(again.notes.size(), 2u);
  for (size_t i = 0; i < 2; ++i) EXPECT_EQ(note_text(again.notes[i]), note_text(ctx.notes[i]));
  EXPECT_EQ(rtf_to_lxm(again.buffer), text);
}

// A note saved into an ANSI document writes a character its font cannot
// hold as \u with as many fallbacks as the \uc in force asks for: read
// again, the note loses nothing after it.
TEST_F(RtfNotesTest, NotesKeepTheirTextUnderEveryFallbackCount) {
  // U+0436 (in UTF-8 "\xD0\xB6"), which the document's code page lacks.
  const struct {
    const char* note;
    std::string shown;
  } cases[] = {
      {"\\pard \\uc0\\u1078x", "\xD0\xB6x"},
      {"\\uc0\\u1078 5\\u1078  x", "\xD0\xB6" "5\xD0\xB6 x"},
      {"\\pard \\uc1\\u1078?x", "\xD0\xB6x"},
      {"\\pard \\uc2\\u1078??x", "\xD0\xB6x"},
      {"\\uc2{\\uc0 \\u1078}\\u1078??x", "\xD0\xB6\xD0\xB6x"},
      {"{\\uc2 a}\\u1078?x", "a\xD0\xB6x"},
  };
  for (const auto& [note, utf8] : cases) {
    rtf_out ctx = notes_of(std::string("{\\rtf1{\\fonttbl{\\f0\\fcharset0 Arial;}}a{\\footnote ") + note + "}b}");
    ASSERT_EQ(ctx.notes.size(), 1u) << note;
    const std::string shown = note_text(ctx.notes[0]);
    EXPECT_EQ(shown, note_text(utf8 + "}")) << note;
    for (int round = 1; round <= 2; ++round) {
      const std::string saved = rtf_notes_to_footnotes(ctx);
      rtf_out again = notes_of(saved);
      ASSERT_EQ(again.notes.size(), 1u) << note;
      EXPECT_EQ(note_text(again.notes[0]), shown) << note << " saved as " << saved;
      ctx = again;
    }
  }
}

// A footnote is read under the \uc in force where it starts, as the main
// text is, and saved under the count in force where its number stands.
TEST_F(RtfNotesTest, NotesTakeTheFallbackCountInForceAroundThem) {
  for (const char* body : {"\\uc3\\pard Main \\u1078???w{\\super\\chftn}{\\footnote \\pard \\u1079???x}.\\par",
                           "\\uc2{\\i{\\footnote \\u1079??x}}", "{\\uc3 a}{\\footnote \\u1079?x}",
                           "\\uc0 a{\\footnote \\u1079 x}"}) {
    rtf_out ctx = notes_of(std::string("{\\rtf1{\\fonttbl{\\f0 Arial;}}") + body + "}");
    ASSERT_EQ(ctx.notes.size(), 1u) << body;
    EXPECT_EQ(note_utf8(ctx.notes[0]), "\xD0\xB7x") << body;
    rtf_out again = notes_of(rtf_notes_to_footnotes(ctx));
    ASSERT_EQ(again.notes.size(), 1u) << body;
    EXPECT_EQ(note_utf8(again.notes[0]), "\xD0\xB7x") << again.buffer;
  }
}

// A note reads its bytes as the main text does: "\'xx" in its font's code
// page (a word processor's punctuation in code page 1252, a Cyrillic font's
// letters, a Chinese font's two-byte codes), a byte beyond ASCII unescaped
// as the character of its number.
TEST_F(RtfNotesTest, NotesReadBytesAsTheMainTextDoes) {
  const struct {
    const char* font;
    const char* escapes;
    const char* utf8;
  } cases[] = {
      {"{\\f0 Times New Roman;}", "\\'97\\'93q\\'94\\'85\\'80\\'e9",
       "\xE2\x80\x94\xE2\x80\x9Cq\xE2\x80\x9D\xE2\x80\xA6\xE2\x82\xAC\xC3\xA9"},
      {"{\\f0\\fcharset0 Lexmere Legacy;}", "\\'97\\'95\\'96", "\xE2\x80\x94\xE2\x80\xA2\xE2\x80\x93"},
      {"{\\f0\\fcharset204 Times New Roman Cyr;}", "\\'e6\\'97", "\xD0\xB6\xE2\x80\x94"},
      {"{\\f0\\fcharset134 Lexmere Song;}", "\\'d6\\'d0a", "\xE4\xB8\xAD" "a"},
      {"{\\f0 Times New Roman;}", "caf\xE9", "caf\xC3\xA9"},
  };
  for (const auto& c : cases) {
    const std::string head = std::string("{\\rtf1\\ansi\\ansicpg1252{\\fonttbl") + c.font + "}\\f0 ";
    EXPECT_EQ(*rtf_read("lxm", head + c.escapes + "}", kReadUtf8Out), c.utf8) << c.font;
    rtf_out ctx = notes_of(head + "Main{\\footnote \\pard N " + c.escapes + "}.\\par}");
    ASSERT_EQ(ctx.notes.size(), 1u) << c.font;
    EXPECT_EQ(note_utf8(ctx.notes[0]), std::string("N ") + c.utf8) << c.font;
  }
}

// A note's characters come back from every save whatever its font's
// character set: punctuation, letters of other scripts, characters beyond
// 16 bits. A \u number is a signed 16-bit one, as readers expect.
TEST_F(RtfNotesTest, NoteCharactersSurviveSavesInEveryFont) {
  const std::string note = "\\pard N \\u8212?\\u8220?q\\u8221?\\u8230?\\u8364?\\u8226? \\u8211? \\u233?\\u1078?\\u20013?"
                           "\\u44032?\\u-10179?\\u-8704?.";
  const std::string utf8 = "N \xE2\x80\x94\xE2\x80\x9Cq\xE2\x80\x9D\xE2\x80\xA6\xE2\x82\xAC\xE2\x80\xA2 \xE2\x80\x93 "
                           "\xC3\xA9\xD0\xB6\xE4\xB8\xAD\xEA\xB0\x80\xF0\x9F\x98\x80.";
  for (const char* head : {"{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}", "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset0 Lexmere Legacy;}}",
                           "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset204 Times New Roman Cyr;}}",
                           "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset134 Lexmere Song;}}",
                           "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset77 Geneva;}}", "{\\urtf1\\ansi{\\fonttbl{\\f0 Arial;}}"}) {
    rtf_out ctx = notes_of(std::string(head) + "Main{\\footnote " + note + "}.\\par}");
    ASSERT_EQ(ctx.notes.size(), 1u) << head;
    EXPECT_EQ(note_utf8(ctx.notes[0]), utf8) << head;
    for (int round = 1; round <= 2; ++round) {
      const std::string saved = rtf_notes_to_footnotes(ctx);
      for (size_t at = saved.find("\\u"); at != std::string::npos; at = saved.find("\\u", at + 1)) {
        const rtf_control u = rtf_read_control(saved, at);
        if (u.word == "u") {
          EXPECT_TRUE(u.param >= -32768 && u.param <= 32767) << saved.substr(at, 12);
        }
      }
      rtf_out again = notes_of(saved);
      ASSERT_EQ(again.notes.size(), 1u) << head;
      EXPECT_EQ(note_utf8(again.notes[0]), utf8) << head << " saved as " << saved;
      ctx = again;
    }
  }
}

TEST_F(RtfNotesTest, NotesDocumentIsParsedBack) {
  rtf_out ctx = notes_of(read_fixture("footnotes.rtf"));
  const std::vector<std::string> before = ctx.notes;
  const std::string doc = rtf_notes_document(ctx);
  EXPECT_TRUE(doc.starts_with("{\\urtf1\\ansi{\\fonttbl")) << doc;
  EXPECT_NE(doc.find("{\\b\\protect **NOTES**}\\par\\par\n\\qj{{\\super\\protect **1**} \\pard"), std::string::npos);
  EXPECT_TRUE(rtf_notes_parse(ctx, doc));
  EXPECT_EQ(ctx.notes, before);

  // Forms a rich-text control writes the notes document back in: the
  // rich-edit control's own, and one with the codes spelt out.
  const std::string control_form =
      "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset0 Lexmere Legacy;}}\\f0\\uc1\\fs24{}\\b1{}**NOTES**\\b0{}\\par\\pard\\qj\\fi0\n"
      "\\par\\pard\\qj\\fi0\n\\super{}**1**\\nosupersub{} first note\\par\\pard\\qj\\fi0\nsecond line\\par\\pard\\qj\\fi0\n"
      "\\par\\pard\\qj\\fi0\n\\super{}**2**\\nosupersub{} second \\i1{}note\\i0{} \\\\par\\par\\pard\\qj\\fi0\n}";
  ASSERT_TRUE(rtf_notes_parse(ctx, control_form));
  ASSERT_EQ(ctx.notes.size(), 2u);
  EXPECT_EQ(ctx.notes[0], "first note\\par\\pard\\qj\\fi0\nsecond line}");
  EXPECT_EQ(ctx.notes[1], "second \\i1{}note\\i0{} \\\\par}");
  const std::string spelt_out =
      "{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil Lexmere Legacy;}}\n"
      "{\\cf1\\protect **NOTES**\\cf0\\protect0\\par\n\\par\n"
      "\\qj{\\super\\protect **1**\\nosupersub\\protect0  first note\\par\n\\par\n"
      "\\qj{\\super\\protect **2**\\nosupersub\\protect0  second \\'e9\\par\n}\n";
  ASSERT_TRUE(rtf_notes_parse(ctx, spelt_out));
  ASSERT_EQ(ctx.notes.size(), 2u);
  EXPECT_EQ(ctx.notes[0], "first note}");
  EXPECT_EQ(ctx.notes[1], "second \xC3\xA9}");

  // A text the notes editor cannot have made leaves the list as it was.
  for (const char* broken : {"{\\rtf1 no heading}",
                             "{\\rtf1 **NOTES**\\par\\super{}**1**\\nosupersub{} only one}",
                             "{\\rtf1 **NOTES**\\par\\super{}**2**\\nosupersub{} a\\par\\super{}**1**\\nosupersub{} b}",
                             "{\\rtf1 **NOTES**\\par **1** not superscript\\par **2** b}"}) {
    EXPECT_FALSE(rtf_notes_parse(ctx, broken)) << broken;
    EXPECT_EQ(ctx.notes.size(), 2u) << broken;
    EXPECT_EQ(ctx.notes[0], "first note}");
  }
  EXPECT_EQ(rtf_note_add(ctx), 3);
  EXPECT_EQ(ctx.notes[2], "}");
}

// A marked-up text with its notes after it, as a copy gives it to other
// programs: each note a footnote at its number and nowhere else, and as
// plain text each note on a line of its own after its number.
TEST_F(RtfNotesTest, CopiedTextCarriesItsNotesAsFootnotes) {
  const std::string noted = "\\Bwater\\b\x1e" "1\x1f here\r\n\\N1\\n One note.";
  const std::string rtf = lxm_to_rtf_with_footnotes(noted, false, kRtfEveryLineEndIsParagraph);
  EXPECT_EQ(count(rtf, "{\\footnote"), 1u) << rtf;
  EXPECT_EQ(count(rtf, "One note."), 1u) << rtf;
  EXPECT_EQ(rtf_document_to_lxm(rtf), "\\Bwater\\b\x1e" "1\x1f here\n\\N1\\n One note.\n");
  EXPECT_EQ(lxm_to_plain_utf8(noted), "water1 here\n1 One note.");
  EXPECT_EQ(lxm_to_plain_utf8("a\x1e" "1\x1f\n\\N1\\n \\Bone\\b\n\\N2\\n two"), "a1\n1 one\n2 two");
  // Cells copied from a grid: a table, the notes after it.
  const std::string table = "\x14\\Bwater\\b\x1e" "1\x1f here \x14plain \r\n\x14" "a\x1e" "2\x1f \x14x \r\n"
                            "\\N1\\n One note.\r\n\\N2\\n Second.";
  const std::string table_rtf = lxm_to_rtf_with_footnotes(table, false, kRtfEveryLineEndIsParagraph);
  EXPECT_EQ(count(table_rtf, "{\\footnote"), 2u) << table_rtf;
  EXPECT_EQ(count(table_rtf, "\\row"), 2u) << table_rtf;
  EXPECT_EQ(lxm_to_plain_utf8(table), "water1 here\tplain\na2\tx\n1 One note.\n2 Second.");
  // Without notes the text is RTF as it is.
  EXPECT_EQ(lxm_to_rtf_with_footnotes("\\Bw\\b", false, 0), lxm_to_rtf("\\Bw\\b", kRtfHeader));
}

TEST_F(RtfNotesTest, CorruptReferencesAndDocumentsWithoutColours) {
  rtf_out ctx = notes_of("{\\rtf1{\\fonttbl{\\f0 Arial;}}x{\\footnote one}\\cell y}");
  EXPECT_EQ(ctx.buffer, "{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl ;\\red0\\green255\\blue0;}x{\\protect\\cf1\\super 1}  \\cell y}");
  ASSERT_EQ(ctx.notes.size(), 1u);
  ctx.buffer = "{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl ;\\red0\\green255\\blue0;}a{\\protect\\cf1\\super 1} b{\\protect\\cf1\\super 7}"
               "c{\\cf1\\super2}}";
  const std::string saved = rtf_notes_to_footnotes(ctx);
  EXPECT_NE(saved.find("a{\\protect\\chftn{\\footnote\\qj\\chftn one}}"), std::string::npos) << saved;
  EXPECT_NE(saved.find("b{\\protect\\chftn{\\footnote\\qj\\chftn Invalid footnote reference; text is corrupt\n}}"),
            std::string::npos);
  EXPECT_NE(saved.find("c{\\cf1\\super2}"), std::string::npos);
  EXPECT_TRUE(logged("WARNING: footnote reference 7"));
  // Margins go after the font table when the document has no \viewkind.
  EXPECT_NE(saved.find("{\\fonttbl{\\f0 Arial;}}\\margl1440\\margr1440\\margt1440\\margb1440\n"), std::string::npos);
}

}  // namespace
}  // namespace lexmere::text::testing
