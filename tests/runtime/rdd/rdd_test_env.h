// What the table tests share: the run time set up once, a private folder
// per test, file helpers and the error an operation raises.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "runtime/core/error.h"
#include "runtime/core/evalfuncs.h"
#include "runtime/core/macro.h"
#include "runtime/core/sets.h"
#include "runtime/rdd/area_table.h"
#include "runtime/rdd/driver.h"
#include "runtime/rdd/rdd.h"
#include "runtime/rdd/table_ops.h"
#include "runtime/rtl/rtl.h"

namespace xb::rddtest {

inline void setUpRuntime() {
  static const bool once = [] {
    registerEvalFunctions();
    registerRtl();
    registerRdd();
    return true;
  }();
  (void)once;
}

// A code block written in C++.
class LambdaBlock final : public BlockObj {
 public:
  explicit LambdaBlock(std::function<Item()> f) : f_(std::move(f)) {}
  Item call(std::span<const Item>) override { return f_(); }

 private:
  std::function<Item()> f_;
};
inline Item block(std::function<Item()> f) { return Item::block(make<LambdaBlock>(std::move(f))); }

class TableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setUpRuntime();
    char tmpl[] = "/tmp/lexmere-rdd-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    saved_ = sets();
    rdd::AreaTable::global().closeAll();
    rdd::AreaTable::global().select(1);
  }
  void TearDown() override {
    {
      ErrorBlockScope none{Item()};
      try {
        rdd::AreaTable::global().closeAll();
      } catch (...) {
      }
    }
    sets() = saved_;
    std::filesystem::remove_all(dir_);
  }

  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  // The path as a string literal of the dialect.
  std::string lit(const std::string& name) const { return "'" + path(name) + "'"; }
  Item eval(const std::string& expr) { return macro::eval(expr); }

  std::string readFile(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  void writeFile(const std::string& name, const std::string& data) const {
    std::ofstream(path(name), std::ios::binary | std::ios::trunc) << data;
  }
  // Overwrites bytes of a file at an offset.
  void patch(const std::string& name, size_t offset, const std::string& bytes) const {
    std::string d = readFile(name);
    if (d.size() < offset + bytes.size()) d.resize(offset + bytes.size(), '\0');
    d.replace(offset, bytes.size(), bytes);
    writeFile(name, d);
  }
  void truncateFile(const std::string& name, size_t size) const { std::filesystem::resize_file(path(name), size); }

  // The error that f raises when no error block is installed (null: none).
  static Ref<ErrorObj> errorOf(const std::function<void()>& f) {
    ErrorBlockScope none{Item()};
    try {
      f();
    } catch (const ErrorThrow& e) {
      return e.error();
    }
    return {};
  }

  std::string dir_;
  Sets saved_;
};

}  // namespace xb::rddtest
