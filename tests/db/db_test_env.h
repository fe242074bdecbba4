// What the database-engine tests share: the run time with LXMRDD as the
// default driver, a private folder per test, file helpers, the error an
// operation raises, and calls of script-level functions by name.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "db/db.h"
#include "runtime/core/error.h"
#include "runtime/core/evalfuncs.h"
#include "runtime/core/macro.h"
#include "runtime/core/registry.h"
#include "runtime/core/sets.h"
#include "runtime/rdd/area_table.h"
#include "runtime/rdd/driver.h"
#include "runtime/rdd/rdd.h"
#include "runtime/rdd/table_ops.h"
#include "runtime/rtl/rtl.h"

namespace lexmere::dbtest {

inline void setUpRuntime() {
  static const bool once = [] {
    xb::registerEvalFunctions();
    xb::registerRtl();
    xb::registerRdd();
    db::registerDb();
    return true;
  }();
  (void)once;
  xb::rdd::setDefaultDriver("LXMRDD");
}

// A code block written in C++.
class LambdaBlock final : public xb::BlockObj {
 public:
  explicit LambdaBlock(std::function<xb::Item(std::span<const xb::Item>)> f) : f_(std::move(f)) {}
  xb::Item call(std::span<const xb::Item> args) override { return f_(args); }

 private:
  std::function<xb::Item(std::span<const xb::Item>)> f_;
};
inline xb::Item block(std::function<xb::Item(std::span<const xb::Item>)> f) {
  return xb::Item::block(xb::make<LambdaBlock>(std::move(f)));
}

inline std::string hex(const std::string& bytes) {
  std::string out;
  char buf[4];
  for (unsigned char c : bytes) {
    std::snprintf(buf, sizeof buf, "%02X", c);
    out += buf;
  }
  return out;
}

class DbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setUpRuntime();
    char tmpl[] = "/tmp/lexmere-db-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    saved_ = xb::sets();
    areas().closeAll();
    areas().select(1);
  }
  void TearDown() override {
    {
      xb::ErrorBlockScope none{xb::Item()};
      try {
        areas().closeAll();
      } catch (...) {
      }
    }
    xb::sets() = saved_;
    std::filesystem::remove_all(dir_);
  }

  static xb::rdd::AreaTable& areas() { return xb::rdd::AreaTable::global(); }
  static xb::rdd::WorkArea& area() { return *areas().currentArea(); }

  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  // The path as a string literal of the dialect.
  std::string lit(const std::string& name) const { return "'" + path(name) + "'"; }
  static xb::Item eval(const std::string& expr) { return xb::macro::eval(expr); }
  static xb::Item call(std::string_view name, std::initializer_list<xb::Item> args = {}) {
    return xb::callByName(name, std::span<const xb::Item>(args.begin(), args.size()));
  }

  // Runs lxrun with -e for each expression in the test's folder: what it
  // printed, with its exit status; stderr goes to stderr.txt. `limits` are
  // shell commands run first (ulimit, trap).
  std::string lxrun(const std::vector<std::string>& expressions, int* status, const std::string& limits = "") {
    std::string cmd = "cd '" + dir_ + "' && " + limits + " '" LEXMERE_LXRUN "'";
    for (const std::string& e : expressions) cmd += " -e \"" + e + "\"";
    cmd += " 2>'" + path("stderr.txt") + "'";
    std::string out;
    FILE* p = ::popen(cmd.c_str(), "r");
    char buf[4096];
    while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    int st = ::pclose(p);
    *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return out;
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
  bool exists(const std::string& name) const { return std::filesystem::exists(path(name)); }
  // Overwrites bytes of a file at an offset.
  void patch(const std::string& name, size_t offset, const std::string& bytes) const {
    std::fstream f(path(name), std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(static_cast<std::streamoff>(offset));
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  std::string bytesAt(const std::string& name, uint64_t offset, size_t n) const {
    std::ifstream in(path(name), std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset));
    std::string out(n, '\0');
    in.read(out.data(), static_cast<std::streamsize>(n));
    out.resize(static_cast<size_t>(in.gcount()));
    return out;
  }

  // The error that f raises when no error block is installed (null: none).
  static xb::Ref<xb::ErrorObj> errorOf(const std::function<void()>& f) {
    xb::ErrorBlockScope none{xb::Item()};
    try {
      f();
    } catch (const xb::ErrorThrow& e) {
      return e.error();
    }
    return {};
  }

  std::string dir_;
  xb::Sets saved_;
};

}  // namespace lexmere::dbtest
