// Text editor documents: the kind a file is read as, the bytes a save
// writes for each kind of name, and replacing a file with a backup.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <dirent.h>

#include <glib.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include "text/encoding_registry.h"
#include "text/rtf_reader.h"
#include "text/rtf_writer.h"
#include "text/text_document.h"
#include "text_fixture.h"

namespace lexmere::text::testing {
namespace {

size_t count(std::string_view text, std::string_view part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

std::vector<std::string> folderEntries(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A file opened in the editor and saved again under its name: the control
// gives the text back as the RTF of its marked-up text, the notes come
// from the document.
std::string open_and_save(std::string_view name, int kind, std::string_view file, rtf_out& doc) {
  doc = rtf_out(false, true);
  text_document_load(file, kind, doc);
  rtf_out control(false, false);
  const std::string shown = lxm_to_rtf(rtf_to_lxm(doc.buffer), control, kRtfHeader | kRtfEveryLineEndIsParagraph);
  return text_save_bytes(name, shown, doc, kind, false);
}

class TextDocumentTest : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    encoding_load_fonts(24, 20, "", {});
    load_standard_fonts();
  }
  void TearDown() override {
    text_file_write = saved_write_;
    TextTest::TearDown();
  }
  long (*saved_write_)(int, const void*, unsigned long) = text_file_write;
};

TEST_F(TextDocumentTest, KindOfALoadedFile) {
  struct Case {
    const char* path;
    const char* content;
    int kind, expected;
  } cases[] = {
      {"a.txt", "{\\rtf1 x}", kKindDecide, kKindRaw},     // only an .rtf name is RTF
      {"a.rtf", "plain words", kKindDecide, kKindRaw},    // an .rtf without the signature
      {"a.RTF", "{\\rtf1 x}", kKindDecide, kKindRtf},
      {"a.rtf", "{\\urtf1 x}", kKindDecide, kKindRtf},
      {"a.rtf", "plain", kKindRtf, kKindRaw},
      {"a.txt", "x", kKindMarkup, kKindMarkup},
  };
  for (const auto& c : cases) EXPECT_EQ(text_kind_for_load(c.path, c.content, c.kind), c.expected) << c.path << " " << c.kind;
  // A text left to its content is UTF-8 when it is valid UTF-8 beyond
  // ASCII; a legacy text is not. A kind the user chose stays, except UTF-8
  // for a text that is not: that one is read as raw text, and said so.
  struct ByContent {
    const char* content;
    int kind, expected;
    bool notUtf8;
  } byContent[] = {
      {"\xD0\xBC\xD0\xB0\xD0\xBC\xD0\xB0\n", kKindDecide, kKindUtf8, false},
      {"\xD0\xBC\xD0\xB0\xD0\xBC\xD0\xB0\n", kKindRtf, kKindUtf8, false},
      {"plain\n", kKindDecide, kKindRaw, false},
      {"\xAC\xA0\xAC\xA0\n", kKindDecide, kKindRaw, false},
      {"\xD0\xBC\xD0\xB0\n", kKindRaw, kKindRaw, false},
      {"\xD0\xBC\xD0\xB0\n", kKindMarkup, kKindMarkup, false},
      {"\xD0\xBC\xD0\xB0\n", kKindUtf8, kKindUtf8, false},
      {"\xA6\xE3\xAA \xAC\xA5\xA4\r\n", kKindUtf8, kKindRaw, true},
  };
  for (const auto& c : byContent) {
    bool notUtf8 = !c.notUtf8;
    EXPECT_EQ(text_kind_for_load("a.txt", c.content, c.kind, &notUtf8), c.expected) << hex(c.content) << " " << c.kind;
    EXPECT_EQ(notUtf8, c.notUtf8) << hex(c.content) << " " << c.kind;
  }
  // The byte-order mark makes UTF-8 whatever kind was asked for.
  for (int asked : {kKindDecide, kKindRtf, kKindMarkup, kKindRaw, kKindUtf8, kKindUtf8Bom}) {
    EXPECT_EQ(text_kind_for_load("a.txt", "\xEF\xBB\xBFx\r\n", asked), kKindUtf8Bom) << asked;
    EXPECT_EQ(text_kind_for_load("a.rtf", "\xEF\xBB\xBF{\\rtf1 x}", asked), kKindUtf8Bom) << asked;
  }
  // A name decides over the kind asked for.
  struct Named {
    const char* path;
    int asked, expected;
  } named[] = {
      {"a.RTF", kKindRaw, kKindRtf},       {"a.doc", kKindRaw, kKindWord},  {"a.DOCX", kKindDecide, kKindWord},
      {"a.odt", kKindMarkup, kKindOpenDocument}, {"a.txt", kKindUtf8, kKindUtf8}, {"docx", kKindRaw, kKindRaw},
  };
  for (const auto& n : named) EXPECT_EQ(text_kind_for_name(n.path, n.asked), n.expected) << n.path;
}

// A text the marked-up text cannot hold whole is refused with the reason,
// never cut at its first NUL or read with its bytes turned into "?".
TEST_F(TextDocumentTest, TextsThatCannotBeReadAreRefused) {
  struct Case {
    std::string content;
    const char* reason;  // a part of it; "" when the text is read
  } cases[] = {
      {unhex("FF FE 36 04 43 04 3A 04 20 00 61 00 62 00 0D 00 0A 00"),
       "UTF-16 text (it starts with the byte-order mark FF FE)"},
      {unhex("FE FF 04 36 04 43"), "UTF-16 text (it starts with the byte-order mark FE FF)"},
      {unhex("FF FE 36 04"), "UTF-16"},  // no NUL, still UTF-16
      {std::string("ab\0cd", 5), "NUL byte (at byte 2)"},
      {"\xEF\xBB\xBF\xD0\xB6\xAC\n", "byte-order mark but is not valid UTF-8"},
      {"\xEF\xBB\xBF\xD0\xB6\n", ""},
      {"\xAC\xA0\xAC\xA0\xFF\xFE\n", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    const std::string why = text_refusal(c.content);
    if (*c.reason == 0)
      EXPECT_EQ(why, "") << hex(c.content);
    else
      EXPECT_NE(why.find(c.reason), std::string::npos) << hex(c.content) << ": " << why;
  }
}

TEST_F(TextDocumentTest, SaveFlagsOfEachKind) {
  EXPECT_EQ(text_save_flags(kKindMarkup, false), 8u);
  EXPECT_EQ(text_save_flags(kKindRaw, false), 0u);
  EXPECT_EQ(text_save_flags(kKindUtf8, false), 64u);
  EXPECT_EQ(text_save_flags(kKindUtf8Bom, true), 196u);
  EXPECT_EQ(text_load_flags(kKindMarkup), 0u);
  EXPECT_EQ(text_load_flags(kKindRaw), 2u);
  EXPECT_EQ(text_load_flags(kKindUtf8), 6u);
  EXPECT_EQ(text_load_flags(kKindUtf8Bom), 2u);
}

TEST_F(TextDocumentTest, RawTextSavesWithCrLf) {
  rtf_out ctx(false, true);
  text_document_load("first line\nsecond line\n", kKindRaw, ctx);
  std::string saved = text_save_bytes("a.txt", ctx.buffer, ctx, kKindRaw, false);
  EXPECT_EQ(saved, "first line\r\nsecond line\r\n") << hex(saved);
}

TEST_F(TextDocumentTest, ByteOrderMarkIsKeptOnSave) {
  std::string content = "\xEF\xBB\xBF" "caf\xC3\xA9\n";
  int kind = text_kind_for_load("u.txt", content, kKindUtf8);
  rtf_out ctx(false, true);
  text_document_load(content, kind, ctx);
  std::string saved = text_save_bytes("u.txt", ctx.buffer, ctx, kind, false);
  EXPECT_EQ(saved, "\xEF\xBB\xBF" "caf\xC3\xA9\r\n") << hex(saved);
}

TEST_F(TextDocumentTest, NotesOfATextAreAppendedAndReadBack) {
  // Marked-up text with two notes: they leave the text and come back
  // after it, one line each.
  rtf_out ctx(false, true);
  text_document_load("Alpha\x1E" "1\x1F beta\x1E" "2\x1F.\n\\N1\\n first note\n\\N2\\n second note\n", kKindMarkup, ctx);
  ASSERT_EQ(ctx.notes.size(), 2u);
  std::string saved = text_save_bytes("n.txt", ctx.buffer, ctx, kKindMarkup, false);
  EXPECT_NE(saved.find("\r\n\\N1\\n first note\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("\r\n\\N2\\n second note\r\n"), std::string::npos) << saved;
  rtf_out again(false, true);
  text_document_load(saved, kKindMarkup, again);
  EXPECT_EQ(again.notes.size(), 2u);
}

// A text that the editor saved comes back as it was, however often it is
// opened and saved: the line end before the notes is no text, and a
// backslash stays "\\" in UTF-8 text too.
TEST_F(TextDocumentTest, ATextWithNotesKeepsItsBytesThroughSaves) {
  struct Case {
    int kind;
    std::string file;
  } cases[] = {
      {kKindMarkup, "Alpha\x1E" "1\x1F beta.\r\n\\N1\\n \\Bfirst\\b note\r\n"},
      {kKindMarkup, "Alpha\x1E" "1\x1F\x1E" "2\x1F.\r\n\r\n\\N1\\n one\r\n\r\n\\N2\\n two\r\n"},
      {kKindUtf8, "\xD0\xB6\x1E" "1\x1F.\r\n\\N1\\n \xD0\xB6 note\r\n"},
      // A backslash of a UTF-8 text is written as it is read, "\\".
      {kKindUtf8, "\xD0\xB6 \\\\ \\\\B \\Bbold\\b\r\n"},
  };
  for (const Case& c : cases) {
    std::string file = c.file;
    for (int round = 1; round <= 3; ++round) {
      rtf_out doc;
      file = open_and_save("n.txt", c.kind, file, doc);
      EXPECT_EQ(file, c.file) << "round " << round << ": " << hex(file);
    }
  }
}

// The notes of an RTF document, whatever wrote it, are saved the same way
// every time after the first save, and read back the same.
TEST_F(TextDocumentTest, FootnotesKeepTheirBytesThroughSaves) {
  const std::string editors = [] {
    rtf_out doc;
    return open_and_save("d.rtf", kKindMarkup, "Alpha\x1E" "1\x1F.\r\n\\N1\\n \\Bfirst\\b note\r\n", doc);
  }();
  const std::string word_processors =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}}"
      "{\\colortbl ;\\red0\\green0\\blue0;}\\viewkind4\\uc1\\pard\\f0\\fs24 First"
      "{\\super\\chftn{\\footnote\\pard\\plain\\f0\\fs20{\\super\\chftn} A note with caf\\'e9.}} end.\\par}";
  const std::string under_uc0 = "{\\rtf1{\\fonttbl{\\f0\\fcharset0 Arial;}}a{\\footnote \\pard \\uc0\\u1078 x}b}";
  const std::string under_uc2 = "{\\rtf1{\\fonttbl{\\f0\\fcharset0 Arial;}}a{\\footnote \\pard \\uc2\\u1078??x}b}";
  for (const std::string& original : {editors, word_processors, under_uc0, under_uc2}) {
    rtf_out doc;
    const std::string first = open_and_save("d.rtf", kKindRtf, original, doc);
    ASSERT_EQ(doc.notes.size(), 1u) << original;
    const std::string note = text_note_markup(doc, 0, 0);
    std::string saved = first;
    std::string notes_before;
    for (int round = 2; round <= 4; ++round) {
      saved = open_and_save("d.rtf", kKindRtf, saved, doc);
      EXPECT_EQ(saved, first) << "round " << round;
      EXPECT_EQ(text_note_markup(doc, 0, 0), note) << "round " << round;
      if (round > 2) EXPECT_EQ(doc.notes[0], notes_before) << "round " << round;
      notes_before = doc.notes[0];
    }
  }
}

// A word processor's footnote reads as its main text does, when opened and
// after every save: punctuation as code page 1252 escapes, a \u under the
// \uc count set outside the note.
TEST_F(TextDocumentTest, FootnotesOfWordProcessorsKeepTheirCharacters) {
  const std::string original =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}}\\uc3\\pard\\f0 Main \\u1078???"
      "{\\super\\chftn}{\\footnote\\pard\\plain\\f0 N \\'97\\'93q\\'94\\'85\\'80 \\u1078???x}.\\par}";
  const std::string note = "N \xE2\x80\x94\xE2\x80\x9Cq\xE2\x80\x9D\xE2\x80\xA6\xE2\x82\xAC \xD0\xB6x";
  std::string saved = original;
  rtf_out doc;
  for (int round = 1; round <= 3; ++round) {
    saved = open_and_save("d.rtf", kKindRtf, saved, doc);
    ASSERT_EQ(doc.notes.size(), 1u) << "round " << round;
    EXPECT_EQ(text_note_markup(doc, 0, kReadUtf8Out), note) << "round " << round << ": " << saved;
  }
  EXPECT_NE(open_and_save("d.html", kKindRtf, saved, doc).find(note), std::string::npos);
}

TEST_F(TextDocumentTest, FootnotesOfAnRtfDocumentInEachSaveFormat) {
  std::string rtf = read_file(fixture("rtf/footnotes.rtf"));
  rtf_out ctx(false, true);
  text_document_load(rtf, kKindRtf, ctx);
  ASSERT_EQ(ctx.notes.size(), 2u);
  std::string asRtf = text_save_bytes("d.rtf", ctx.buffer, ctx, kKindRtf, false);
  EXPECT_EQ(count(asRtf, "{\\footnote"), 2u);
  std::string asText = text_save_bytes("d.txt", ctx.buffer, ctx, kKindRtf, false);
  EXPECT_NE(asText.find("\\N1\\n "), std::string::npos) << asText;
  EXPECT_NE(asText.find("\\N2\\n "), std::string::npos) << asText;
  EXPECT_NE(asText.find("A note with caf"), std::string::npos) << asText;
  std::string asHtml = text_save_bytes("d.HTML", ctx.buffer, ctx, kKindRtf, false);
  EXPECT_NE(asHtml.find("<HTML>"), std::string::npos) << asHtml;
  EXPECT_NE(asHtml.find("A note with caf\xC3\xA9."), std::string::npos) << asHtml;
}

// A footnote is kept however its group is written: as Word writes it, as a
// destination "{\*\footnote" (LibreOffice), with its number as \chftn or
// as text. RTF_TO_LXM's reading gives what the editor's load and text save
// give: the footnote number in the text and the note after it.
TEST_F(TextDocumentTest, EveryFormOfFootnoteIsKeptOnEveryReading) {
  const std::string head = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset204 Arial;}}\\uc1\\pard\\f0 water.";
  const std::string note = "\\u1057?\\u1085?\\u1086?\\u1089?\\u1082?\\u1072?: \\u171\\'ab\\u1082?\\u1072?\\u187\\'bb.";
  const std::string forms[] = {
      "{\\super\\chftn}{\\footnote\\pard\\plain{\\super\\chftn} " + note + "}",
      "{\\super\\chftn}{\\*\\footnote\\pard\\plain{\\super\\chftn} " + note + "}",
      // LibreOffice: the group inside the number's superscript.
      "{{\\super \\loch \\chftn{\\*\\footnote \\chftn\\pard\\plain \\s24\\fs20{\\loch\n" + note + "}\n}}}",
      "{\\*\n\\footnote " + note + "}",
      // A number typed in, not counted.
      "{\\super 1}{\\footnote\\pard\\plain{\\super 1} " + note + "}",
      "{\\super 1}{\\footnote 1 " + note + "}",
  };
  const std::string shown = "\xD0\xA1\xD0\xBD\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB0: \xC2\xAB\xD0\xBA\xD0\xB0\xC2\xBB.";
  for (const std::string& form : forms) {
    const std::string rtf = head + form + " After.\\par}";
    rtf_out doc(false, true);
    text_document_load(rtf, kKindRtf, doc);
    ASSERT_EQ(doc.notes.size(), 1u) << form;
    // The note is its text, without the mark; it keeps its own small type.
    std::string shown_note = text_note_markup(doc, 0, kReadUtf8Out);
    if (shown_note.starts_with("\\C")) shown_note.erase(0, 2);
    EXPECT_TRUE(shown_note.starts_with(shown)) << form << ": " << shown_note;

    const std::string text = rtf_document_to_lxm(rtf, kReadUtf8Out);
    EXPECT_NE(text.find("water.\x1E" "1\x1F After.\n\\N1\\n "), std::string::npos) << form << ": " << hex(text);
    EXPECT_NE(text.find(shown), std::string::npos) << form << ": " << text;
    EXPECT_EQ(text, text_save_bytes("d.txt", doc.buffer, doc, kKindUtf8, false, "\n")) << form;
  }
  // Without a footnote the reading is RTF_TO_LXM's as it always was, and
  // a footnote leaves the table before it as it was.
  const std::string table = "\\par\\trowd\\cellx2000\\cellx4000\\intbl a\\cell b\\cell\\row\\pard ";
  EXPECT_EQ(rtf_document_to_lxm(head + table + "\\par}"), rtf_to_lxm(head + table + "\\par}"));
  std::string cells = rtf_to_lxm(head + table + "\\par}");
  while (cells.ends_with('\n')) cells.pop_back();
  EXPECT_TRUE(rtf_document_to_lxm(head + table + forms[0] + "\\par}").starts_with(cells)) << cells;
}

// The program's own RTF, saved by the editor, reads back with its note
// where the editor's load has it, not run into the sentence.
TEST_F(TextDocumentTest, OwnRtfReadsBackWithItsNotes) {
  rtf_out doc;
  const std::string rtf =
      open_and_save("d.rtf", kKindMarkup, "of water.\x1E" "1\x1F The next.\r\n\\N1\\n The nasal of \\ILith\\i.\r\n", doc);
  const std::string text = rtf_document_to_lxm(rtf, 0, "\r\n");
  EXPECT_NE(text.find("water.\x1E" "1\x1F The next."), std::string::npos) << hex(text);
  EXPECT_NE(text.find("\r\n\\N1\\n The nasal of \\ILith\\i.\r\n"), std::string::npos) << text;
  rtf_out loaded(false, true);
  text_document_load(rtf, kKindRtf, loaded);
  EXPECT_EQ(text, text_save_bytes("d.txt", loaded.buffer, loaded, kKindMarkup, false));
}

// Save as .html: a link is an anchor (its hidden target the address, not
// text), other hidden text is left out, a note's number stays in the text
// and the note follows the text, headed by its number. Read by a real
// HTML parser.
TEST_F(TextDocumentTest, HtmlSaveWritesLinksAndNotes) {
  rtf_out doc;
  const std::string page = open_and_save(
      "d.html", kKindMarkup,
      "See \\X<wordlist>water\\x and \\X1Smith\\x.\x1E" "1\x1F Then \\Bbold\\b.\r\n\\N1\\n The \\Inote\\i.\r\n", doc);
  const std::string hidden = "{\\rtf1\\ansi a{\\v secret}b\\par}";
  EXPECT_EQ(*rtf_read("html", hidden, 0), "ab");
  const std::string path = write("d.html", page);
  const std::string script = LEXMERE_SOURCE_DIR "/tests/support/html_page_text.py";
  gchar* out = nullptr;
  gint status = -1;
  const gchar* argv[] = {"python3", script.c_str(), path.c_str(), nullptr};
  ASSERT_TRUE(g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &out,
                           nullptr, &status, nullptr));
  const std::string read = out ? out : "";
  g_free(out);
  EXPECT_EQ(read, "UTF-8\nSee water and Smith.^1 Then bold. | ^1 The note.\n<wordlist> 1\n") << page;
}

TEST_F(TextDocumentTest, ReplaceKeepsABackupAndTheMode) {
  std::string path = write("doc.txt", "one");
  chmod(path.c_str(), 0640);
  std::string error;
  bool backupFailed = true;
  ASSERT_TRUE(text_file_replace(path, "two", path + "~", &error, &backupFailed)) << error;
  EXPECT_FALSE(backupFailed);
  EXPECT_EQ(read_file(path), "two");
  EXPECT_EQ(read_file(path + "~"), "one");
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  ASSERT_TRUE(text_file_replace(path, "three", path + "~", &error));
  EXPECT_EQ(read_file(path), "three");
  EXPECT_EQ(read_file(path + "~"), "two");
  // A new file gets no backup.
  ASSERT_TRUE(text_file_replace(temp("new.txt"), "x", temp("new.txt~"), &error));
  EXPECT_EQ(read_file(temp("new.txt")), "x");
  EXPECT_EQ(access(temp("new.txt~").c_str(), F_OK), -1);
}

TEST_F(TextDocumentTest, AFailedWriteChangesNothing) {
  std::string path = write("doc.txt", "old text");
  write("doc.txt~", "older text");
  auto before = folderEntries(temp(""));
  text_file_write = [](int, const void*, unsigned long) -> long {
    errno = ENOSPC;
    return -1;
  };
  std::string error;
  EXPECT_FALSE(text_file_replace(path, "new text", path + "~", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(read_file(path), "old text");
  EXPECT_EQ(read_file(path + "~"), "older text");
  EXPECT_EQ(folderEntries(temp("")), before);  // no temporary file left
}

}  // namespace
}  // namespace lexmere::text::testing
