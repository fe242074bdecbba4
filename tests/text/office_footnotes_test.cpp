// Footnotes of documents that a real office suite wrote (OpenDocument,
// Word 2007 and Word 97), converted to RTF as the program converts them:
// every reading of the RTF keeps the note. Skipped where no suite is
// installed.
#include <gtest/gtest.h>
#include <glib.h>

#include "text/encoding_registry.h"
#include "text/office_convert.h"
#include "text/rtf_writer.h"
#include "text/text_document.h"
#include "text/text_writer.h"
#include "text_fixture.h"

namespace lexmere::text::testing {
namespace {

// The footnote body exactly as it stands in kDocument's note-body; every reading below searches
// for this string, so the two must stay identical.
constexpr std::string_view kNote = "Сноска: примечание с «кавычками».";

// Bold, Cyrillic, a table and one footnote.
constexpr std::string_view kDocument = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.text">
<office:automatic-styles><style:style style:name="B" style:family="text">
<style:text-properties fo:font-weight="bold"/></style:style></office:automatic-styles>
<office:body><office:text>
<text:p>Вода <text:span text:style-name="B">жирно</text:span> water.<text:note text:id="n1"
 text:note-class="footnote"><text:note-citation>1</text:note-citation><text:note-body>
<text:p>Сноска: примечание с «кавычками».</text:p></text:note-body></text:note> After.</text:p>
<table:table><table:table-column table:number-columns-repeated="2"/>
<table:table-row><table:table-cell><text:p>a</text:p></table:table-cell><table:table-cell><text:p>б</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell><text:p>c</text:p></table:table-cell><table:table-cell><text:p>д</text:p></table:table-cell></table:table-row>
</table:table>
</office:text></office:body></office:document>
)";

class OfficeFootnotesTest : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    encoding_load_fonts(24, 20, "", {});
    load_standard_fonts();
  }
  // The document saved by the suite in another format; "" when it failed.
  std::string saved_as(const std::string& source, const std::string& format) {
    // Gives the suite a profile folder inside the test's temporary folder, so each run starts from
    // a profile of its own and not from the user's.
    const std::string profile = "-env:UserInstallation=file://" + temp("profile");
    const std::string folder = temp("made");
    const gchar* argv[] = {"soffice", profile.c_str(), "--headless", "--convert-to", format.c_str(), "--outdir",
                           folder.c_str(), source.c_str(), nullptr};
    gint status = -1;
    // A spawn that fails or a suite that exits with a status other than 0 both count as a failed
    // save, and the caller gets "".
    if (!g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr,
                      GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
                      nullptr, nullptr, nullptr, nullptr, &status, nullptr) ||
        status != 0)
      return {};
    // The suite names its output after the source's base name with the new extension in the output
    // folder, so doc.fodt saved as "docx" is expected at made/doc.docx.
    const std::string made = temp("made/doc." + format);
    return g_file_test(made.c_str(), G_FILE_TEST_EXISTS) ? made : std::string();
  }
};

TEST_F(OfficeFootnotesTest, NotesOfEveryFormatSurviveEveryReading) {
  // The found path is freed at once; only whether it was null is used after.
  gchar* suite = g_find_program_in_path("soffice");
  g_free(suite);
  if (!suite) GTEST_SKIP() << "soffice (LibreOffice) is not installed";
  const std::string source = write("doc.fodt", kDocument);
  // Each format is first written by the suite from the flat XML source, then converted back to RTF
  // by the code under test, so each pass goes through a different import in the suite.
  for (const std::string format : {"odt", "docx", "doc"}) {
    const std::string document = saved_as(source, format);
    ASSERT_FALSE(document.empty()) << "LibreOffice did not save the document as " << format;
    const std::string target = temp("doc-" + format + ".rtf");
    std::string detail;
    ASSERT_EQ(office_convert_to_rtf(document, target, &detail), office_result::converted) << detail;
    const std::string rtf = read_file(target);

    // The text reading must keep the citation "1" right after "water.", framed by its control
    // bytes, must keep the note marker, and must keep the note body's text.
    const std::string text = rtf_document_to_lxm(rtf, kReadUtf8Out);
    EXPECT_NE(text.find("water.\x1E" "1\x1F"), std::string::npos) << format << ": " << text;
    EXPECT_NE(text.find("\\N1\\n "), std::string::npos) << format << ": " << text;
    EXPECT_NE(text.find(kNote), std::string::npos) << format << ": " << text;

    // The second reading loads the same RTF as a document, which must collect exactly one note
    // whose markup still holds the note text.
    rtf_out doc(false, true);
    text_document_load(rtf, kKindRtf, doc);
    ASSERT_EQ(doc.notes.size(), 1u) << format;
    EXPECT_NE(text_note_markup(doc, 0, kReadUtf8Out).find(kNote), std::string::npos) << format;
  }
}

}  // namespace
}  // namespace lexmere::text::testing
