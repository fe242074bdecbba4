// The table functions as scripts and expressions call them: names,
// argument orders and results of the dialect, aliases and (n)->(expr),
// orders, copying to tables and text files.
#include "rdd_test_env.h"

namespace xb::rddtest {
namespace {

// Each test starts with table people open as alias P in area 1, holding four records, on record 1.
class ScriptFunctions : public TableTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    // BORN is never assigned, so it stays blank in every record.
    eval("DBCREATE(" + lit("people") + ", {{'NAME','C',10,0},{'AGE','N',3,0},{'BORN','D',8,0},{'NOTE','M',10,0}})");
    eval("DBUSEAREA(.T., 'DBFNTX', " + lit("people") + ", 'P', .F.)");
    // Bob and Dee share age 25, which the seeks, the sort and the total below depend on.
    const char* rows[][2] = {{"Ann", "31"}, {"Bob", "25"}, {"Cid", "47"}, {"Dee", "25"}};
    for (auto& r : rows)
      eval(std::string("DBAPPEND(), FIELDPUT(1, '") + r[0] + "'), FIELDPUT(2, " + r[1] + "), FIELDPUT(4, 'memo of " +
           r[0] + "')");
    eval("DBGOTOP()");
  }
  // Each string goes through macro::eval, so it is compiled as the dialect compiles it.
  std::string str(const std::string& expr) { return eval(expr).asString(); }
  int64_t num(const std::string& expr) { return eval(expr).asInt(); }
  bool lgc(const std::string& expr) { return eval(expr).asLogical(); }
};

TEST_F(ScriptFunctions, AreasAliasesAndFields) {
  EXPECT_EQ(num("SELECT()"), 1);
  EXPECT_EQ(num("SELECT('P')"), 1);
  // SELECT(0) answers the lowest free area without selecting it; ALIAS() on the next line is still
  // P.
  EXPECT_EQ(num("SELECT(0)"), 2);
  EXPECT_EQ(str("ALIAS()"), "P");
  EXPECT_TRUE(lgc("USED()"));
  EXPECT_EQ(num("FCOUNT()"), 4);
  EXPECT_EQ(num("FIELDPOS('age')"), 2);
  EXPECT_EQ(str("FIELDNAME(3)"), "BORN");
  EXPECT_EQ(str("FIELDTYPE(4) + STR(FIELDLEN(1),3) + STR(FIELDDEC(2),2)"), "M 10 0");
  EXPECT_EQ(num("LEN(DBSTRUCT())"), 4);
  EXPECT_EQ(str("DBSTRUCT()[2][2]"), "N");
  EXPECT_EQ(num("LASTREC()"), 4);
  EXPECT_EQ(num("RECCOUNT()"), 4);
  // Names resolve to fields of the current area first.
  EXPECT_EQ(str("NAME"), "Ann       ");
  eval("DBSELECTAREA(2)");
  EXPECT_FALSE(lgc("USED()"));
  // Aliased expressions run in area 1 and return to area 2, as SELECT() shows below; the DBSKIP(2)
  // still leaves P on record 3.
  EXPECT_EQ(str("P->NAME"), "Ann       ");
  EXPECT_EQ(num("(1)->(RECNO())"), 1);
  EXPECT_EQ(num("P->(DBSKIP(2), RECNO())"), 3);
  EXPECT_EQ(num("SELECT()"), 2);
  eval("DBSELECTAREA('P')");
  EXPECT_EQ(num("RECNO()"), 3);
  EXPECT_EQ(str("P->NOTE"), "memo of Cid");
  // Going past the last record lands on record LASTREC()+1, here 5, with EOF() true.
  eval("DBGOTO(99)");
  EXPECT_TRUE(lgc("EOF()"));
  EXPECT_EQ(num("RECNO()"), 5);
  EXPECT_EQ(str("RDDSETDEFAULT()"), "DBFNTX");
  // The leading 1 is the record's deletion flag byte.
  EXPECT_EQ(num("DBINFO(7)"), 1 + 10 + 3 + 8 + 10);  // DBI_GETRECSIZE
  EXPECT_EQ(str("DBINFO(10)"), path("people.dbf"));   // DBI_FULLPATH
  EXPECT_EQ(str("DBFIELDINFO(1, 2)"), "AGE");          // DBS_NAME
  EXPECT_EQ(num("RDDINFO(14)"), 1);                    // RDDI_MEMOTYPE: DBT
}

TEST_F(ScriptFunctions, OrdersAndSeek) {
  eval("ORDCREATE(" + lit("age") + ", 'BYAGE', 'AGE')");
  // The condition AGE < 40 admits Ann 31, Bob 25 and Dee 25, so YOUNG holds three keys.
  eval("ORDCONDSET('AGE < 40'), ORDCREATE(" + lit("name") + ", 'YOUNG', 'UPPER(NAME)', {|| UPPER(NAME)}, .F.)");
  // Without ADDITIVE the new order replaced the list.
  EXPECT_EQ(num("DBORDERINFO(9)"), 1);
  eval("ORDLISTADD(" + lit("age") + ")");
  EXPECT_EQ(str("ORDNAME(1) + ORDNAME(2)"), "YOUNGBYAGE");
  EXPECT_EQ(str("INDEXKEY(0)"), "UPPER(NAME)");
  EXPECT_EQ(num("INDEXORD()"), 1);
  EXPECT_EQ(num("ORDKEYCOUNT()"), 3);
  // ORDSETFOCUS answers the order that had focus before the switch.
  EXPECT_EQ(str("ORDSETFOCUS('BYAGE')"), "YOUNG");
  EXPECT_EQ(str("ORDKEY()"), "AGE");
  // BYAGE reads Bob 25, Dee 25, Ann 31, Cid 47, so the first 25 is record 2; seeking the last 25
  // with the third argument gives record 4 at key position 2.
  EXPECT_TRUE(lgc("DBSEEK(25)"));
  EXPECT_EQ(num("RECNO()"), 2);
  EXPECT_TRUE(lgc("DBSEEK(25, .F., .T.)"));
  EXPECT_EQ(num("RECNO()"), 4);
  EXPECT_EQ(num("ORDKEYNO()"), 2);
  // No key is 30; a plain seek goes to EOF, while a soft seek stops on the next larger key, Ann's
  // 31, yet still answers .F.
  EXPECT_FALSE(lgc("DBSEEK(30)"));
  EXPECT_TRUE(lgc("EOF()"));
  EXPECT_FALSE(lgc("DBSEEK(30, .T.)"));
  EXPECT_EQ(num("RECNO()"), 1);
  EXPECT_EQ(str("ORDBAGNAME()"), "age.ntx");
  EXPECT_EQ(str("ORDFNAME()"), dir_ + "/BYAGE");
  // COPY TO follows the controlling order.
  eval("__DBCOPY(" + lit("byage") + ", {'NAME'}), DBUSEAREA(.T., , " + lit("byage") + ")");
  std::string names;
  for (eval("DBGOTOP()"); !lgc("EOF()"); eval("DBSKIP()")) names += str("TRIM(NAME)");
  // Equal keys keep record order, so Bob comes before Dee.
  EXPECT_EQ(names, "BobDeeAnnCid");
  eval("DBCLOSEAREA(), DBSELECTAREA('P'), ORDSETFOCUS(0)");
  EXPECT_EQ(num("INDEXORD()"), 0);
  eval("ORDLISTCLEAR()");
  EXPECT_EQ(num("DBORDERINFO(9)"), 0);
}

TEST_F(ScriptFunctions, LocateEvalFilterAndRelation) {
  // Records 2 and 4 have age 25; the second continue finds nothing and leaves the area at EOF.
  eval("__DBLOCATE({|| AGE = 25})");
  EXPECT_TRUE(lgc("FOUND()"));
  EXPECT_EQ(num("RECNO()"), 2);
  eval("__DBCONTINUE()");
  EXPECT_EQ(num("RECNO()"), 4);
  eval("__DBCONTINUE()");
  EXPECT_FALSE(lgc("FOUND()"));
  EXPECT_TRUE(lgc("EOF()"));
  // Only ages above 25 are summed: 31 + 47 = 78.
  eval("M->total := 0, DBEVAL({|| M->total += AGE}, {|| AGE > 25})");
  EXPECT_EQ(num("M->total"), 78);
  // DBGOTOP and DBSKIP honour the filter, so they stop only on records 2 and 4.
  eval("DBSETFILTER({|| AGE = 25}, 'AGE = 25'), DBGOTOP()");
  EXPECT_EQ(str("DBFILTER()"), "AGE = 25");
  EXPECT_EQ(num("RECNO()"), 2);
  eval("DBSKIP()");
  EXPECT_EQ(num("RECNO()"), 4);
  eval("DBCLEARFILTER()");
  // A relation by record number into a second table.
  eval("DBCREATE(" + lit("pets") + ", {{'PET','C',8,0}}, 'DBFNTX', .T., 'PETS')");
  eval("DBAPPEND(), FIELDPUT(1, 'cat'), DBAPPEND(), FIELDPUT(1, 'dog'), DBSELECTAREA('P')");
  // P's record number is the key into PETS: record 2 gives dog, while record 3 is past PETS's two
  // records and leaves it at EOF.
  eval("DBSETRELATION('PETS', {|| RECNO()}, 'RECNO()'), DBGOTO(2)");
  EXPECT_EQ(str("PETS->PET"), "dog     ");
  eval("DBGOTO(3)");
  EXPECT_TRUE(lgc("PETS->(EOF())"));
}

TEST_F(ScriptFunctions, CopyAppendSortTotalAndUpdate) {
  // Only Ann, Bob and Dee pass AGE < 40.
  eval("__DBCOPY(" + lit("young") + ", {'NAME', 'AGE'}, {|| AGE < 40})");
  eval("DBUSEAREA(.T., , " + lit("young") + ")");
  EXPECT_EQ(num("LASTREC()"), 3);
  EXPECT_EQ(num("FCOUNT()"), 2);
  eval("DBCLOSEAREA(), DBSELECTAREA('P')");
  // Text files in the dialect's layouts, and back again.
  eval("__DBCOPY(" + lit("p.txt") + ", {'NAME','AGE','BORN'}, {|| RECNO() < 3}, , , , , 'DELIM')");
  // Names are quoted and trimmed, numbers trimmed, the blank date left empty, and each record ends
  // with CR LF.
  EXPECT_EQ(readFile("p.txt"), std::string("\"Ann\",31,\r\n\"Bob\",25,\r\n\x1A"));
  eval("__DBCOPY(" + lit("s.txt") + ", {'NAME','AGE'}, {|| RECNO() = 2}, , , , , 'SDF')");
  // SDF keeps fixed widths: NAME in 10 columns, then AGE in 3.
  EXPECT_EQ(readFile("s.txt"), std::string("Bob        25\r\n\x1A"));
  eval("__DBCOPY(" + lit("b.txt") + ", {'NAME','AGE'}, {|| RECNO() = 1}, , , , , 'DELIM', , , 'BLANK')");
  EXPECT_EQ(readFile("b.txt"), std::string("Ann 31\r\n\x1A"));
  // The comma inside quotes stays in the name, a bare LF ends a line, and Gus has only a name, so
  // his age stays 0.
  writeFile("in.txt", "\"Eve\",52,19700102\r\n\"Fay, Jr\",7\nGus\r\n\x1A");
  eval("__DBAPP(" + lit("in.txt") + ", , , , , , , 'DELIM')");
  EXPECT_EQ(num("LASTREC()"), 7);
  eval("DBGOTO(5)");
  EXPECT_EQ(str("NAME + STR(AGE, 3) + DTOS(BORN)"), "Eve        5219700102");
  eval("DBGOTO(6)");
  EXPECT_EQ(str("NAME"), "Fay, Jr   ");
  // Age descending puts Eve 52 first and Gus 0 last; Bob and Dee, both 25, are ordered by NAME.
  eval("__DBSORT(" + lit("sorted") + ", {'AGE/D', 'NAME'})");
  eval("DBUSEAREA(.T., , " + lit("sorted") + ", 'S')");
  std::string names;
  for (eval("DBGOTOP()"); !lgc("EOF()"); eval("DBSKIP()")) names += str("TRIM(NAME)") + ",";
  EXPECT_EQ(names, "Eve,Cid,Ann,Bob,Dee,Fay, Jr,Gus,");
  EXPECT_EQ(str("S->NOTE"), "");
  eval("DBGOTO(2)");
  EXPECT_EQ(str("NOTE"), "memo of Cid");  // memo values move with their records
  // TOTAL: one record per run of equal keys, AGE summed.
  eval("__DBTOTAL(" + lit("tot") + ", {|| AGE > 30}, {'AGE'})");
  eval("DBUSEAREA(.T., , " + lit("tot") + ", 'T')");
  EXPECT_EQ(num("LASTREC()"), 2);
  EXPECT_EQ(str("TRIM(NAME) + STR(AGE, 4)"), "Eve 130");
  eval("DBSKIP()");
  EXPECT_EQ(str("TRIM(NAME) + STR(AGE, 4)"), "Bob  57");
  // UPDATE ... RANDOM: each source record finds its target through the
  // target's index.
  eval("DBSELECTAREA('P'), ORDCREATE(" + lit("pn") + ", , 'NAME')");
  eval("__DBUPDATE('S', {|| NAME}, .T., {|| FIELD->AGE := S->AGE + 100})");
  eval("DBSEEK('Ann')");
  EXPECT_EQ(num("AGE"), 131);
  eval("DBSEEK('Gus')");
  EXPECT_EQ(num("AGE"), 100);
}

}  // namespace
}  // namespace xb::rddtest
