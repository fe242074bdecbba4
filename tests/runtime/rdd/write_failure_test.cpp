// Each operation that writes a table or replaces a file, run again and
// again with its Nth file call failing (N = 1, 2, ... until it completes
// untouched), as a full disk or a broken device would make it fail. At
// every N: the failure is reported, the table still opens and reads every
// value it held, no temporary file is left and no lock is kept.
#include <cerrno>
#include <filesystem>

#include "failing_file_ops.h"
#include "rdd_test_env.h"

namespace xb::rddtest {
namespace {

struct Fault {
  int error;
  bool halfWrite;
};
constexpr Fault kFaults[] = {{ENOSPC, false}, {EIO, false}, {ENOSPC, true}};

class WriteFailure : public TableTest {
 protected:
  // NAME C 10 and NOTE memo, three records, an index on NAME.
  void makeTable() {
    eval("DBCREATE(" + lit("t") + ", {{'NAME','C',10,0},{'NOTE','M',10,0}}, 'DBFNTX', .T., 'T')");
    for (const char* name : {"Ann", "Bob", "Cy"}) {
      eval("DBAPPEND()");
      eval("FIELD->NAME := '" + std::string(name) + "'");
      eval("FIELD->NOTE := REPLICATE('" + std::string(name) + "', 200)");
    }
    eval("ORDCREATE(" + lit("t") + ",,'NAME')");
    eval("DBCLOSEALL()");
  }
  void openTable() {
    eval("DBUSEAREA(.T., 'DBFNTX', " + lit("t") + ", 'T', .F.)");
    eval("ORDLISTADD(" + lit("t") + ")");
  }

  // What the table holds, read afresh: every record's fields in index
  // order; the index must agree with the records.
  std::string contents() {
    openTable();
    std::string all;
    for (eval("DBGOTOP()"); !eval("EOF()").asLogical(); eval("DBSKIP()"))
      all += eval("TRIM(FIELD->NAME) + '=' + FIELD->NOTE + ';'").asString();
    eval("DBCLOSEALL()");
    return all;
  }

  std::vector<std::string> strayFiles() const {
    std::vector<std::string> stray;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) {
      std::string name = e.path().filename().string();
      if (name != "t.dbf" && name != "t.dbt" && name != "t.ntx" && name != "memo.txt") stray.push_back(name);
    }
    return stray;
  }

  // Runs the operation with call N failing for N = 1, 2, ... until it runs
  // without meeting the fault; the operation answers whether it says it
  // succeeded, `keeps` whether what the table reads afterwards keeps every
  // value it held. The table is made anew after each run.
  void failEachCall(const std::function<bool()>& operation, const std::function<bool(const std::string&)>& keeps) {
    for (const Fault& fault : kFaults) {
      long n = 1;
      for (;; ++n) {
        SCOPED_TRACE("error " + std::to_string(fault.error) + (fault.halfWrite ? " after half a write" : "") +
                     " at call " + std::to_string(n));
        ASSERT_LT(n, 500) << "the operation never completes";
        bool ok = false;
        bool fired = false;
        {
          iotest::FailingFileOps failing(n, fault.error, fault.halfWrite);
          failing.install();
          ErrorBlockScope none{Item()};
          try {
            ok = operation();
          } catch (const ErrorThrow&) {
            ok = false;
          }
          try {
            rdd::AreaTable::global().closeAll();
          } catch (const ErrorThrow&) {
            ok = false;
          }
          fired = failing.fired();
        }
        if (!fired) {
          EXPECT_TRUE(ok) << "the operation failed without a fault";
          ASSERT_GT(n, 1) << "the operation never reached the file calls (the seam is bypassed)";
          break;
        }
        EXPECT_FALSE(ok) << "a failed write was reported as success";
        EXPECT_TRUE(strayFiles().empty()) << strayFiles()[0];
        const std::string after = contents();
        EXPECT_TRUE(keeps(after)) << after.substr(0, 300);
        // No lock is left: the table opens exclusively.
        EXPECT_TRUE(rdd::useArea(true, "DBFNTX", path("t"), "X", false, false)) << "the table is still held";
        eval("DBCLOSEALL()");
        makeTable();
      }
    }
  }
};

TEST_F(WriteFailure, AppendWithMemoAndIndexLosesNothingHeld) {
  makeTable();
  const std::string before = contents();
  failEachCall(
      [&] {
        openTable();
        eval("DBAPPEND()");
        eval("FIELD->NAME := 'Abe'");
        eval("FIELD->NOTE := REPLICATE('new', 300)");
        return eval("DBCLOSEAREA()").isNil();
      },
      [&](const std::string& after) {
        // The new record may be there or not; the old ones are as they were.
        std::string withoutNew = after;
        size_t at = withoutNew.find("Abe=");
        if (at != std::string::npos) withoutNew.erase(at, withoutNew.find(';', at) - at + 1);
        return withoutNew == before;
      });
}

TEST_F(WriteFailure, ReplacingAMemoKeepsTheOldValueOrTheNewOne) {
  makeTable();
  const std::string before = contents();
  const std::string newNote = std::string(2000, 'z');
  failEachCall(
      [&] {
        openTable();
        eval("DBGOTOP()");
        eval("FIELD->NOTE := REPLICATE('z', 2000)");
        return eval("DBCLOSEAREA()").isNil();
      },
      [&](const std::string& after) {
        std::string expectNew = before;
        const std::string oldAnn = "Ann=" + [] {
          std::string s;
          for (int i = 0; i < 200; ++i) s += "Ann";
          return s;
        }();
        expectNew.replace(0, oldAnn.size(), "Ann=" + newNote);
        return after == before || after == expectNew;
      });
}

TEST_F(WriteFailure, MemoWritLeavesTheOldFileWholeAndSaysSo) {
  makeTable();
  failEachCall(
      [&] {
        writeFile("memo.txt", "the old text");  // not through the file calls under test
        return eval("MEMOWRIT(" + lit("memo.txt") + ", REPLICATE('new ', 5000))").asLogical();
      },
               [&](const std::string&) { return readFile("memo.txt") == "the old text"; });
}

}  // namespace
}  // namespace xb::rddtest
