/*
 * Turns a work area's fields into arrays of structure rows, and converts rows to and from the
 * colon-separated field list text. It also registers LXDBSTRUCT, which returns the rows of a named
 * table or of the current area.
 */
#include "db/structure_text.h"

#include <vector>

#include "db/field_alias.h"
#include "db/table_structure.h"
#include "db/table_visit.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/area_table.h"

namespace lexmere::db {

namespace {

using xb::Item;

std::string trimmed(std::string_view s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  return std::string(s.substr(b, s.find_last_not_of(' ') - b + 1));
}

Item fnLxDbStruct(xb::Args& a) {
  // A string that is only blanks counts as no argument. Otherwise the rows are those of the area
  // that is current once `visit` exists, and an empty array is returned when the visit did not
  // open.
  if (a.isString(0) && !trimmed(a.strAt(0)).empty()) {
    TableVisit visit(a.strAt(0));
    xb::rdd::WorkArea* w = xb::rdd::AreaTable::global().currentArea();
    return visit.opened() && w ? structure_rows(*w) : Item::array();
  }
  xb::rdd::WorkArea* w = xb::rdd::AreaTable::global().currentArea();
  return w ? structure_rows(*w) : Item::array();
}

}  // namespace

Item structure_rows(xb::rdd::WorkArea& area) {
  std::vector<Item> rows;
  const auto& fields = area.fields();
  for (size_t i = 0; i < fields.size(); ++i) {
    const auto& f = fields[i];
    // Positions count from 1, and the same number is what LXFIELDALIAS is asked about.
    int64_t pos = static_cast<int64_t>(i) + 1;
    rows.push_back(xb::makeArray({xb::str(f.name), xb::str(std::string(1, f.type)), xb::num(f.len), xb::num(f.dec),
                                  xb::num(pos), xb::str(lx_field_alias(xb::num(pos)))}));
  }
  return Item::array(std::move(rows));
}

std::string field_list_string(const Item& rows) {
  std::string text;
  // A row is skipped when it has fewer than three items, a blank name or an empty type. Only the
  // type's first letter is kept. Decimals are written only when above 0, so {"PRICE","N",10,2}
  // gives "PRICE,N,10_2:" and {"NAME","C",20,0} gives "NAME,C,20:".
  for (const Item& row : rows.elements()) {
    std::span<Item> r = row.elements();
    if (r.size() < 3) continue;
    std::string name = trimmed(r[0].str());
    std::string type(r[1].str().substr(0, 1));
    if (name.empty() || type.empty()) continue;
    text += name + "," + type + "," + std::to_string(r[2].asInt());
    if (r.size() >= 4 && r[3].asInt() > 0) text += "_" + std::to_string(r[3].asInt());
    text += ":";
  }
  return text;
}

Item structure_rows_of(std::string_view fieldList) {
  std::vector<Item> rows;
  for (const FieldDef& f : parse_field_list(fieldList))
    rows.push_back(xb::makeArray({xb::str(f.name), xb::str(std::string(1, f.type)), xb::num(f.len), xb::num(f.dec)}));
  return Item::array(std::move(rows));
}

void register_structure_text_functions() { xb::Registry::global().add("LXDBSTRUCT", fnLxDbStruct); }

}  // namespace lexmere::db
