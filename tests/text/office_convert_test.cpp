// Office documents to RTF: the converter is found on PATH, run from an
// argument vector, given a profile folder of its own, and counted only
// when it ended well and left the document. Stand-in converters (small
// shell scripts) show each way it can go.
#include <gtest/gtest.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "runtime/core/host.h"
#include "runtime/core/registry.h"
#include "text/office_convert.h"
#include "text_fixture.h"

namespace lexmere::text::testing {
namespace {

class OfficeConvertTest : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    const char* path = std::getenv("PATH");
    oldPath_ = path ? path : "";
    ::mkdir(temp("bin").c_str(), 0755);
    setenv("PATH", temp("bin").c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", oldPath_.c_str(), 1);
    TextTest::TearDown();
  }
  // A stand-in "soffice": the shell script's body gets the arguments.
  void converter(const std::string& body) {
    const std::string path = temp("bin/soffice");
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    ::chmod(path.c_str(), 0755);
  }
  std::string oldPath_;
};

TEST_F(OfficeConvertTest, EachWayTheConverterCanGo) {
  std::string source = write("letter.odt", "not really a document");
  std::string target = temp("out.rtf");
  std::string detail;
  EXPECT_EQ(office_convert_to_rtf(source, target, &detail), office_result::no_suite);

  // Writes the RTF where it was told (the last but one argument is the
  // output folder) and checks that it has a profile of its own.
  converter(
      "case \"$1\" in -env:UserInstallation=file:///*) ;; *) exit 3;; esac\n"
      "for a; do last2=$prev; prev=$a; done\n"
      "printf '{\\\\rtf1 converted}' > \"$last2/letter.rtf\"");
  write("out.rtf", "stale");
  ASSERT_EQ(office_convert_to_rtf(source, target, &detail), office_result::converted) << detail;
  EXPECT_EQ(read_file(target), "{\\rtf1 converted}");

  // A conversion that fails leaves the target as it was.
  converter("exit 0");
  EXPECT_EQ(office_convert_to_rtf(source, target, &detail), office_result::no_document);
  EXPECT_EQ(read_file(target), "{\\rtf1 converted}");

  converter("exit 77");
  EXPECT_EQ(office_convert_to_rtf(source, target, &detail), office_result::not_started);
  EXPECT_NE(detail.find("77"), std::string::npos) << detail;

  converter("exec /bin/sleep 30");
  gint64 start = g_get_monotonic_time();
  EXPECT_EQ(office_convert_to_rtf(source, target, &detail, 1), office_result::not_started);
  EXPECT_LT(g_get_monotonic_time() - start, 10 * G_USEC_PER_SEC);
  EXPECT_NE(detail.find("out of time"), std::string::npos) << detail;
}

// No source, a missing one or a folder: refused before any converter starts
// (it would wait for its time limit), the target left as it was, and the
// user told that the document could not be opened.
TEST_F(OfficeConvertTest, NoSourceStartsNoConverter) {
  converter("touch \"$0.started\"\nexec /bin/sleep 30");
  write("kept.rtf", "kept");
  xb::ScriptedHost host;
  xb::Host* previous = xb::setHost(&host);
  register_office_functions();
  for (const std::string source : {std::string(), temp("missing.odt"), temp("bin")}) {
    std::string detail;
    EXPECT_EQ(office_convert_to_rtf(source, temp("kept.rtf"), &detail), office_result::no_source) << source;
    host.shown.clear();
    for (const char* name : {"OLE_WORD_TO_RTF", "OLE_ODT_TO_RTF"}) {
      const xb::Function* fn = xb::Registry::global().find(name);
      const std::vector<xb::Item> args{xb::str(source), xb::str(temp("kept.rtf"))};
      xb::Args a(fn, args);
      EXPECT_FALSE(fn->fn(a).asLogical()) << name;
    }
    ASSERT_EQ(host.shown.size(), 2u) << source;
    EXPECT_TRUE(host.shown[0].text.starts_with("Could not open document: file:///")) << host.shown[0].text;
  }
  xb::setHost(previous);
  EXPECT_FALSE(g_file_test(temp("bin/soffice.started").c_str(), G_FILE_TEST_EXISTS));
  EXPECT_EQ(read_file(temp("kept.rtf")), "kept");
}

// A target that is the document itself, by any spelling, is refused before
// a converter starts: the document stays, and the user is told why.
TEST_F(OfficeConvertTest, TheDocumentItselfIsNoTarget) {
  converter("touch \"$0.started\"");
  const std::string source = write("letter.odt", "the document");
  ASSERT_EQ(::symlink("letter.odt", temp("link.odt").c_str()), 0);
  xb::ScriptedHost host;
  xb::Host* previous = xb::setHost(&host);
  register_office_functions();
  for (const std::string& target : {source, temp("./letter.odt"), temp("link.odt")}) {
    std::string detail;
    EXPECT_EQ(office_convert_to_rtf(source, target, &detail), office_result::target_is_source) << target;
    for (const char* name : {"OLE_WORD_TO_RTF", "OLE_ODT_TO_RTF"}) {
      host.shown.clear();
      const xb::Function* fn = xb::Registry::global().find(name);
      const std::vector<xb::Item> args{xb::str(source), xb::str(target)};
      xb::Args a(fn, args);
      EXPECT_FALSE(fn->fn(a).asLogical()) << name;
      ASSERT_EQ(host.shown.size(), 1u) << name;
      EXPECT_NE(host.shown[0].text.find("Cannot write"), std::string::npos) << host.shown[0].text;
    }
    EXPECT_EQ(read_file(source), "the document");
  }
  xb::setHost(previous);
  EXPECT_FALSE(g_file_test(temp("bin/soffice.started").c_str(), G_FILE_TEST_EXISTS));
}

// The script-level functions, as a user expression reaches them.
TEST_F(OfficeConvertTest, ScriptFunctionsThroughLxrun) {
  if (!g_file_test(LEXMERE_LXRUN, G_FILE_TEST_IS_EXECUTABLE)) GTEST_SKIP() << "lxrun is not built";
  write("letter.doc", "not really a document");
  auto lxrun = [&](const std::string& expression) {
    gchar* out = nullptr;
    std::string dir = temp("");
    const gchar* argv[] = {LEXMERE_LXRUN, "-e", expression.c_str(), nullptr};
    g_spawn_sync(dir.c_str(), const_cast<gchar**>(argv), nullptr, G_SPAWN_STDERR_TO_DEV_NULL, nullptr, nullptr, &out,
                 nullptr, nullptr, nullptr);
    std::string r = out ? out : "";
    g_free(out);
    return r;
  };
  EXPECT_EQ(lxrun("OLE_WORD_TO_RTF(\"letter.doc\", \"a.rtf\")"), ".F.\n");
  converter("for a; do last2=$prev; prev=$a; done\nprintf '{\\\\rtf1 x}' > \"$last2/letter.rtf\"");
  EXPECT_EQ(lxrun("OLE_WORD_TO_RTF(\"letter.doc\", \"a.rtf\")"), ".T.\n");
  EXPECT_EQ(read_file(temp("a.rtf")), "{\\rtf1 x}");
  converter("exit 0");
  EXPECT_EQ(lxrun("OLE_ODT_TO_RTF(\"letter.doc\", \"b.rtf\")"), ".F.\n");
}

}  // namespace
}  // namespace lexmere::text::testing
