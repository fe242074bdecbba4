// What the tests of the condition language, the Assist table commands and
// the script interpreter share: the text and shell functions beside the
// database layer, and tables made from rows of values.
#pragma once

#include <vector>

#include "db/table_use.h"
#include "db_test_env.h"
#include "runtime/core/host.h"
#include "runtime/rdd/rdd_codes.h"
#include "runtime/rtl/format.h"
#include "shell/shell_functions.h"
#include "text/match_functions.h"
#include "text/text_functions.h"

namespace lexmere::dbtest {

inline void setUpAssistRuntime() {
  static const bool once = [] {
    setUpRuntime();
    shell::register_shell_functions();
    text::registerTextFunctions();
    text::register_match_functions();
    return true;
  }();
  (void)once;
}

class AssistTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    setUpAssistRuntime();
    host_.answers.clear();
    prevHost_ = xb::setHost(&host_);
  }
  void TearDown() override {
    xb::setHost(prevHost_);
    DbTest::TearDown();
  }

  // Creates a table from a field list text and rows of values, and leaves
  // it open (shared) in the current area at record 1.
  void makeTable(const std::string& name, const std::string& fieldList,
                 const std::vector<std::vector<xb::Item>>& rows) {
    ASSERT_GT(call("LXDBCREATE", {xb::str(path(name)), xb::str(fieldList)}).asInt(), 0);
    openTable(name);
    for (const auto& row : rows) {
      ASSERT_TRUE(area().append(true));
      for (size_t i = 0; i < row.size(); ++i) ASSERT_TRUE(area().putValue(static_cast<int>(i + 1), row[i]));
    }
    area().flush();
    area().unlock(0);
    area().goTo(1);
  }
  void openTable(const std::string& name) {
    db::UseRequest r;
    r.file = path(name);
    db::lx_use(r);
  }
  // The values of one field over every record, in physical order.
  std::vector<std::string> column(int field) {
    std::vector<std::string> out;
    uint32_t keep = area().recNo();
    for (uint32_t r = 1; r <= area().recCount(); ++r) {
      area().goTo(r);
      xb::Item v = area().getValue(field);
      std::string s = v.isString() ? v.asString() : xb::displayString(v);
      while (!s.empty() && s.back() == ' ') s.pop_back();
      size_t b = s.find_first_not_of(' ');
      out.push_back(b == std::string::npos ? std::string() : s.substr(b));
    }
    area().goTo(keep);
    return out;
  }
  std::string str(std::string_view fn, std::initializer_list<xb::Item> args = {}) {
    return call(fn, args).asString();
  }

  xb::ScriptedHost host_;
  xb::Host* prevHost_ = nullptr;
};

using Strings = std::vector<std::string>;

// Tables of names (NAME C, GLOSS V), closed once made, for the tests that
// read a table before and after another program's turn.
class NamesTest : public AssistTest {
 protected:
  // `count` names in descending order.
  void makeNames(const std::string& name, int count) {
    std::vector<std::vector<xb::Item>> rows;
    for (int i = count; i >= 1; --i)
      rows.push_back({xb::str("n" + std::to_string(100 + i)), xb::str("gloss of " + std::to_string(i))});
    makeTable(name, "NAME,C,10:GLOSS,V,6:", rows);
    call("LXUSE");
  }
  Strings names(const std::string& table) {
    openTable(table);
    Strings out = column(1);
    call("LXUSE");
    return out;
  }
};

}  // namespace lexmere::dbtest
