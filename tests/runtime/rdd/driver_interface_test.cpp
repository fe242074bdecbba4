// A driver built on DBFNTX inherits everything and replaces single methods,
// as the system's own driver does: its own field kind through addField,
// getValue and putValue, its own information codes, and the transfer flag
// that makes copies move values field by field.
#include "rdd_test_env.h"
#include "runtime/rdd/driver.h"
#include "runtime/rdd/ntx_area.h"
#include "runtime/rdd/rdd_codes.h"

namespace xb::rddtest {
namespace {

using rdd::AreaTable;
using rdd::WorkArea;

// Keeps the values of its 'X' fields (declared to the parent as variable
// fields of width 6) reversed in the record, and refuses whole-record
// copies.
class ReversingArea final : public rdd::NtxArea {
 public:
  using NtxArea::NtxArea;
  static inline int transRecCalls = 0;

  bool addField(rdd::FieldDesc& f) override {
    if (f.type == 'X' || f.type == 'V') {
      f.type = 'V';
      f.extType = 'S';
      f.len = 6;
    }
    return NtxArea::addField(f);
  }
  bool createFields(const std::vector<rdd::FieldSpec>& s) override {
    std::vector<rdd::FieldSpec> copy = s;
    for (auto& f : copy)
      if (f.type == "X") f.len = 6;
    return NtxArea::createFields(copy);
  }
  Item getValue(int pos) override {
    Item v = NtxArea::getValue(pos);
    if (fields()[static_cast<size_t>(pos - 1)].extType != 'S') return v;
    std::string s = v.asString();
    return Item::string(std::string(s.rbegin(), s.rend()));
  }
  bool putValue(int pos, const Item& v) override {
    if (fields()[static_cast<size_t>(pos - 1)].extType != 'S') return NtxArea::putValue(pos, v);
    std::string s = v.asString();
    s.resize(6, ' ');
    return NtxArea::putValue(pos, Item::string(std::string(s.rbegin(), s.rend())));
  }
  Item info(int code, const Item& value) override {
    if (code == rdd::DBI_USER + 2) return Item::logical(true);
    return NtxArea::info(code, value);
  }
  bool transRec(rdd::TransInfo& ti) override {
    ++transRecCalls;
    ti.flags &= ~rdd::DBTF_PUTREC;
    return NtxArea::transRec(ti);
  }
  size_t structSize() const override { return sizeof(ReversingArea); }
  std::string sysName() const override { return "REVRDD"; }
};

class DriverInterface : public TableTest {};

TEST_F(DriverInterface, AnHeirOfDbfntxReplacesSingleMethods) {
  EXPECT_EQ(rdd::registerDriver(std::make_unique<rdd::Driver>("DBFNTX", "DBF", nullptr)),
            rdd::RegisterResult::AlreadyRegistered);
  if (!rdd::findDriver("REVRDD")) {
    auto d = std::make_unique<rdd::Driver>("REVRDD", "DBFNTX",
                                           [](rdd::Driver& d) { return std::make_unique<ReversingArea>(d); });
    ASSERT_EQ(rdd::registerDriver(std::move(d)), rdd::RegisterResult::Registered);
  }
  EXPECT_EQ(rdd::findDriver("REVRDD")->orderExt, ".ntx");  // settings come from the parent
  ASSERT_TRUE(rdd::createTable(path("r.dbf"), {{"NAME", "C", 8, 0}, {"CODE", "X", 6, 0}}, "REVRDD", false, ""));
  WorkArea& a = *AreaTable::global().currentArea();
  EXPECT_EQ(a.sysName(), "REVRDD");
  for (const char* c : {"abc", "xyz"}) {
    ASSERT_TRUE(a.append(true));
    a.putValue(1, Item::string(c));
    a.putValue(2, Item::string(c));
  }
  std::string raw;
  a.goTo(1);
  a.getRec(raw);
  EXPECT_EQ(raw.substr(9, 6), "   cba");
  EXPECT_EQ(a.getValue(2).asString(), "abc   ");
  EXPECT_TRUE(eval("DBINFO(1002)").asLogical());
  EXPECT_EQ(eval("DBINFO(7)").asInt(), 15);  // the parent still answers the rest
  // Inherited orders and copies; the copy goes value by value, so the
  // destination gets its values through putValue.
  eval("ORDCREATE(" + lit("r") + ", , 'NAME')");
  EXPECT_TRUE(eval("DBSEEK('xyz')").asLogical());
  ReversingArea::transRecCalls = 0;
  eval("__DBCOPY(" + lit("copy") + ", , , , , , , 'REVRDD')");
  EXPECT_EQ(ReversingArea::transRecCalls, 2);
  AreaTable::global().closeAll();
  std::string d = readFile("copy.dbf");
  EXPECT_NE(d.find("   cba"), std::string::npos);
}

}  // namespace
}  // namespace xb::rddtest
