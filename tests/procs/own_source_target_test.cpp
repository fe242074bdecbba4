// Every command that writes a file the user names, aimed at what it reads:
// the source itself, a file that goes with the source table (heap, memo,
// metadata, index), and the same file spelled another way (a "./" in the
// path, a symbolic link). Each is refused with a message that says so, and
// the folder holds afterwards exactly the files and bytes it held before.
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>

#include "export_test_env.h"
#include "runtime/core/error.h"
#include "runtime/rdd/area_table.h"
#include "runtime/rdd/table_ops.h"

namespace lexmere::procs::test {
namespace {

using xb::Item;

class OwnSourceTargetTest : public ExportTest {
 protected:
  // s1.dbf with its heap (s1.var), memo file (s1.dbt), metadata (s1.inf)
  // and an index file (s1.ntx).
  std::string make_source_table() {
    const std::string table = make_table("s1.dbf",
                                         {{xb::str("K"), xb::str("C"), xb::num(5), xb::num(0)},
                                          {xb::str("GLOSS"), xb::str("V"), xb::num(6), xb::num(0)},
                                          {xb::str("NOTE"), xb::str("M"), xb::num(10), xb::num(0)}},
                                         {{xb::str("abc"), xb::str("a gloss"), xb::str("a note")},
                                          {xb::str("def"), xb::str("another"), xb::str("more")}});
    write_file(path("s1.inf"), "[fields]\r\n");
    write_file(path("s1.ntx"), "an index");
    return table;
  }

  // Every file of the folder (the log folder aside) with its bytes.
  std::map<std::string, std::string> folder() const {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(dir_))
      if (e.path().filename() != "logs") files[e.path().filename().string()] = read_file(e.path().string());
    return files;
  }

  // Runs the command; what it told the user (messages and error texts).
  std::string told(const std::function<void()>& command) {
    host_.shown.clear();
    std::string text;
    {
      xb::ErrorBlockScope none{Item()};
      try {
        command();
      } catch (const xb::ErrorThrow& t) {
        text += t.error()->description + ": " + t.error()->detail + "\n";
      } catch (const xb::Break&) {
      }
    }
    for (const auto& s : shown()) text += s.text + "\n";
    return text;
  }

  // Each command on each target: refused, told, nothing changed.
  void expect_refused(const std::map<std::string, std::function<void(const std::string&)>>& commands,
                      const std::vector<std::string>& targets) {
    for (const auto& [name, command] : commands) {
      for (const std::string& target : targets) {
        const auto before = folder();
        const std::string text = told([&] { command(target); });
        xb::rdd::AreaTable::global().closeAll();
        EXPECT_NE(text.find("Cannot write"), std::string::npos) << name << " onto " << target << ": " << text;
        EXPECT_TRUE(folder() == before) << name << " onto " << target << " changed the folder";
      }
    }
  }
};

TEST_F(OwnSourceTargetTest, TableSources) {
  const std::string s1 = make_source_table();
  ASSERT_EQ(::symlink("s1.dbf", path("link.dbf").c_str()), 0);
  const std::string var = path("s1.var");
  const std::map<std::string, std::function<void(const std::string&)>> commands = {
      {"DLMCOPY",
       [&](const std::string& t) {
         call("DLMCOPY", {xb::str(s1), xb::str(t), xb::str(","), xb::str("\""), xb::str("UTF-8")});
       }},
      {"SDFCOPY",
       [&](const std::string& t) {
         call("SDFCOPY", {xb::str(s1), xb::str(t), xb::lgc(false)});
       }},
      {"DBFCOPY",
       [&](const std::string& t) {
         call("DBFCOPY", {xb::str(s1), xb::str(t), xb::num(255)});
       }},
      {"EXPORT_SQL",
       [&](const std::string& t) {
         call("EXPORT_SQL", {xb::str(s1), xb::str(t)});
       }},
      {"EXPORT_SQLITE",
       [&](const std::string& t) {
         call("EXPORT_SQLITE", {xb::str(s1), xb::str(t)});
       }},
      {"REVER",
       [&](const std::string& t) {
         call("REVER", {xb::str(s1), xb::str(t)});
       }},
      {"MERGE_MANY",
       [&](const std::string& t) {
         call("MERGE_MANY", {xb::makeArray({xb::str(s1)}), xb::str(t)});
       }},
      {"RECOVERY",
       [&](const std::string& t) {
         call("RECOVERY", {xb::str(var), xb::str(t)});
       }},
      {"COPY TO",
       [&](const std::string& t) {
         ASSERT_TRUE(xb::rdd::useArea(true, "LXMRDD", s1, "", true, true));
         call("__DBCOPY", {xb::str(t)});
       }},
      {"LXDBSAVEAS",
       [&](const std::string& t) {
         ASSERT_TRUE(xb::rdd::useArea(true, "LXMRDD", s1, "", true, false));
         call("LXDBSAVEAS", {xb::str(t), xb::lgc(true)});
       }},
  };
  expect_refused(commands, {s1, path("./s1.dbf"), path("link.dbf"), var, path("s1.dbt"), path("s1.inf"),
                            path("s1.ntx")});
}

TEST_F(OwnSourceTargetTest, FileSources) {
  const std::string text = path("words.txt");
  write_file(text, "one\r\ntwo\r\n");
  ASSERT_EQ(::symlink("words.txt", path("link.txt").c_str()), 0);
  const std::map<std::string, std::function<void(const std::string&)>> commands = {
      {"TEXT2DBF",
       [&](const std::string& t) {
         call("TEXT2DBF", {xb::str(text), xb::str(t)});
       }},
      {"RTF_TO_LXM_DIRECT",
       [&](const std::string& t) {
         call("RTF_TO_LXM_DIRECT", {xb::str(text), xb::str(t)});
       }},
      {"LEXIC",
       [&](const std::string& t) {
         call("LEXIC", {xb::str(text), xb::str(t)});
       }},
      {"CCREAD",
       [&](const std::string& t) {
         call("CCREAD", {xb::str(text), xb::str(t), xb::str("GB")});
       }},
      {"COLUMNS",
       [&](const std::string& t) {
         call("COLUMNS", {xb::str(text), xb::str(t), xb::num(2), xb::num(80), xb::num(60)});
       }},
      {"OLE_ODT_TO_RTF",
       [&](const std::string& t) {
         call("OLE_ODT_TO_RTF", {xb::str(text), xb::str(t)});
       }},
      {"OLE_WORD_TO_RTF",
       [&](const std::string& t) {
         call("OLE_WORD_TO_RTF", {xb::str(text), xb::str(t)});
       }},
  };
  expect_refused(commands, {text, path("./words.txt"), path("link.txt")});
}

TEST_F(OwnSourceTargetTest, DatabaseSource) {
  const std::string database = path("d.db");
  ASSERT_TRUE(call("EXPORT_SQLITE", {xb::str(make_source_table()), xb::str(database)}).asLogical());
  ASSERT_EQ(::symlink("d.db", path("link.db").c_str()), 0);
  const std::map<std::string, std::function<void(const std::string&)>> commands = {
      {"SQLITE2DBF",
       [&](const std::string& t) {
         call("SQLITE2DBF", {xb::str(database), xb::str("s1"), xb::str(t)});
       }},
  };
  expect_refused(commands, {database, path("./d.db"), path("link.db")});
}

}  // namespace
}  // namespace lexmere::procs::test
