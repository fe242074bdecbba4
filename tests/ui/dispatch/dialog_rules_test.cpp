// File dialog filters, the HTML clipboard block, colours and help files:
// the parts of the window layer that need no display.
#include <gtest/gtest.h>
#include <glib.h>
#include <glib/gstdio.h>

#include <cstring>
#include <fstream>

#include "ui/clipboard.h"
#include "ui/colors.h"
#include "ui/file_dialog.h"
#include "ui/help.h"

// A bare pattern such as "*.dbf" takes its description from describePattern, while "Label:pattern"
// keeps the label as written; either way the label reads "description (pattern)".
TEST(FileFilters, SpecificationToFilters) {
  auto f = ui::parseFilterSpec("*.dbf;*");
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(f[0].label(), "Database files (*.dbf)");
  EXPECT_EQ(f[1].label(), "All files (*)");
  f = ui::parseFilterSpec("Genealogical tree files:*.tree");
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].label(), "Genealogical tree files (*.tree)");
  // An empty specification still yields one filter, the catch-all "*", so the dialog never opens
  // without a filter.
  f = ui::parseFilterSpec("");
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].pattern, "*");
  // Bare patterns and labelled ones mix freely in one specification, and their order is kept:
  // index 2 is the third piece and index 5 the last.
  f = ui::parseFilterSpec("*.rtf;*.txt;Raw / All files:*;UTF-8 text files:*;Word documents:*.doc;Open Document files:*.odt");
  ASSERT_EQ(f.size(), 6u);
  EXPECT_EQ(f[2].label(), "Raw / All files (*)");
  EXPECT_EQ(f[5].label(), "Open Document files (*.odt)");
}

TEST(FileFilters, DescriptionsOfBarePatterns) {
  struct Case {
    const char* pattern;
    const char* description;
  } cases[] = {{"*", "All files"},
               {"*.db", "SQLite database files"},
               {"*.dbf", "Database files"},
               {"x*.dbf", "Database files"},
               {"*.lst", "Conversion tables"},
               {"*.ntx", "Index files"},
               {"*.rtf", "Rich Text Format files"},
               {"*.tbl", "CJK <=> Unicode conversion tables"},
               {"*.txt", "Formatted text files"},
               {"*.hrb", "*.hrb files"}};
  // Only the extension decides the description, so "x*.dbf" reads like "*.dbf"; an unlisted
  // extension falls back to "<pattern> files", as "*.hrb" shows.
  for (const auto& c : cases) EXPECT_EQ(ui::describePattern(c.pattern), c.description) << c.pattern;
}

TEST(FileFilters, ProposedNameLosesTheExtensionTheFilterAdds) {
  auto six = ui::parseFilterSpec(
      "*.rtf;*.txt;Raw / All files:*;UTF-8 text files:*;Word documents:*.doc;Open Document files:*.odt");
  // Index 0 means no filter is preselected, and the match ignores case: "NOTES.RTF" loses ".RTF"
  // to the "*.rtf" filter.
  EXPECT_EQ(ui::stripProposedExtension("notes.txt", six, 0), "notes");
  EXPECT_EQ(ui::stripProposedExtension("NOTES.RTF", six, 0), "NOTES");
  // With a preselected filter only that filter counts.
  EXPECT_EQ(ui::stripProposedExtension("notes.txt", six, 1), "notes.txt");
  // Filter 3 is "Raw / All files:*".
  EXPECT_EQ(ui::stripProposedExtension("notes.txt", six, 3), "notes");  // "*" counts as ".txt"
  auto dbf = ui::parseFilterSpec("*.dbf;*");
  // With "*.dbf;*" and nothing preselected, ".dbf" is kept, unlike ".ntx" under the lone "*.ntx"
  // filter below.
  EXPECT_EQ(ui::stripProposedExtension("words.dbf", dbf, 0), "words.dbf");
  EXPECT_EQ(ui::stripProposedExtension("idx.ntx", ui::parseFilterSpec("*.ntx"), 0), "idx");
}

TEST(Clipboard, HtmlBlockOffsetsPointAtTheHtml) {
  std::string html = "<html><body>x</body></html>";
  std::string block = ui::htmlClipboardBlock(html);
  // The header has a fixed length, so the block is exactly the header plus the unchanged HTML.
  ASSERT_EQ(block.size(), ui::kHtmlClipboardHeaderSize + html.size());
  // Reads up to 10 characters after the key; std::stoul stops at the first non-digit, such as the
  // "\r" that ends the line.
  auto offset = [&](const char* key) { return std::stoul(block.substr(block.find(key) + std::strlen(key), 10)); };
  EXPECT_EQ(block.substr(0, 13), "Version:0.9\r\n");
  EXPECT_EQ(offset("StartHTML:"), ui::kHtmlClipboardHeaderSize);
  // The fragment is the whole HTML, so both start offsets are equal and so are both end offsets.
  EXPECT_EQ(offset("StartFragment:"), ui::kHtmlClipboardHeaderSize);
  EXPECT_EQ(offset("EndHTML:"), block.size());
  EXPECT_EQ(offset("EndFragment:"), block.size());
  EXPECT_EQ(block.substr(offset("StartHTML:")), html);
}

TEST(Clipboard, NilFontGetsCharsetZero) {
  // "\fcharset0" goes directly after "\fnil", before the font name's space.
  EXPECT_EQ(ui::fixNilFontCharset("{\\f0\\fnil Arial;}{\\f1\\fnil X;}"), "{\\f0\\fnil\\fcharset0 Arial;}{\\f1\\fnil X;}");
  // A font family other than "\fnil" is left untouched.
  EXPECT_EQ(ui::fixNilFontCharset("{\\f0\\froman Times;}"), "{\\f0\\froman Times;}");
}

TEST(Colors, DefaultsAndLightening) {
  EXPECT_EQ(ui::defaultGuiColor(1), 8388608u);
  EXPECT_EQ(ui::defaultGuiColor(11), 8421440u);
  EXPECT_EQ(ui::defaultGuiColor(14), 16744576u);
  // Index 0 gives black.
  EXPECT_EQ(ui::defaultGuiColor(0), 0u);
  // Each byte moves halfway toward 0xFF, rounded down: 0x00 becomes 0x7F, 0x80 becomes 0xBF (128 +
  // 63), and 0xFF stays.
  EXPECT_EQ(ui::colorLighten(0x000000), 0x7F7F7Fu);
  EXPECT_EQ(ui::colorLighten(0xFF0080), 0xFF7FBFu);
  EXPECT_EQ(ui::cssColor(0x0000FF), "#FF0000");  // 0x00BBGGRR
}

TEST(Help, PageOfTheHelpFolderElseTheCompiledFile) {
  gchar* dir = g_dir_make_tmp("lxhelp-XXXXXX", nullptr);
  ASSERT_NE(dir, nullptr);
  std::string d = dir;
  // No help file exists yet, so the result is empty.
  EXPECT_EQ(ui::helpFileFor("", d, d + "/"), "");
  std::ofstream(d + "/lxm32.chm") << "x";
  // The configured folder has no "print.htm", so the compiled help file there answers.
  EXPECT_EQ(ui::helpFileFor("print.htm", d, d + "/"), d + "/lxm32.chm");
  // The help folder beside the program: its page, else its main page.
  g_mkdir((d + "/help").c_str(), 0700);
  std::ofstream(d + "/help/main.htm") << "x";
  // The configured folder does not exist, so the help folder under the program's folder, the third
  // argument, is searched.
  EXPECT_EQ(ui::helpFileFor("", d + "/elsewhere", d + "/"), d + "/help/main.htm");
  EXPECT_EQ(ui::helpFileFor("print.htm", d + "/elsewhere", d + "/"), d + "/help/main.htm");
  std::ofstream(d + "/help/print.htm") << "x";
  EXPECT_EQ(ui::helpFileFor("print.htm", d + "/elsewhere", d + "/"), d + "/help/print.htm");
  // The configured folder comes first.
  std::ofstream(d + "/main.htm") << "x";
  EXPECT_EQ(ui::helpFileFor("", d, d + "/"), d + "/main.htm");
  // "edit.htm" is missing everywhere, and the configured folder's "main.htm" still wins over its
  // "lxm32.chm".
  EXPECT_EQ(ui::helpFileFor("edit.htm", d, d + "/"), d + "/main.htm");
  // Files go first, because g_rmdir only removes empty folders.
  for (const char* f : {"/main.htm", "/lxm32.chm", "/help/main.htm", "/help/print.htm"}) g_remove((d + f).c_str());
  g_rmdir((d + "/help").c_str());
  g_rmdir(dir);
  g_free(dir);
}
