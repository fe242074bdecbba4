/*
 * Tests the file information report. It checks LXFILEINFO with no table open, compares the report
 * for a table with var and dbt files, an index and a filter against stat and, when installed, the
 * dbfread library, and checks that a plain table's report leaves the missing files' lines empty.
 * lineValue pulls each value out of the CRLF-separated text.
 */
#include <cstdio>
#include <filesystem>

#include "../runtime/core/lxrun_process.h"
#include "dbwin/file_info.h"
#include "dbwin_test_env.h"

namespace lexmere::dbwin::test {
namespace {


// The value of the line that starts with label ("" when there is none).
std::string lineValue(const std::string& text, const std::string& label) {
  // The label is found anywhere in the text. With no CRLF after it, find gives npos, so npos - at
  // is huge and substr takes the rest.
  size_t at = text.find(label);
  if (at == std::string::npos) return {};
  at += label.size();
  return text.substr(at, text.find("\r\n", at) - at);
}

using FileInfoTest = DbwinTest;

// With no table the call returns the message and shows it in exactly one box.
TEST_F(FileInfoTest, NoTableOpen) {
  EXPECT_EQ(call("LXFILEINFO", {xb::num(0)}).asString(), "No file open");
  ASSERT_EQ(host.shown.size(), 1u);
  EXPECT_EQ(host.shown[0].title, "File info");
}

TEST_F(FileInfoTest, LinesAgreeWithStatAndAnIndependentReader) {
  std::string file = path("words.dbf");
  auto r = lxtest::evalWithLxrun({
      "LXDBCREATE('" + file + "', 'NAME,C,10:NUM,N,4:TEXT,V,6:NOTE,M,10:')",
      "LXUSE('" + file + "', 1)",
      "DBAPPEND()", "FIELDPUT(1, 'water')", "FIELDPUT(3, Replicate('x', 300))", "FIELDPUT(4, 'a memo')",
      "DBAPPEND()", "FIELDPUT(1, 'fire')", "DBCOMMIT()",
      "INDEX('" + path("words.ntx") + "', 'NAME')",
      "LXSETINDEX('" + path("words.ntx") + "')",
      "LXFILTER('NUM < 5')",
      "LXFILEINFO(0)",
  });
  ASSERT_EQ(r.status, 0) << r.err;
  // The output is cut at the report's start so that values echoed earlier by lxrun cannot match a
  // label.
  std::string text = r.out.substr(r.out.find("Currently open file: "));
  EXPECT_EQ(lineValue(text, "Currently open file: "), file) << text;
  // stat -c %s prints the size in bytes, the number the report's size lines must carry.
  EXPECT_EQ(lineValue(text, "Size: "), commandOutput("stat -c %s '" + file + "'") + " bytes");
  EXPECT_EQ(lineValue(text, "var file size: "), commandOutput("stat -c %s '" + path("words.var") + "'") + " bytes");
  EXPECT_EQ(lineValue(text, "dbt file size: "), commandOutput("stat -c %s '" + path("words.dbt") + "'") + " bytes");
  EXPECT_EQ(lineValue(text, "Current filter: "), "NUM < 5");
  EXPECT_EQ(xb::upperAscii(lineValue(text, "Current index: ")), xb::upperAscii(path("words")));
  EXPECT_EQ(lineValue(text, "Index key: "), "NAME");
  EXPECT_FALSE(lineValue(text, "Modification date: ").empty());
  EXPECT_EQ(lineValue(text, "Modification time: ").size(), 8u);
  // The record and field counts are checked only where dbfread is installed.
  if (!std::filesystem::exists("/usr/lib/python3/dist-packages/dbfread"))
    GTEST_SKIP() << "python3-dbfread is not installed";
  std::string counts = commandOutput(
      "/usr/bin/python3 -c \"import dbfread,sys; t=dbfread.DBF(sys.argv[1], load=False, ignore_missing_memofile=True);"
      " print(len(t.fields), t.header.numrecords)\" '" + file + "'");
  EXPECT_EQ(lineValue(text, "Number of fields: ") + " " + lineValue(text, "Number of records: "), counts);
}

TEST_F(FileInfoTest, PlainTableAndOtherFiles) {
  std::string file = makeTable("plain.dbf", "NAME,C,10:", {{xb::str("a")}});
  eval("LXUSE('" + file + "', 1)");
  std::string text = file_info_text(0);
  // A table with only a character field has no var or dbt line, so lineValue gives "".
  EXPECT_EQ(lineValue(text, "var file size: "), "");
  EXPECT_EQ(lineValue(text, "dbt file size: "), "");
  EXPECT_EQ(lineValue(text, "Current filter: "), "");
  EXPECT_EQ(lineValue(text, "Number of records: "), "1");
  call("LXFILEINFO", {xb::num(0)});
  ASSERT_FALSE(host.shown.empty());
  EXPECT_EQ(host.shown.back().title, "File Info");
  // The box shows exactly the text that file_info_text builds.
  EXPECT_EQ(host.shown.back().text, text);
}

}  // namespace
}  // namespace lexmere::dbwin::test
