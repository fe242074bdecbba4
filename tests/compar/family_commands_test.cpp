// The whole-family commands: pair matrices of two families, combined
// matrices, bootstrap support, the genealogy command and the menu
// dispatcher with its forms played by a scripted user.
#include <glib.h>
#include <unistd.h>

#include "compar/bootstrap.h"
#include "compar/compar_menu.h"
#include "compar/family_pair_matrix.h"
#include "compar/genealogy_command.h"
#include "compar/glotto_form.h"
#include "compar/matrix_combining.h"
#include "compar_test_env.h"
#include "dbwin/display_reads.h"
#include "runtime/core/blanks.h"
#include "runtime/core/registry.h"
#include "shell/native_block.h"

namespace lexmere::compar::test {
namespace {

using xb::Item;
using FormTurn = xb::ScriptedHost::FormTurn;

// Replaces a registered function for one test and puts the former back.
class StandIn {
 public:
  StandIn(const std::string& name, shell::NativeBlock::Body body) : name_(name) {
    if (const xb::Function* f = xb::Registry::global().find(name)) saved_ = *f;
    xb::Item block = shell::make_native_block(std::move(body));
    xb::Registry::global().addBlock(name, xb::Ref<xb::BlockObj>(block.asBlock()), xb::kSideEffect);
  }
  // The registry cannot forget a name: a function that was not there before
  // becomes one that does nothing, so no later call reaches this test's
  // captures.
  ~StandIn() {
    if (!saved_) {
      xb::Item none = shell::make_native_block([](std::span<const Item>) { return Item(); });
      xb::Registry::global().addBlock(name_, xb::Ref<xb::BlockObj>(none.asBlock()), xb::kSideEffect);
    } else if (saved_->fn) {
      xb::Registry::global().add(name_, saved_->fn, saved_->flags);
    } else {
      xb::Registry::global().addBlock(name_, saved_->block, saved_->flags);
    }
  }

 private:
  std::string name_;
  std::optional<xb::Function> saved_;
};

class FamilyCommands : public ComparTest {
 protected:
  // A wordlist of the languages; roots(meaning, language index) gives the
  // root numbers; dates of fixation 20. Closed again.
  void makeFamily(const std::string& name, const std::vector<std::string>& languages,
                  const std::function<int(int, size_t)>& roots) {
    ASSERT_TRUE(createWordlist(path(name), languages));
    int area = openTable(path(name), "", false, false);
    ASSERT_GT(area, 0);
    xb::rdd::WorkArea& a = *currentArea();
    for (int n = 0; n <= 110; ++n) {
      a.goTo(static_cast<uint32_t>(n + 1));
      for (size_t l = 0; l < languages.size(); ++l) {
        int pos = static_cast<int>(3 + 2 * l);
        a.putValue(pos, Item::string(n == 0 ? "20" : languages[l] + std::to_string(n)));
        if (n > 0) a.putValue(pos + 1, Item::integer(roots(n, l)));
      }
    }
    a.flush();
    closeArea(area);
  }
  // The link file "<name>1.dbf" of a family: the root numbers of each
  // language per meaning, and the ancestor's name.
  void makeLinkFile(const std::string& name, const std::vector<std::string>& languages, const std::string& family,
                    const std::function<int(int, size_t)>& roots) {
    std::vector<NewField> f = {{"NUMBER", 'N', 3, 0, ""}};
    for (const std::string& l : languages) {
      f.push_back({xb::upperAscii(l) + "NUM1", 'N', 4, 0, ""});
      f.push_back({xb::upperAscii(l) + "NUM2", 'N', 4, 0, ""});
    }
    f.push_back({"FAMILY", 'C', 20, 0, ""});
    ASSERT_TRUE(createTable(path(name + "1"), f));
    int area = openTable(path(name + "1"), "", false, false);
    ASSERT_GT(area, 0);
    xb::rdd::WorkArea& a = *currentArea();
    for (int n = 1; n <= 100; ++n) {
      a.append(true);
      a.putValue(1, Item::integer(n));
      for (size_t l = 0; l < languages.size(); ++l) a.putValue(static_cast<int>(2 + 2 * l), Item::integer(roots(n, l)));
      if (n == 1) a.putValue(a.fieldCount(), Item::string(family));
    }
    a.flush();
    closeArea(area);
  }
  // The cells of a matrix by row language and column field.
  std::map<std::string, std::map<std::string, double>> cells(const std::string& table) {
    std::map<std::string, std::map<std::string, double>> out;
    KeepSelectedArea keep;
    int area = openTable(path(table), "", true, true);
    EXPECT_GT(area, 0);
    if (!area) return out;
    xb::rdd::WorkArea& m = *areaAt(area);
    for (m.goTop(); !m.eof(); m.skip(1)) {
      std::string row = fieldText(m, 1);
      for (int f = 2; f <= m.fieldCount(); ++f) out[row][m.fieldName(f)] = fieldNumber(m, f);
    }
    closeArea(area);
    return out;
  }
  std::vector<std::string> files() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir_))
      if (e.is_regular_file()) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  static FormTurn ok(std::vector<std::pair<size_t, std::string>> edits = {}) {
    FormTurn t;
    t.edits = std::move(edits);
    return t;
  }
};

TEST_F(FamilyCommands, PairMatrixOfTwoFamilies) {
  auto within = [](int n, size_t) { return n; };
  makeFamily("fama", {"abc", "def"}, within);
  makeFamily("famb", {"ghi", "jkl"}, within);
  auto link = [](int n, size_t) { return n <= 80 ? n : 1000 + n; };
  makeLinkFile("fama", {"abc", "def"}, "proto", link);
  makeLinkFile("famb", {"ghi", "jkl"}, "PROTO ", [](int n, size_t) { return n; });
  eval("GLOTTOCHRONOLOGY_METHOD('Standard', 5, 110, 110, 110)");
  ASSERT_TRUE(eval("ONECOUNT(" + lit("fama") + ")").asLogical());
  ASSERT_TRUE(eval("ONECOUNT(" + lit("famb") + ")").asLogical());
  host.forms.push_back(ok({{0, path("famb.dbf")}, {1, path("fama.dbf")}, {2, "Standard"}}));
  twocount(1);
  auto c = cells("fama-famb.dbf");
  ASSERT_EQ(c.size(), 4u);
  EXPECT_DOUBLE_EQ(c["ABC"]["GHI"], 0.8);  // 80 of 100 meanings
  EXPECT_DOUBLE_EQ(c["DEF"]["JKL"], 0.8);
  EXPECT_NEAR(c["GHI"]["ABC"], 50.8, 1e-9);
  EXPECT_DOUBLE_EQ(c["ABC"]["DEF"], 1.0);  // copied from famacalc
  EXPECT_DOUBLE_EQ(c["DEF"]["ABC"], 51.0);
  EXPECT_DOUBLE_EQ(c["GHI"]["JKL"], 1.0);  // copied from fambcalc
  EXPECT_EQ(host.consoleTitles.back(), "Calculating...");

  // A family sharing a language code with the other stops CRETWO.
  makeFamily("famc", {"abc", "xyz"}, within);
  EXPECT_TRUE(cretwo(path("fama"), path("famc")).empty());
  EXPECT_EQ(host.shown.back().text, "Duplicate ABC field! Please change your data!");
  EXPECT_EQ(host.shown.back().title, "Error");
  EXPECT_FALSE(std::filesystem::exists(path("fama-famc.dbf")));

  // Unrelated families.
  makeLinkFile("famc", {"abc", "xyz"}, "other", link);
  ASSERT_TRUE(eval("ONECOUNT(" + lit("famc") + ")").asLogical());
  host.forms.push_back(ok({{0, path("famb.dbf")}, {1, path("famc.dbf")}}));
  twocount(1);
  EXPECT_EQ(host.shown.back().text,
            "Families not related. Check your data in the following files: famb1, famc1");

  // Combining the two families' matrices with their pair matrix.
  ASSERT_TRUE(combine({path("FAMA"), path("FAMB")}, path("allcalc")));
  auto all = cells("allcalc.dbf");
  ASSERT_EQ(all.size(), 4u);
  EXPECT_DOUBLE_EQ(all["ABC"]["DEF"], 1.0);
  EXPECT_DOUBLE_EQ(all["ABC"]["GHI"], 0.8);
  EXPECT_NEAR(all["JKL"]["DEF"], 50.8, 1e-9);
  EXPECT_FALSE(combine({path("fama"), path("famc")}, path("nonecalc")));
  EXPECT_EQ(host.shown.back().text, "Please run 'Processing whole families' for FAMA and FAMC.");

  // A result named after what it reads (a family's matrix, its wordlist,
  // the pair matrix, by any spelling) is refused before anything is
  // written: every input stays as it was.
  ASSERT_EQ(::symlink("famacalc.dbf", path("linkcalc.dbf").c_str()), 0);
  const std::string fama = readFile("famacalc.dbf") + readFile("fama.dbf") + readFile("fama-famb.dbf");
  for (const std::string& target : {path("famacalc"), path("FAMAcalc"), path("./famacalc"), path("linkcalc"),
                                    path("fama"), path("fama-famb")}) {
    host.shown.clear();
    EXPECT_FALSE(combine({path("FAMA"), path("FAMB")}, target)) << target;
    ASSERT_FALSE(host.shown.empty()) << target;
    EXPECT_NE(host.shown.back().text.find("Cannot write"), std::string::npos) << host.shown.back().text;
    EXPECT_EQ(readFile("famacalc.dbf") + readFile("fama.dbf") + readFile("fama-famb.dbf"), fama) << target;
  }
}

TEST_F(FamilyCommands, BootstrapCountsTheGroupsFoundAgain) {
  // The first 30 meanings are shared by all; beyond them AAA and BBB share
  // every root, and DDD shares as many with CCC as with AAA and BBB, so
  // the resamples disagree about DDD.
  makeFamily("boot", {"aaa", "bbb", "ccc", "ddd"}, [](int n, size_t l) {
    if (n <= 30) return n;
    if (l < 2) return 1000 + n;
    if (l == 2) return 2000 + n;
    return n % 5 < 2 ? 2000 + n : n % 5 < 4 ? 1000 + n : 3000 + n;
  });
  eval("GLOTTOCHRONOLOGY_METHOD('Standard', 5, 110, 110, 110)");
  ASSERT_TRUE(eval("ONECOUNT(" + lit("boot") + ")").asLogical());
  Item tree = eval("PERC2TREE(CALC2ARRAY(" + lit("boot") + "))");
  Item groups = tree_leafgroups(tree);
  ASSERT_EQ(groups.arrayLen(), 3u);
  std::vector<std::string> texts;
  for (const Item& g : groups.elements()) texts.push_back(g.elements()[0].asString());
  EXPECT_EQ(texts, (std::vector<std::string>{"AAA,BBB,", "AAA,BBB,DDD,", "AAA,BBB,CCC,DDD,"}));

  std::vector<std::string> before = files();
  glotto().generator = "Mersenne Twister PRNG";
  g_random_set_seed(7);
  bootstrap_tree(path("boot.dbf"), tree, 10);
  EXPECT_EQ(files(), before);  // the resamples lived in the private temporary folder
  std::vector<int64_t> percents;
  for (size_t i = 0; i < 3; ++i) percents.push_back(tree.elements()[i].elements()[3].asInt());
  EXPECT_EQ(percents, (std::vector<int64_t>{100, 80, 100}));  // 8 of 10 resamples keep DDD with AAA, BBB
  EXPECT_NE(host.console.find("Bootstrap resampling, iteration 10..."), std::string::npos);
  EXPECT_NE(host.console.find("Original leaf groupings: "), std::string::npos);

  // Kept resamples carry their names beside the wordlist; MSVCRT rand()
  // draws stay within the list.
  glotto().generator = "MSVCRT rand()";
  Item none = Item::array();
  EXPECT_TRUE(bootstrap_iteration(path("boot.dbf"), 110, none, 3, true));
  EXPECT_TRUE(std::filesystem::exists(path("boot_bootstrap3.dbf")));
  EXPECT_TRUE(std::filesystem::exists(path("boot_bootstrap3calc.dbf")));
  int area = openTable(path("boot_bootstrap3.dbf"), "", true, true);
  xb::rdd::WorkArea& a = *areaAt(area);
  EXPECT_EQ(a.recCount(), 111u);  // the dates and one record per drawn meaning
  a.goTo(111);
  EXPECT_EQ(fieldNumber(a, 1), 110);
  EXPECT_EQ(fieldText(a, 2), stabilityList(110)[109].word);
  closeArea(area);
}

TEST_F(FamilyCommands, GenealogyCommandPreparesPairsAndDatesFiles) {
  StandIn treebox("TREEBOX", [](std::span<const Item>) { return Item(); });
  auto within = [](int n, size_t) { return n; };
  makeFamily("baltic", {"lit", "lav"}, within);
  makeFamily("slavic", {"rus", "pol"}, within);
  ASSERT_TRUE(cretwo(path("baltic"), path("slavic")).size());
  genealogy_of(path("baltic-slavic"));
  EXPECT_TRUE(std::filesystem::exists(path("balsla.dbf")));
  EXPECT_TRUE(std::filesystem::exists(path("balslacalc.dbf")));
  EXPECT_EQ(host.shown.back().text, "Files created: " + path("balsla.dbf") + " and " + path("balslacalc.dbf") +
                                        " (equivalent to baltic-slavic)\n You may safely delete them afterwards.");
  // The dates file has every language field of both wordlists, dated 20.
  int area = openTable(path("balsla.dbf"), "", true, true);
  ASSERT_GT(area, 0);
  EXPECT_EQ(areaAt(area)->fieldCount(), 4);
  areaAt(area)->goTop();
  EXPECT_EQ(fieldText(*areaAt(area), fieldPos(*areaAt(area), "POL")), "20");
  closeArea(area);
  // Again: both derived files exist; No keeps them.
  host.answers.push_back(xb::ID_NO);
  genealogy_of(path("baltic-slavic"));
  EXPECT_EQ(host.shown.back().text, "Please, rename your files first. Program aborted.");

  // A matrix without a wordlist gets a dates file to fill in.
  std::filesystem::copy_file(path("baltic-slavic.dbf"), path("lonecalc.dbf"));
  genealogy_of(path("lone"));
  EXPECT_EQ(host.shown.back().title, "Done");
  EXPECT_TRUE(std::filesystem::exists(path("lone.dbf")));
  genealogy_of(path("nothing"));
  EXPECT_EQ(host.shown.back().text, "File not found: " + path("nothingcalc.dbf") +
                                        "\nGlottochronology for all languages should be done first!");
}

TEST_F(FamilyCommands, LanguageListsAndTheSettingsItems) {
  const std::pair<const char*, bool> lists[] = {
      {"abc,def", true}, {"abc", true}, {"abc, def", false}, {"ab,cde", false}, {"abc,de1", false}, {"", false}};
  for (auto [text, valid] : lists)
    EXPECT_EQ(eval(std::string("VALIDLANGLIST('") + text + "')").asLogical(), valid) << text;

  // Experimental greys the rate out, Swadesh brings it back with 14; a
  // rank limit beyond the list length chosen is refused.
  std::vector<shell::DialogItem> items;
  addSettingsItems(items, {true, true});
  auto d = shell::dialog_new("Settings", "");
  for (auto& it : items) shell::dialog_add_item(*d, std::move(it));
  FormTurn experimental = ok({{0, "Experimental"}, {2, "100"}, {3, "105"}});
  experimental.inspect = [](xb::FormDriver& f) {
    EXPECT_FALSE(f.itemEnabled(1));
    EXPECT_EQ(f.focusedItem(), 3);  // the rank limit was refused
  };
  FormTurn swadesh = ok({{0, "Swadesh"}, {3, "100"}, {4, "100"}});
  swadesh.inspect = [](xb::FormDriver& f) {
    EXPECT_TRUE(f.itemEnabled(1));
    EXPECT_EQ(xb::trimmedSpaces(f.itemShown(1)), "14.00");
  };
  host.forms = {experimental, swadesh};
  auto v = shell::dialog_run_form(*d);
  ASSERT_TRUE(v.has_value());
  storeSettings(*v, 0);
  EXPECT_EQ(glotto().method, Method::Swadesh);
  EXPECT_EQ(glotto().listLength, 100);
  EXPECT_EQ(glotto().rankLimit, 100);
}

TEST_F(FamilyCommands, CommandsRestoreTheAreasAndTheReadSwitch) {
  std::vector<std::string> switches;
  StandIn allow("DBFALLOW", [&](std::span<const Item> args) {
    if (!args.empty() && args[0].isLogical()) {
      switches.push_back(args[0].asLogical() ? "T" : "F");
      dbwin::set_reads_allowed(args[0].asLogical());
    }
    return Item::logical(dbwin::reads_allowed());
  });
  makeWordlist("fam", [](int) { return Roots{1, 1}; }, "0", "20");
  closeArea(currentAreaNumber());
  xb::rdd::AreaTable::global().select(3);
  // Two languages in one family: the missing date is asked for and written,
  // the result box offers details, the next choice is cancelled.
  host.forms = {ok({{0, path("fam.dbf")}, {1, "Standard"}}), ok({{0, "ABC"}, {1, "DEF"}}), ok({{0, "20"}})};
  host.answers = {xb::ID_NO};
  compar(kTwoLanguagesOneFamily);
  ASSERT_FALSE(host.shown.empty());
  EXPECT_EQ(host.shown.back().text,
            "LANGUAGES: ABC DEF\nPERCENT: 100%\nDATING: Circa 1950 A.D.\nPress Yes for details");
  EXPECT_EQ(host.shown.back().title, "Result");
  EXPECT_EQ(host.formTitles, (std::vector<std::string>{
                                 "Dating the divergence of two languages within a family", "Choose two of fam languages",
                                 "Please enter date of fixation (in centuries B.C. or A.D.) for the ABC list:",
                                 "Choose two of fam languages"}));
  EXPECT_EQ(currentAreaNumber(), 3);
  for (int area = 1; area <= 20; ++area) EXPECT_EQ(areaAt(area), nullptr) << area;
  EXPECT_EQ(switches, (std::vector<std::string>{"F", "T"}));
  int area = openTable(path("fam.dbf"), "", true, true);
  areaAt(area)->goTo(1);
  EXPECT_EQ(fieldText(*areaAt(area), 3), "20");
  closeArea(area);

  // A wrong answer to the date question ends the command.
  area = openTable(path("fam.dbf"), "", false, false);
  areaAt(area)->goTo(1);
  fieldPut(*areaAt(area), 5, Item::string("0"));
  closeArea(area);
  host.forms = {ok({{0, path("fam.dbf")}}), ok({{0, "ABC"}, {1, "DEF"}}), ok({{0, "0"}})};
  compar(kTwoLanguagesOneFamily);
  EXPECT_EQ(host.shown.back().text, "Wrong answer! Program aborted.");
  EXPECT_TRUE(host.forms.empty());
  EXPECT_NE(logText().find("ERROR: Wrong answer! Program aborted."), std::string::npos);

  // Two families with different ancestors.
  makeFamily("fama", {"abc", "def"}, [](int n, size_t) { return n; });
  makeFamily("famb", {"ghi", "jkl"}, [](int n, size_t) { return n; });
  makeLinkFile("fama", {"abc", "def"}, "one", [](int n, size_t) { return n; });
  makeLinkFile("famb", {"ghi", "jkl"}, "two", [](int n, size_t) { return n; });
  host.forms = {ok({{0, path("fama.dbf")}, {1, path("famb.dbf")}})};
  switches.clear();
  xb::rdd::AreaTable::global().select(3);
  compar(kTwoLanguagesTwoFamilies);
  EXPECT_EQ(host.shown.back().text, "Families not related. Check your data in the fama1 and famb1 files.");
  EXPECT_EQ(switches, (std::vector<std::string>{"F", "T"}));
  EXPECT_EQ(currentAreaNumber(), 3);
}

TEST_F(FamilyCommands, WholeFamilyCommandDrawsTheTreeWithBootstrapValues) {
  std::vector<Item> drawn;
  StandIn treebox("TREEBOX", [&](std::span<const Item> args) {
    drawn.assign(args.begin(), args.end());
    return Item();
  });
  std::vector<std::string> browsed;
  StandIn browse("BROWSENEW", [&](std::span<const Item> args) {
    if (!args.empty()) browsed.push_back(args[0].asString());
    return Item();
  });
  makeFamily("fam", {"aaa", "bbb", "ccc"}, [](int n, size_t l) { return l == 2 && n % 2 ? 1000 + n : n; });
  // Items: 0 family, 1-5 settings, 6 show tree, 7 distance, 8 bootstrap,
  // 9 iterations, 10 keep, 11 generator.
  FormTurn turn = ok({{0, path("fam.dbf")}, {1, "Standard"}, {9, "2"}});
  turn.clicks = {8};
  host.forms = {turn};
  compar(kAllLanguagesOneFamily);
  ASSERT_EQ(drawn.size(), 4u);
  EXPECT_EQ(drawn[1].asString(), "fam");
  Item tree = drawn[2];
  ASSERT_GE(tree.arrayLen(), 2u);
  EXPECT_EQ(tree.elements()[0].arrayLen(), 4u);  // the oldest split carries its percentage
  EXPECT_EQ(tree.elements()[0].elements()[3].asInt(), 100);
  EXPECT_EQ(host.consoleTitles.front(), "Calculating...");
  EXPECT_TRUE(browsed.empty());

  // Without "Show tree": the rpt matrix opens in a browse.
  FormTurn noTree = ok({{0, path("fam.dbf")}});
  noTree.clicks = {6};
  host.forms = {noTree};
  compar(kAllLanguagesOneFamily);
  EXPECT_EQ(browsed, std::vector<std::string>{path("famrpt.dbf")});
}

}  // namespace
}  // namespace lexmere::compar::test
