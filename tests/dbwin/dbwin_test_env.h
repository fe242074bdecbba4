// What the database windows' tests share: the system's functions registered
// once, a private folder per test (also the log and registry folder), a
// scripted host, and small tables made through the database layer.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/core/error.h"
#include "runtime/core/host.h"
#include "runtime/core/macro.h"
#include "runtime/core/memvar.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/area_table.h"
#include "runtime/rdd/driver.h"
#include "shell/cfg_slots.h"

namespace lexmere {
void registerCoreModules();
}

namespace lexmere::dbwin::test {

// What a shell command prints, without its final line ends.
inline std::string commandOutput(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  ::pclose(p);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

class DbwinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static const bool once = [] {
      registerCoreModules();
      return true;
    }();
    (void)once;
    char tmpl[] = "/tmp/lexmere-dbwin-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    std::filesystem::create_directory(dir_ + "/logs");
    xb::memvar::declarePublic("CFG")->value = xb::Item::array(static_cast<size_t>(shell::kCfgSlots));
    shell::cfg_set(shell::CFG_LOGPATH, xb::Item::string(dir_ + "/logs/"));
    xb::rdd::setDefaultDriver("LXMRDD");
    areas().closeAll();
    areas().select(1);
    previousHost_ = xb::setHost(&host);
  }
  void TearDown() override {
    xb::setHost(previousHost_);
    {
      xb::ErrorBlockScope none{xb::Item()};
      try {
        areas().closeAll();
      } catch (...) {
      }
    }
    std::filesystem::remove_all(dir_);
  }

  static xb::rdd::AreaTable& areas() { return xb::rdd::AreaTable::global(); }
  static xb::rdd::WorkArea& area() { return *areas().currentArea(); }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  static xb::Item eval(const std::string& expr) { return xb::macro::eval(expr); }
  static xb::Item call(std::string_view name, std::initializer_list<xb::Item> args = {}) {
    return xb::callByName(name, std::span<const xb::Item>(args.begin(), args.size()));
  }

  // A table made from "NAME,C,10:..." with the given rows (one value text
  // per field, written with FIELDPUT after conversion by type); closed.
  std::string makeTable(const std::string& name, const std::string& structure,
                        const std::vector<std::vector<xb::Item>>& rows) {
    std::string file = path(name);
    eval("LXDBCREATE('" + file + "', '" + structure + "')");
    eval("LXUSE('" + file + "', '', 1, .T.)");
    for (const auto& row : rows) {
      eval("DBAPPEND()");
      for (size_t i = 0; i < row.size(); ++i) area().putValue(static_cast<int>(i + 1), row[i]);
    }
    eval("LXUSE()");
    return file;
  }

  std::string readFile(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  void writeFile(const std::string& name, const std::string& data) const {
    std::ofstream(path(name), std::ios::binary | std::ios::trunc) << data;
  }

  xb::ScriptedHost host;
  std::string dir_;

 private:
  xb::Host* previousHost_ = nullptr;
};

}  // namespace lexmere::dbwin::test
