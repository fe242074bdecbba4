// What the comparative tests share: the system's functions registered once,
// a private folder per test with its own log folder, a scripted host, the
// settings and the stability list as at program start, and wordlists built
// meaning by meaning.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "compar/glotto_settings.h"
#include "compar/comparative_files.h"
#include "compar/stability_list.h"
#include "compar/table_access.h"
#include "runtime/core/error.h"
#include "runtime/core/host.h"
#include "runtime/core/macro.h"
#include "runtime/core/memvar.h"
#include "runtime/core/sets.h"
#include "runtime/rdd/area_table.h"
#include "shell/cfg_slots.h"

namespace lexmere {
void registerCoreModules();
}

namespace lexmere::compar::test {

// One meaning of a two-language wordlist: the root numbers of ABC and DEF
// (0 not entered, negative no data).
struct Roots {
  int abc = 0, def = 0;
};

// The position of a meaning word in the list (1-based).
inline int meaningNumber(const std::string& word) {
  const std::vector<std::string>& w = meaningWords();
  for (size_t i = 0; i < w.size(); ++i)
    if (w[i] == word) return static_cast<int>(i + 1);
  return 0;
}

class ComparTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static const bool once = [] {
      registerCoreModules();
      return true;
    }();
    (void)once;
    char tmpl[] = "/tmp/lexmere-compar-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    std::filesystem::create_directory(dir_ + "/logs");
    // CFG with the log folder and the dictionary folder in the test's own.
    xb::memvar::declarePublic("CFG")->value = xb::Item::array(static_cast<size_t>(shell::kCfgSlots));
    shell::cfg_set(shell::CFG_LOGPATH, xb::Item::string(dir_ + "/logs/"));
    shell::cfg_set(shell::CFG_DICTIONARY, xb::Item::string(dir_));
    xb::rdd::AreaTable::global().closeAll();
    xb::rdd::AreaTable::global().select(1);
    resetGlotto();
    xb::sets().decimals = 2;  // a genealogy leaves 3
    resetStabilityList();
    previousHost_ = xb::setHost(&host);
  }
  void TearDown() override {
    xb::setHost(previousHost_);
    {
      xb::ErrorBlockScope none{xb::Item()};
      try {
        xb::rdd::AreaTable::global().closeAll();
      } catch (...) {
      }
    }
    std::filesystem::remove_all(dir_);
  }

  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  std::string lit(const std::string& name) const { return "'" + path(name) + "'"; }
  xb::Item eval(const std::string& expr) { return xb::macro::eval(expr); }

  std::string readFile(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  void writeFile(const std::string& name, const std::string& text) const {
    std::ofstream(path(name), std::ios::binary) << text;
  }
  // Everything logged so far.
  std::string logText() const {
    std::string all;
    for (const auto& e : std::filesystem::directory_iterator(dir_ + "/logs")) {
      std::ifstream in(e.path(), std::ios::binary);
      std::stringstream ss;
      ss << in.rdbuf();
      all += ss.str();
    }
    return all;
  }

  // The wordlist <name> for ABC and DEF, its 110 meanings given by roots(n),
  // the dates of fixation in record 1; left open and selected.
  void makeWordlist(const std::string& name, const std::function<Roots(int)>& roots, const std::string& dateAbc = "20",
                    const std::string& dateDef = "20") {
    ASSERT_TRUE(createWordlist(path(name), {"abc", "def"}));
    int area = openTable(path(name), "", false, false);
    ASSERT_GT(area, 0);
    xb::rdd::WorkArea& a = *currentArea();
    a.goTo(1);
    a.putValue(3, xb::Item::string(dateAbc));
    a.putValue(5, xb::Item::string(dateDef));
    for (int n = 1; n <= 110; ++n) {
      a.goTo(static_cast<uint32_t>(n + 1));
      Roots r = roots(n);
      a.putValue(3, xb::Item::string("a" + std::to_string(n)));
      a.putValue(4, xb::Item::integer(r.abc));
      a.putValue(5, xb::Item::string("d" + std::to_string(n)));
      a.putValue(6, xb::Item::integer(r.def));
    }
    a.flush();
  }

  xb::ScriptedHost host;
  std::string dir_;

 private:
  xb::Host* previousHost_ = nullptr;
};

}  // namespace lexmere::compar::test
