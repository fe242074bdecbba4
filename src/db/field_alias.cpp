/*
 * Answers and stores field aliases of the current table, kept in the table's .inf file under
 * "field_alias[NAME]". A static cache holds one slot per field position for one table at a time.
 * It is cleared when the table changes, the .inf changes or a field has moved. An alias may hold
 * several sets as "\N:text"; lx_field_alias_part picks one set out, and ALIASNAME applies the
 * current set.
 */
#include "db/field_alias.h"

#include <cstdlib>
#include <optional>
#include <vector>

#include "db/db_param_record.h"
#include "db/field_ref.h"
#include "db/inf_file.h"
#include "db/inf_versions.h"
#include "db/table_metadata.h"
#include "db/table_use.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/area_table.h"
#include "shell/legacy_utf8.h"

namespace lexmere::db {

namespace {

using xb::Args;
using xb::Item;

// What is known of one field's alias: nothing yet, or its alias ("" for
// none, when the field goes by its name).
struct AliasSlot {
  std::string field;
  // nullopt until the .inf has been read for this slot; a non-empty alias argument to
  // lx_field_alias can fill it without reading the file.
  std::optional<std::string> alias;
};

struct AliasCache {
  std::string table;
  std::string infPath;
  InfStamp readAt = 0;
  std::vector<AliasSlot> slots;  // by field position - 1
};

AliasCache& cache() {
  static AliasCache c;
  return c;
}

std::string trimmed(std::string_view s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  return std::string(s.substr(b, s.find_last_not_of(' ') - b + 1));
}

// The cache's slot of a field of the current table. The cache starts anew
// for another table, when the table's metadata changed, and when the field
// at that place is not the one it was (a field renamed or moved).
AliasSlot& aliasSlot(xb::rdd::WorkArea& w, int pos) {
  AliasCache& c = cache();
  std::string table = current_table_name();
  const std::string& field = field_at(w, pos).name;
  auto index = static_cast<size_t>(pos - 1);
  // A move is only noticed for a slot whose alias is already known, because only then is its
  // recorded field name meaningful.
  bool moved = index < c.slots.size() && c.slots[index].alias && c.slots[index].field != field;
  if (c.table != table || moved || inf_cache_stale(c.infPath, c.readAt)) {
    c.table = table;
    c.infPath = inf_path_for(table);
    c.readAt = inf_stamp_now();
    c.slots.clear();
  }
  // The slots only grow here, so every position up to the field count has a slot.
  if (c.slots.size() < static_cast<size_t>(w.fieldCount())) c.slots.resize(static_cast<size_t>(w.fieldCount()));
  c.slots[index].field = field;
  return c.slots[index];
}

// A number is taken as it is; text is trimmed and its leading digits are read, and text without
// any gives 0.
int setNumber(const Item& set) {
  if (set.isNumeric()) return static_cast<int>(set.asInt());
  return static_cast<int>(std::strtol(trimmed(set.str()).c_str(), nullptr, 10));
}

// The name a field argument stands for: a field's name for a number, the
// text itself otherwise.
std::string fieldNameOf(const Item& field) {
  if (!field.isNumeric()) return trimmed(field.str());
  xb::rdd::WorkArea* w = xb::rdd::AreaTable::global().currentArea();
  int pos = w ? field_position(*w, field) : 0;
  return pos ? field_at(*w, pos).name : std::string();
}

Item fnLxFieldAlias(Args& a) { return xb::str(lx_field_alias(a[0], a[1])); }

Item fnLxFieldSetAlias(Args& a) { return xb::lgc(lx_field_set_alias(a[0], a[1])); }

Item fnLxFieldAliasPart(Args& a) { return xb::str(lx_field_alias_part(a.strAt(0), setNumber(a[1]), fieldNameOf(a[2]))); }

Item fnAliasName(Args& a) {
  int set = current_alias_set();
  // Set 0 means no alias set is in use, so the argument is returned as it is.
  if (set == 0) return a[0];
  return xb::str(lx_field_alias_part(lx_field_alias(a[0]), set, fieldNameOf(a[0])));
}

}  // namespace

std::string lx_field_alias(const Item& field, const Item& alias) {
  xb::rdd::WorkArea* w = xb::rdd::AreaTable::global().currentArea();
  int pos = w ? field_position(*w, field) : 0;
  if (!pos) return {};
  AliasSlot& slot = aliasSlot(*w, pos);
  // A non-empty alias argument replaces the cached alias without writing it to the .inf.
  if (alias.isString() && !alias.asString().empty()) slot.alias = alias.asString();
  else if (!slot.alias)
    slot.alias = shell::marked_up_text(inf_value(current_inf_lines(), "field_alias[" + slot.field + "]"));
  // An empty alias means the field goes by its own name.
  return slot.alias->empty() ? slot.field : *slot.alias;
}

bool lx_field_set_alias(const Item& field, const Item& alias) {
  xb::rdd::WorkArea* w = xb::rdd::AreaTable::global().currentArea();
  int pos = w ? field_position(*w, field) : 0;
  // Nothing is written when the new alias equals the current one.
  if (!pos || alias.str() == lx_field_alias(field)) return false;
  std::string name = field.isNumeric() ? field_at(*w, pos).name : trimmed(field.str());
  std::string text = trimmed(alias.str());
  // An alias equal to the field name is stored as empty.
  if (text == name) text.clear();
  if (!inf_write("", "field_alias[" + name + "]", xb::str(text))) return false;
  // The cache is updated only after the .inf write has succeeded.
  aliasSlot(*w, pos).alias = text;
  return true;
}

// For the alias "\1:Word\2:Mot", set 2 takes the text from after "\2:" up to the next backslash or
// the end, giving "Mot". When there is no marker, set 1 takes the whole alias and any other set
// takes the field name. A part that is just '' or "" becomes empty.
std::string lx_field_alias_part(std::string_view alias, int set, std::string_view fieldName) {
  std::string marker = "\\" + std::to_string(set) + ":";
  size_t at = alias.find(marker);
  std::string part;
  if (at != std::string_view::npos) {
    size_t from = at + marker.size();
    size_t to = alias.find('\\', from);
    part = std::string(alias.substr(from, to == std::string_view::npos ? std::string_view::npos : to - from));
  } else {
    part = std::string(set == 1 ? alias : fieldName);
  }
  if (part == "''" || part == "\"\"") part.clear();
  return part;
}

void register_field_alias_functions() {
  static const xb::FuncDef kFunctions[] = {
      {"LXFIELDALIAS", fnLxFieldAlias},
      {"LXFIELDSETALIAS", fnLxFieldSetAlias, xb::kSideEffect},
      {"LXFIELDALIASPART", fnLxFieldAliasPart},
      {"ALIASNAME", fnAliasName},
  };
  xb::Registry::global().add(kFunctions);
}

}  // namespace lexmere::db
