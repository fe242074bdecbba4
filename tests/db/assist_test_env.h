// What the tests of the condition language, the Assist table commands and
// the script interpreter share: the text and shell functions beside the
// database layer, tables made from rows of values, and minimal stand-ins
// for the field and record functions of the database layer that are not
// registered yet (a registered function always wins over its stand-in).
#pragma once

#include <algorithm>
#include <cstring>
#include <sstream>
#include <vector>

#include "db/replaced_field.h"
#include "db/table_use.h"
#include "db_test_env.h"
#include "runtime/core/host.h"
#include "runtime/rdd/rdd_codes.h"
#include "runtime/rtl/format.h"
#include "shell/shell_functions.h"
#include "text/match_functions.h"
#include "text/text_functions.h"

namespace lexmere::dbtest {

namespace standin {

inline xb::rdd::WorkArea* current() { return xb::rdd::AreaTable::global().currentArea(); }

inline int fieldPos(const xb::Item& f) {
  xb::rdd::WorkArea* w = current();
  if (!w) return 0;
  int count = static_cast<int>(w->fields().size());
  if (f.isNumeric()) return f.asInt() >= 1 && f.asInt() <= count ? static_cast<int>(f.asInt()) : 0;
  std::string name = xb::upperAscii(f.str());
  while (!name.empty() && name.back() == ' ') name.pop_back();
  for (int i = 0; i < count; ++i)
    if (w->fields()[static_cast<size_t>(i)].name == name) return i + 1;
  return 0;
}

inline xb::Item fieldGet(xb::Args& a) {
  int pos = fieldPos(a[0]);
  return pos ? current()->getValue(pos) : xb::Item();
}

inline xb::Item getField(xb::Args& a) {
  int pos = a.isNil(0) ? db::replaced_field() : fieldPos(a[0]);
  return pos ? current()->getValue(pos) : xb::Item();
}

inline xb::Item fieldNo(xb::Args&) { return xb::num(db::replaced_field()); }

inline xb::Item replace(xb::Args& a) {
  int pos = fieldPos(a[0]);
  if (!pos) return xb::lgc(false);
  xb::rdd::WorkArea* w = current();
  bool granted = false;
  w->lock(xb::rdd::LockKind::Record, w->recNo(), granted);
  if (!granted) return xb::lgc(false);
  bool ok = w->putValue(pos, a[1]);
  w->unlock(w->recNo());
  return xb::lgc(ok);
}

inline int partNumber(const std::string& part) {
  int n = std::atoi(part.c_str());
  return n != 0 ? n : fieldPos(xb::str(part));
}

inline xb::Item fieldRange(xb::Args& a) {
  xb::rdd::WorkArea* w = current();
  int count = w ? static_cast<int>(w->fields().size()) : 0;
  std::string text = xb::upperAscii(a.strAt(0));
  if (a.logAt(1) && text.find_first_not_of(' ') == std::string::npos) text = "1-" + std::to_string(count);
  std::vector<xb::Item> out;
  std::stringstream items(text);
  for (std::string item; std::getline(items, item, ',');) {
    std::string clean;
    for (char c : item)
      if (c != ')' && c != ' ') clean += c;
    for (const char* prefix : {"GETFIELD(", "LXFIELDGET("})
      if (clean.rfind(prefix, 0) == 0) clean = clean.substr(std::strlen(prefix));
    if (size_t dash = clean.find('-'); dash != std::string::npos) {
      int from = partNumber(clean.substr(0, dash)), to = partNumber(clean.substr(dash + 1));
      for (int n = from; n <= to; ++n)
        if (n >= 1 && n <= count) out.push_back(xb::num(n));
    } else if (int n = partNumber(clean); n >= 1 && n <= count) {
      out.push_back(xb::num(n));
    }
  }
  return xb::Item::array(std::move(out));
}

inline xb::Item validScope(xb::Args& a) {
  xb::rdd::WorkArea* w = current();
  long count = w ? static_cast<long>(w->recCount()) : 0;
  std::string s = xb::upperAscii(a.strAt(0));
  long first = 1, last = count;
  if (!s.empty() && s.rfind("ALL", 0) != 0) {
    size_t dash = s.find('-');
    if (dash == std::string::npos) return xb::lgc(false);
    first = std::max(1L, std::atol(s.substr(0, dash).c_str()));
    last = std::atol(s.substr(dash + 1).c_str());
    if (last <= 0 || last > count) last = count;
    if (last < first) return xb::lgc(false);
  }
  a.setRef(1, xb::num(first));
  a.setRef(2, xb::num(last));
  return xb::lgc(true);
}

inline void registerMissing() {
  static const xb::FuncDef defs[] = {
      {"LXFIELDGET", fieldGet}, {"GETFIELD", getField},     {"FIELDNO", fieldNo},
      {"ANY", getField},        {"LXREPLACE", replace, xb::kSideEffect},
      {"FIELDRANGE", fieldRange}, {"VALIDSCOPE", validScope},
  };
  for (const xb::FuncDef& d : defs)
    if (!xb::Registry::global().find(d.name)) xb::Registry::global().add(d.name, d.fn, d.flags);
}

}  // namespace standin

inline void setUpAssistRuntime() {
  static const bool once = [] {
    setUpRuntime();
    shell::register_shell_functions();
    text::registerTextFunctions();
    text::register_match_functions();
    standin::registerMissing();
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

}  // namespace lexmere::dbtest
