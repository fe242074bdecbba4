// Each operation that writes a table or replaces a file, run again and
// again with its Nth file call failing (N = 1, 2, ... until it completes
// untouched), as a full disk or a broken device would make it fail. At
// every N: the failure is reported, the table still opens and reads every
// value it held, no temporary file is left and no lock is kept.
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "failing_file_ops.h"
#include "rdd_test_env.h"
#include "runtime/rdd/field_codec.h"

namespace xb::rddtest {
namespace {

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

  // Runs the operation with each of its file calls failing in turn (the
  // table made anew after each run); the operation answers whether it says
  // it succeeded, `keeps` whether what the table reads afterwards keeps
  // every value it held. Any run error counts as a reported failure, and
  // the areas are closed under the fault too.
  void failEachCall(const std::function<bool()>& operation, const std::function<bool(const std::string&)>& keeps) {
    iotest::failEachCall(
        [&] {
          bool ok = false;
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
          return ok;
        },
        [&] {
          EXPECT_TRUE(strayFiles().empty()) << strayFiles()[0];
          const std::string after = contents();
          EXPECT_TRUE(keeps(after)) << after.substr(0, 300);
          // No lock is left: the table opens exclusively.
          EXPECT_TRUE(rdd::useArea(true, "DBFNTX", path("t"), "X", false, false)) << "the table is still held";
          eval("DBCLOSEALL()");
        },
        [&] { makeTable(); });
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

// A shared append with each of its file calls failing in turn, as a disk
// that fills up makes it fail (the header's count written not at all, or
// only in part): the append is reported failed only when its record is
// not counted, so that the user who does it again gets the record once,
// and no blank record stays counted.
TEST_F(WriteFailure, ASharedAppendFailsOnlyWhenItsRecordIsNotCounted) {
  for (const iotest::Fault& fault : iotest::kFaults) {
    for (long n = 1;; ++n) {
      SCOPED_TRACE("error " + std::to_string(fault.error) + (fault.halfWrite ? " after half a write" : "") +
                   " at call " + std::to_string(n));
      ASSERT_LT(n, 100) << "the append never completes";
      rdd::AreaTable::global().closeAll();
      for (const auto& e : std::filesystem::directory_iterator(dir_)) std::filesystem::remove_all(e.path());
      makeTable();
      eval("DBUSEAREA(.T., 'DBFNTX', " + lit("t") + ", 'T', .T.)");
      bool ok = false, fired = false;
      {
        iotest::FailingFileOps failing(n, fault.error, fault.halfWrite);
        failing.install();
        ErrorBlockScope none{Item()};
        try {
          eval("DBAPPEND()");
          ok = !eval("NETERR()").asLogical();
        } catch (const ErrorThrow&) {
          ok = false;
        }
        fired = failing.fired();
      }
      if (!ok) eval("DBAPPEND()");  // done again, as a user would
      eval("FIELD->NAME := 'Abe'");
      eval("DBCLOSEALL()");
      eval("DBUSEAREA(.T., 'DBFNTX', " + lit("t") + ", 'T', .F.)");
      std::string names;
      for (long r = 1; r <= eval("RECCOUNT()").asInt(); ++r) {
        eval("DBGOTO(" + std::to_string(r) + ")");
        names += eval("TRIM(FIELD->NAME)").asString() + ",";
      }
      eval("DBCLOSEALL()");
      EXPECT_EQ(names, "Ann,Bob,Cy,Abe,");
      if (fired) continue;
      ASSERT_GT(n, 1) << "the append never reached the file calls";
      break;
    }
  }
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

// FWRITE answers what went out and FERROR() right after it says why the
// rest did not; the file holds exactly the bytes FWRITE counted.
TEST_F(WriteFailure, FWriteCountsWhatWentOutAndSetsFError) {
  constexpr int kSize = 70000;
  long counted = 0;
  iotest::failEachCall(
      [&] {
        counted = 0;
        const int64_t h = eval("FCREATE(" + lit("out.txt") + ")").asInt();
        if (h < 0) return false;
        counted = static_cast<long>(eval("FWRITE(" + std::to_string(h) + ", REPLICATE('x', " +
                                         std::to_string(kSize) + "))")
                                        .asInt());
        const bool clean = eval("FERROR()").asInt() == 0;
        const bool closed = eval("FCLOSE(" + std::to_string(h) + ")").asLogical();
        return counted == kSize && clean && closed;
      },
      [&] {
        if (std::filesystem::exists(path("out.txt")))
          EXPECT_EQ(static_cast<long>(std::filesystem::file_size(path("out.txt"))), counted);
      },
      [&] { std::filesystem::remove(path("out.txt")); });
}

// A process killed at any file call of an operation leaves each replaced
// file wholly old or wholly new, and a table that opens and reads every

// A table open exclusively keeps the memo values it appends in memory and
// writes them in pieces: no record that reaches the file names a value that
// did not, and a table closed whole has the header's next free block at the
// file's end. Values of 30,000 bytes: the memory fills and is written
// between the records.
TEST_F(WriteFailure, ARecordNeverNamesAMemoValueThatDidNotReachTheFile) {
  const std::string letters = "abcdefghijkl";
  for (const char* driver : {"DBFNTX", "DBFFPT"}) {
    SCOPED_TRACE(driver);
    const bool fpt = std::string(driver) == "DBFFPT";
    const std::string memoName = fpt ? "m.fpt" : "m.dbt";
    auto make = [&] {
      for (const char* ext : {".dbf", ".dbt", ".fpt"}) std::filesystem::remove(path(std::string("m") + ext));
      eval("DBCREATE(" + lit("m") + ", {{'NAME','C',1,0},{'NOTE','M',10,0}}, '" + driver + "')");
    };
    auto write = [&] {
      bool written = false;
      ErrorBlockScope none{Item()};
      try {
        eval("DBUSEAREA(.T., '" + std::string(driver) + "', " + lit("m") + ", 'M', .F.)");
        for (char c : letters) {
          eval("DBAPPEND()");
          eval("FIELD->NAME := '" + std::string(1, c) + "'");
          eval("FIELD->NOTE := REPLICATE('" + std::string(1, c) + "', 30000)");
        }
        written = true;
      } catch (const ErrorThrow&) {
      }
      return rdd::AreaTable::global().closeAllReporting([] {}) && written;
    };
    make();
    iotest::failEachCall(write,
                         [&] {
                           ASSERT_TRUE(rdd::useArea(true, driver, path("m"), "M", false, false));
                           long held = 0;
                           for (eval("DBGOTOP()"); !eval("EOF()").asLogical(); eval("DBSKIP()"), ++held) {
                             const std::string name = eval("FIELD->NAME").asString();
                             ASSERT_EQ(name.size(), 1u) << "record " << held + 1;
                             const std::string note = eval("FIELD->NOTE").asString();
                             EXPECT_TRUE(note == std::string(30000, name[0]))
                                 << "record " << held + 1 << " reads " << note.size() << " bytes";
                           }
                           EXPECT_LE(held, static_cast<long>(letters.size()));
                           eval("DBCLOSEALL()");
                         },
                         make);
    ASSERT_TRUE(write());
    const std::string memo = readFile(memoName);
    const auto* header = reinterpret_cast<const uint8_t*>(memo.data());
    const uint64_t nextFree = fpt ? rdd::codec::be32(header) : rdd::codec::le32(header);
    const uint64_t blockSize = fpt ? rdd::codec::be32(header + 4) : 512;
    EXPECT_EQ(nextFree * blockSize, memo.size());
  }
}
// value it held.
class KilledWriter : public WriteFailure {
 protected:
  // Runs the operation in a child that dies at its Nth file call, for
  // N = 1, 2, ... until the child finishes; `check` after each death. A
  // write it dies at leaves half its bytes, or with `atPageBoundary` what a
  // kill leaves of it (DyingFileOps).
  void killAtEachCall(const std::function<void()>& operation, const std::function<void()>& check,
                      const std::function<void()>& reset, bool atPageBoundary = false) {
    for (long n = 1;; ++n) {
      SCOPED_TRACE("killed at call " + std::to_string(n));
      ASSERT_LT(n, 500) << "the operation never completes";
      pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        iotest::DyingFileOps dying(n, atPageBoundary);
        ErrorBlockScope none{Item()};
        try {
          operation();
          rdd::AreaTable::global().closeAll();
        } catch (...) {
          ::_exit(2);
        }
        ::_exit(0);
      }
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      if (WIFEXITED(status)) {
        EXPECT_EQ(WEXITSTATUS(status), 0);
        ASSERT_GT(n, 1) << "the operation never reached the file calls (the seam is bypassed)";
        return;
      }
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
      check();
      reset();
    }
  }
};

TEST_F(KilledWriter, MemoWritLeavesTheOldFileOrTheNewOne) {
  const std::string fresh(30000, 'n');
  writeFile("memo.txt", "the old text");
  killAtEachCall([&] { eval("MEMOWRIT(" + lit("memo.txt") + ", REPLICATE('n', 30000))"); },
                 [&] {
                   const std::string now = readFile("memo.txt");
                   EXPECT_TRUE(now == "the old text" || now == fresh) << now.size();
                 },
                 [&] { writeFile("memo.txt", "the old text"); });
}

TEST_F(KilledWriter, AppendWithMemoAndIndexKeepsEveryValueHeld) {
  makeTable();
  const std::string before = contents();
  killAtEachCall(
      [&] {
        openTable();
        eval("DBAPPEND()");
        eval("FIELD->NAME := 'Abe'");
        eval("FIELD->NOTE := REPLICATE('new', 300)");
      },
      [&] {
        // The new record may be there, in part or not at all (the index
        // may not know it); the records held read back whole.
        ASSERT_TRUE(rdd::useArea(true, "DBFNTX", path("t"), "T", false, false));
        std::string held;
        for (eval("DBGOTOP()"); !eval("EOF()").asLogical() && eval("RECNO()").asInt() <= 3; eval("DBSKIP()"))
          held += eval("TRIM(FIELD->NAME) + '=' + FIELD->NOTE + ';'").asString();
        eval("DBCLOSEALL()");
        EXPECT_EQ(held, before);
      },
      [&] {
        eval("DBCLOSEALL()");
        makeTable();
      });
}

// ZAP killed at each of its file calls, with either kind of memo file: the
// table opens afterwards with its records or with none, never refused for
// a memo file left without its header.
TEST_F(KilledWriter, ZapLeavesTheTableWithItsRecordsOrWithNone) {
  for (const char* driver : {"DBFNTX", "DBFFPT"}) {
    SCOPED_TRACE(driver);
    auto make = [&] {
      eval("DBCREATE(" + lit("z") + ", {{'NAME','C',10,0},{'NOTE','M',10,0}}, '" + driver + "', .T., 'Z')");
      for (const char* name : {"Ann", "Bob"}) {
        eval("DBAPPEND()");
        eval("FIELD->NAME := '" + std::string(name) + "'");
        eval("FIELD->NOTE := REPLICATE('" + std::string(name) + "', 300)");
      }
      eval("DBCLOSEALL()");
    };
    auto held = [&] {
      std::string all;
      try {
        eval("DBUSEAREA(.T., '" + std::string(driver) + "', " + lit("z") + ", 'Z', .F.)");
        for (eval("DBGOTOP()"); !eval("EOF()").asLogical(); eval("DBSKIP()"))
          all += eval("TRIM(FIELD->NAME) + '=' + FIELD->NOTE + ';'").asString();
      } catch (...) {
        all = "refused";
      }
      eval("DBCLOSEALL()");
      return all;
    };
    make();
    const std::string before = held();
    killAtEachCall(
        [&] {
          eval("DBUSEAREA(.T., '" + std::string(driver) + "', " + lit("z") + ", 'Z', .F.)");
          eval("__DBZAP()");
        },
        [&] {
          const std::string now = held();
          EXPECT_TRUE(now == before || now.empty()) << now.substr(0, 60);
        },
        make, true);
  }
}

}  // namespace
}  // namespace xb::rddtest
