// A generated table searched through lxrun, against the records that an
// independent reading of the same values (a CSV read by Python's csv module)
// says a full-text search must give: the variable-field hits in heap (here
// record) order, then the character-field hits, memo fields not searched.
#include <filesystem>
#include <fstream>

#include "../runtime/core/lxrun_process.h"
#include "dbwin_test_env.h"

namespace lexmere::dbwin::test {
namespace {

// A record's word k is kWords[(r*k + k) % 10]. For example, record 7 with k = 3 gives index 24 %
// 10 = 4, "moraine", which becomes that record's name.
const char* const kWords[] = {"amber", "lumen", "orange", "coral", "moraine", "plume", "sorrel", "tundra", "flora", "velum"};


using GeneratedSearchTest = DbwinTest;

TEST_F(GeneratedSearchTest, LxcontinueGivesTheRecordsTheCsvSays) {
  if (!std::filesystem::exists("/usr/bin/python3")) GTEST_SKIP() << "python3 is not installed";
  const int records = 300;
  std::string file = path("g.dbf");
  std::ofstream csv(path("g.csv"));
  csv << "name,num,day,flag,note,text\n";
  std::vector<std::vector<xb::Item>> rows;
  for (int r = 1; r <= records; ++r) {
    auto word = [&](int k) { return std::string(kWords[(r * k + k) % 10]); };
    std::string name = r % 7 == 0 ? word(3) : "n" + std::to_string(r);
    std::string note = word(5) + " note";
    // Every fourth record has empty text, and every eleventh gets 600 extra characters appended.
    std::string text = r % 4 == 0 ? "" : word(2) + " " + word(7) + (r % 11 == 0 ? std::string(600, 'z') : "");
    rows.push_back({xb::str(name), xb::num(r * 3), xb::Item::date(2451545 + r), xb::lgc(r % 2 == 0), xb::str(note),
                    xb::str(text)});
    // The date column is left empty because only the name and text columns take part in the
    // expected search.
    csv << name << "," << r * 3 << ",," << (r % 2 == 0 ? "T" : "F") << "," << note << "," << text << "\n";
  }
  csv.close();
  makeTable("g.dbf", "NAME,C,20:NUM,N,6:DAY,D,8:FLAG,L,1:NOTE,M,10:TEXT,V,6:", rows);

  // The search words are given in mixed case; Python compares them lower-cased.
  for (const char* wanted : {"ORA", "lum", "tundra"}) {
    std::string expected = commandOutput(
        "/usr/bin/python3 -c \"import csv,sys\n"
        "rows = list(csv.DictReader(open(sys.argv[1])))\n"
        "t = sys.argv[2].lower()\n"
        "heap = [i + 1 for i, r in enumerate(rows) if t in r['text'].lower()]\n"
        "dbf = [i + 1 for i, r in enumerate(rows) if t in r['name'].lower() and i + 1 not in heap]\n"
        "print(','.join(str(n) for n in heap + dbf))\" '" + path("g.csv") + "' " + wanted);
    // An empty expected list would make the comparison below prove nothing.
    ASSERT_FALSE(expected.empty()) << wanted;
    // The first LXCONTINUE starts the search; each later call continues it until Eof. The 300
    // iterations are enough even if every record matched.
    auto r = lxtest::evalWithLxrun({
        "LXUSE('" + file + "', 1)",
        std::string("found := {LXCONTINUE(1, '") + wanted + "', 0, .T., .F., .F., '')}",
        "AEval(Array(" + std::to_string(records) + "), {|| IIf(Eof(), NIL, AAdd(found, LXCONTINUE(1)))})",
        "joined := ''",
        "AEval(found, {|n, i| joined += IIf(i > 1, ',', '') + LTrim(Str(n))})",
        "joined",
    });
    ASSERT_EQ(r.status, 0) << r.err;
    // The joined list must equal the hits Python found, followed by 300, the value the search
    // yields once it runs past its last hit.
    EXPECT_EQ(lxtest::lastLine(r.out), expected + "," + std::to_string(records)) << wanted;
    // Running past the end must also print "End of search!" on the error stream.
    EXPECT_NE(r.err.find("End of search!"), std::string::npos) << wanted;
  }
}

}  // namespace
}  // namespace lexmere::dbwin::test
