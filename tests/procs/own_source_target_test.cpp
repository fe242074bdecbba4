// Every command that writes a file the user names, aimed at what it reads:
// the source itself, a file that goes with the source table (heap, memo,
// metadata, index), and the same file spelled another way (a "./" in the
// path, a symbolic link). Each is refused with a message that says so, and
// the folder holds afterwards exactly the files and bytes it held before.
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <vector>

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

  // A command as an expression calls it: the target goes in among the
  // arguments at `at`; COPY TO and LXDBSAVEAS write the table open in the
  // current work area (`opened`).
  struct Command {
    std::string name;
    std::vector<Item> args;
    size_t at = 1;
    std::string opened = {};
  };

  // Each command on each target: refused, told, nothing changed.
  void expect_refused(const std::vector<Command>& commands, const std::vector<std::string>& targets) {
    for (const Command& c : commands) {
      for (const std::string& target : targets) {
        const auto before = folder();
        const std::string text = told([&] {
          if (!c.opened.empty()) ASSERT_TRUE(xb::rdd::useArea(true, "LXMRDD", c.opened, "", true, false));
          std::vector<Item> args = c.args;
          args.insert(args.begin() + static_cast<std::ptrdiff_t>(c.at), xb::str(target));
          call(c.name, args);
        });
        xb::rdd::AreaTable::global().closeAll();
        EXPECT_NE(text.find("Cannot write"), std::string::npos)
            << c.name << " onto " << target << ": " << text;
        EXPECT_TRUE(folder() == before) << c.name << " onto " << target << " changed the folder";
      }
    }
  }
};

TEST_F(OwnSourceTargetTest, TableSources) {
  const Item s1 = xb::str(make_source_table());
  ASSERT_EQ(::symlink("s1.dbf", path("link.dbf").c_str()), 0);
  const std::vector<Command> commands = {
      {"DLMCOPY", {s1, xb::str(","), xb::str("\""), xb::str("UTF-8")}},
      {"SDFCOPY", {s1, xb::lgc(false)}},
      {"DBFCOPY", {s1, xb::num(255)}},
      {"EXPORT_SQL", {s1}},
      {"EXPORT_SQLITE", {s1}},
      {"REVER", {s1}},
      {"MERGE_MANY", {xb::makeArray({s1})}},
      {"REFERENCE", {s1, xb::str("GLOSS"), xb::str("REF"), xb::str("#")}},
      {"RECOVERY", {xb::str(path("s1.var"))}},
      {"__DBCOPY", {}, 0, s1.asString()},
      // APPEND FROM the open table's own file read the records it added
      // and went on until the disk was full.
      {"__DBAPP", {}, 0, s1.asString()},
      {"LXDBSAVEAS", {xb::lgc(true)}, 0, s1.asString()},
  };
  expect_refused(commands, {s1.asString(), path("./s1.dbf"), path("link.dbf"), path("s1.var"), path("s1.dbt"),
                            path("s1.inf"), path("s1.ntx")});
}

TEST_F(OwnSourceTargetTest, FileSources) {
  const Item text = xb::str(path("words.txt"));
  write_file(text.asString(), "one\r\ntwo\r\n");
  ASSERT_EQ(::symlink("words.txt", path("link.txt").c_str()), 0);
  const std::vector<Command> commands = {
      {"TEXT2DBF", {text}},
      {"RTF_TO_LXM_DIRECT", {text}},
      {"LEXIC", {text}},
      {"CCREAD", {text, xb::str("GB")}},
      {"OLE_ODT_TO_RTF", {text}},
      {"OLE_WORD_TO_RTF", {text}},
      {"COLUMNS", {text, xb::num(2), xb::num(80), xb::num(60)}},
  };
  expect_refused(commands, {text.asString(), path("./words.txt"), path("link.txt")});
}

TEST_F(OwnSourceTargetTest, DatabaseSource) {
  const Item database = xb::str(path("d.db"));
  ASSERT_TRUE(call("EXPORT_SQLITE", {xb::str(make_source_table()), database}).asLogical());
  ASSERT_EQ(::symlink("d.db", path("link.db").c_str()), 0);
  expect_refused({{"SQLITE2DBF", {database, xb::str("s1")}, 2}},
                 {database.asString(), path("./d.db"), path("link.db")});
}

}  // namespace
}  // namespace lexmere::procs::test
