// What the collation and sound tests share: the run time with its table
// functions and the matching functions, expressions evaluated as scripts
// evaluate them, and the areas closed after each test.
#pragma once

#include <string>

#include "runtime/core/error.h"
#include "runtime/core/evalfuncs.h"
#include "runtime/core/macro.h"
#include "runtime/core/memvar.h"
#include "runtime/rdd/rdd.h"
#include "runtime/rtl/rtl.h"
#include "text/collation.h"
#include "text/match_functions.h"
#include "text_fixture.h"

namespace lexmere::text::testing {

class MatchTest : public TextTest {
 protected:
  static void SetUpTestSuite() {
    static const bool once = [] {
      xb::registerEvalFunctions();
      xb::registerRtl();
      xb::registerRdd();
      register_match_functions();
      return true;
    }();
    (void)once;
  }
  void TearDown() override {
    {
      xb::ErrorBlockScope none{xb::Item()};
      try {
        xb::macro::eval("DBCLOSEALL()");
      } catch (...) {
      }
    }
    reset_collation();
    // Leave the public variables as the other tests of this program expect them.
    for (const char* name : {"_EXTSEQ", "GR_EXTSEQ"}) xb::memvar::declarePublic(name)->value = xb::str("");
    xb::memvar::declarePublic("CFG")->value = xb::Item();
    TextTest::TearDown();
  }
  static xb::Item eval(const std::string& expr) { return xb::macro::eval(expr); }
  // A path in the test's folder as a string literal of the dialect.
  std::string lit(const std::string& name) const { return "'" + temp(name) + "'"; }
};

}  // namespace lexmere::text::testing
