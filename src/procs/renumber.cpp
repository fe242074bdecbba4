// RENUMBER. A table of an etymological database is linked to others by
// numbers: its NUMBER field identifies a record, and fields of the linked
// tables (back-references) hold the NUMBER, or the record number, of the
// record they point to. Renumbering makes every NUMBER its record number
// and first rewrites the back-references that point to it.
//
// The links come from the table's .inf ("NAME=file" lines; other lines are
// not links) and from the names of its fields (see link steps below). Every
// table is read and written through the system's driver, held exclusively;
// NUMBER values are looked up in memory, so no index file is made. The
// changes are made in copies of the tables in a private folder, which
// replace the tables together at the end: a failure part-way leaves every
// table as it was.
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

#include "db/file_replace.h"
#include "procs/exact_scope.h"
#include "procs/export_values.h"
#include "procs/new_table.h"
#include "procs/source_table.h"
#include "procs/table_names.h"
#include "procs/table_procedures.h"
#include "procs/target_file.h"
#include "procs/trapped.h"
#include "procs/user_message.h"
#include "runtime/rdd/target_apart.h"
#include "runtime/rdd/path_util.h"
#include "runtime/rdd/table_hold.h"
#include "runtime/rdd/workarea.h"

namespace lexmere::procs {
namespace {

std::string upper(std::string s) { return xb::upperAscii(s); }

bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string chopped(const std::string& s, size_t n) { return s.size() >= n ? s.substr(0, s.size() - n) : std::string(); }

// A table's name without folder and extension, in upper case.
std::string table_name(const std::string& path) { return upper(file_stem(path)); }

// A link's file as a path: backslashes as "/", the table's folder in front
// of a relative name, ".dbf" added when it has no extension.
std::string link_path(std::string file, const std::string& folder) {
  for (char& c : file)
    if (c == '\\') c = '/';
  if (file.size() > 1 && file[1] == ':') file.erase(0, 2);  // a drive letter
  if (file.empty() || file[0] != '/') file = folder + file;
  return xb::rdd::findExisting(xb::rdd::withDefaultExtension(file, ".dbf"));
}

// The links of a table's .inf: link name (upper case) -> table path.
std::map<std::string, std::string> read_links(const std::string& table) {
  std::map<std::string, std::string> links;
  std::ifstream in(xb::rdd::findExisting(xb::rdd::replaceExtension(table, ".inf")), std::ios::binary);
  const std::string folder = table.substr(0, table.rfind('/') + 1);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string name = upper(trim_blanks(line.substr(0, eq)));
    const std::string file = trim_blanks(line.substr(eq + 1));
    if (!name.empty() && !file.empty()) links[name] = link_path(file, folder);
  }
  return links;
}

// The name under which `other`'s .inf links to `table`; empty when none.
std::string link_name_for(const std::string& other, const std::string& table) {
  for (const auto& [name, file] : read_links(other))
    if (xb::rdd::sameFile(file, table)) return name;
  return {};
}

bool exists(const std::string& path) { return xb::rdd::fileExists(path); }

double number_at(xb::rdd::WorkArea& area, int pos) {
  const xb::Item v = area.getValue(pos);
  return v.isNumeric() ? v.asDouble() : 0;
}

bool is_numeric_field(const SourceField& f) { return f.type == 'N' || f.type == 'I' || f.type == 'F'; }

class Renumbering {
 public:
  Renumbering(std::string path, const Progress& progress)
      : path_(std::move(path)), name_(table_name(path_)), folder_(path_.substr(0, path_.rfind('/') + 1)),
        progress_(progress) {}

  bool run(std::string* error) {
    links_ = read_links(path_);
    family_link();
    const std::optional<std::string> copy = working_copy(path_, error);
    std::optional<SourceTable> opened =
        copy ? SourceTable::open_to_write(*copy, "_SYSRENUMBER", false, error) : std::nullopt;
    if (!opened) return false;
    table_.emplace(std::move(*opened));
    const std::vector<SourceField> fields = table_->fields();
    number_pos_ = table_->field_position("NUMBER");
    bool short_field_done = false;
    for (size_t i = 0; i < fields.size(); ++i) {
      const SourceField& f = fields[i];
      const int pos = static_cast<int>(i + 1);
      bool ok = true;
      if (f.name == "PRNUM")
        ok = proto_references(pos, error);
      else if (is_numeric_field(f) && !ends_with(f.name, "NUM") && f.name != "NUMBER")
        ok = record_references(f.name, pos, error);
      else if (ends_with(f.name, "NUM"))
        ok = number_references(f.name, pos, error);
      else if (!short_field_done && f.name.size() <= 4 && !table_->field_position(f.name + "NUM")) {
        short_field_done = true;
        ok = parent_references(error);
      }
      if (!ok) return false;
    }
    if (number_pos_) {
      progress_.proceed("Renumbering " + path_);
      xb::rdd::WorkArea& area = table_->work_area();
      for (uint32_t r = 1; r <= area.recCount(); ++r)
        if (!area.goTo(r) || !area.putValue(number_pos_, xb::num(r))) return fail("Cannot write " + path_, error);
    }
    table_.reset();
    // Every table takes its renumbered copy's place, or none does.
    std::vector<db::FileSwap> swaps;
    for (const auto& [table, copy] : copies_) swaps.push_back({copy, table, copy + ".old"});
    int os_error = 0;
    if (!db::replace_all(swaps, &os_error)) return fail(std::string("Cannot replace the tables: ") + std::strerror(os_error), error);
    return true;
  }

 private:
  static bool fail(const std::string& why, std::string* error) {
    if (error->empty()) *error = why;
    return false;
  }

  // "<fam>et" with a family table "<fam>1.dbf": PROTO is the table of the
  // family table's first FAMILY value.
  void family_link() {
    const std::string stem = file_stem(path_);
    if (!ends_with(upper(stem), "ET")) return;
    const std::string family = xb::rdd::findExisting(folder_ + chopped(stem, 2) + "1.dbf");
    if (!exists(family)) return;
    std::string error;
    std::optional<SourceTable> t = SourceTable::open(family, "_SYSRENUMFAM", &error);
    const int pos = t ? t->field_position("FAMILY") : 0;
    if (!pos || !t->go_top()) return;
    std::string fam = trim_blanks(value_text(t->value(pos)));
    for (char& c : fam) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!fam.empty()) links_["PROTO"] = link_path(fam + "et", folder_);
  }

  // The working copy of a table (with its heap and memo file), made in the
  // private folder before the table is first opened: the changes are made
  // there, and the copies replace the tables only once all are done. The
  // table is held from then on, so that no other open writes what its copy
  // would not have or goes on with the files the copy replaces.
  std::optional<std::string> working_copy(const std::string& table, std::string* error) {
    if (const auto known = copies_.find(table); known != copies_.end()) return known->second;
    if (!folder_made_ && !(folder_made_ = work_folder_.create(path_, error))) return std::nullopt;
    xb::rdd::TableHold& hold = holds_.emplace_back(table);
    if (hold.refused()) {
      fail(xb::rdd::tableInUseText(hold.path()), error);
      return std::nullopt;
    }
    const std::string copy = work_folder_.folder() + "/" + std::to_string(copies_.size()) + ".dbf";
    for (const char* ext : {".var", ".dbt", ".fpt", ".dbf"}) {
      const std::string from = xb::rdd::findExisting(xb::rdd::replaceExtension(table, ext));
      int os_error = 0;
      if (exists(from) && !db::copy_file(from, xb::rdd::replaceExtension(copy, ext), &os_error)) {
        fail("Cannot copy " + from + ": " + std::strerror(os_error), error);
        return std::nullopt;
      }
    }
    copies_[table] = copy;
    return copy;
  }

  std::optional<SourceTable> open_linked(const std::string& table, std::string* error) {
    const std::optional<std::string> copy = working_copy(table, error);
    if (!copy) return std::nullopt;
    return SourceTable::open_to_write(*copy, "_SYSRENUMLINK", false, error);
  }

  // NUMBER value -> record numbers of a linked table.
  static std::unordered_multimap<long long, uint32_t> by_number(xb::rdd::WorkArea& area, int number_pos) {
    std::unordered_multimap<long long, uint32_t> index;
    for (uint32_t r = 1; r <= area.recCount(); ++r)
      if (area.goTo(r)) index.emplace(std::llround(number_at(area, number_pos)), r);
    return index;
  }

  // For every record whose field holds v > 0, the linked records whose
  // NUMBER is v and whose reference names this record (its NUMBER, 0, or
  // anything once NUMBER already is the record number) get the record
  // number in their reference.
  bool point_by_number(int pos, SourceTable& linked, int ref_pos, std::string* error) {
    const int linked_number = linked.field_position("NUMBER");
    if (!linked_number) return true;
    xb::rdd::WorkArea& area = linked.work_area();
    const auto index = by_number(area, linked_number);
    xb::rdd::WorkArea& own = table_->work_area();
    for (uint32_t r = 1; r <= own.recCount(); ++r) {
      if (!own.goTo(r)) return fail("Cannot read " + path_, error);
      const long long v = std::llround(number_at(own, pos));
      if (v <= 0) continue;
      const double number = number_pos_ ? number_at(own, number_pos_) : 0;
      auto [from, to] = index.equal_range(v);
      for (auto it = from; it != to; ++it) {
        if (!area.goTo(it->second)) return fail("Cannot read a linked table", error);
        const double ref = number_at(area, ref_pos);
        if ((ref == number || ref == 0 || number == r) && !area.putValue(ref_pos, xb::num(r)))
          return fail("Cannot write a linked table", error);
      }
    }
    return true;
  }

  bool proto_references(int pos, std::string* error) {
    const auto proto = links_.find("PROTO");
    if (proto == links_.end() || !exists(proto->second)) return true;
    std::string ref = chopped(name_, 2) + "NUM";
    std::optional<SourceTable> linked = open_linked(proto->second, error);
    if (!linked) return false;
    if (!linked->field_position(ref)) ref = link_name_for(proto->second, path_) + "NUM";
    const int ref_pos = linked->field_position(ref);
    if (!ref_pos) return true;
    progress_.proceed("Renumbering references in " + proto->second + " in field " + ref);
    return point_by_number(pos, *linked, ref_pos, error);
  }

  bool record_references(const std::string& field, int pos, std::string* error) {
    const std::string linked_path =
        xb::rdd::findExisting(folder_ + lower(ends_with(field, "REC") ? chopped(field, 3) : field) + ".dbf");
    if (!exists(linked_path)) return true;
    std::optional<SourceTable> linked = open_linked(linked_path, error);
    if (!linked) return false;
    const std::string via = link_name_for(linked_path, path_);
    std::string ref = via.empty() ? name_ + "REC" : via + (number_pos_ ? "NUM" : "REC");
    if (!linked->field_position(ref)) ref = via.empty() ? name_ : via;
    const int ref_pos = linked->field_position(ref);
    if (!ref_pos || !is_numeric_field(linked->fields()[static_cast<size_t>(ref_pos - 1)])) return true;
    progress_.proceed("Renumbering references in " + linked_path);
    xb::rdd::WorkArea& area = linked->work_area();
    xb::rdd::WorkArea& own = table_->work_area();
    for (uint32_t r = 1; r <= own.recCount(); ++r) {
      if (!own.goTo(r)) return fail("Cannot read " + path_, error);
      const long long v = std::llround(number_at(own, pos));
      if (v <= 0 || static_cast<unsigned long long>(v) > area.recCount()) continue;
      if (!area.goTo(static_cast<uint32_t>(v)) || !area.putValue(ref_pos, xb::num(r)))
        return fail("Cannot write " + linked_path, error);
    }
    return true;
  }

  bool number_references(const std::string& field, int pos, std::string* error) {
    const std::string base = chopped(field, 3);
    const auto link = links_.find(base);
    const std::string linked_path =
        link != links_.end() ? link->second : xb::rdd::findExisting(folder_ + lower(base) + "et.dbf");
    if (!exists(linked_path)) return true;
    std::optional<SourceTable> linked = open_linked(linked_path, error);
    if (!linked) return false;
    int ref_pos = linked->field_position("PRNUM");
    if (!ref_pos) ref_pos = linked->field_position(name_ + "NUM");
    if (!ref_pos) ref_pos = linked->field_position(name_ + "REC");
    if (!ref_pos) {
      progress_.proceed("No reference field in " + linked_path + " found!");
      return true;
    }
    progress_.proceed("Renumbering references in " + linked_path);
    return point_by_number(pos, *linked, ref_pos, error);
  }

  // In the table named like this one without its last two characters,
  // every positive value of a field ending in NUM becomes the record number
  // of this table's record whose NUMBER holds it (0 when none does).
  bool parent_references(std::string* error) {
    if (!number_pos_) return true;
    const std::string parent = xb::rdd::findExisting(folder_ + chopped(file_stem(path_), 2) + ".dbf");
    if (!exists(parent) || xb::rdd::sameFile(parent, path_)) return true;
    std::unordered_map<long long, uint32_t> record_of;
    xb::rdd::WorkArea& own = table_->work_area();
    for (uint32_t r = own.recCount(); r >= 1; --r)
      if (own.goTo(r)) record_of[std::llround(number_at(own, number_pos_))] = r;
    std::optional<SourceTable> linked = open_linked(parent, error);
    if (!linked) return false;
    progress_.proceed("Renumbering references in " + parent);
    xb::rdd::WorkArea& area = linked->work_area();
    for (size_t i = 0; i < linked->fields().size(); ++i) {
      if (!ends_with(linked->fields()[i].name, "NUM")) continue;
      const int pos = static_cast<int>(i + 1);
      for (uint32_t r = 1; r <= area.recCount(); ++r) {
        if (!area.goTo(r)) return fail("Cannot read " + parent, error);
        const long long v = std::llround(number_at(area, pos));
        if (v <= 0) continue;
        const auto found = record_of.find(v);
        if (!area.putValue(pos, xb::num(found == record_of.end() ? 0 : found->second)))
          return fail("Cannot write " + parent, error);
      }
    }
    return true;
  }

  static std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  }

  std::string path_;
  std::string name_;
  std::string folder_;
  const Progress& progress_;
  std::map<std::string, std::string> links_;
  std::optional<SourceTable> table_;
  int number_pos_ = 0;
  TempFolderBeside work_folder_;
  bool folder_made_ = false;
  std::map<std::string, std::string> copies_;  // table -> its working copy
  std::vector<xb::rdd::TableHold> holds_;      // of the tables copied
};

}  // namespace

bool renumber(const std::string& file, const Progress& progress) {
  std::string name = file;
  for (char& c : name)
    if (c == '\\') c = '/';
  if (name.size() > 1 && name[1] == ':') name.erase(0, 2);
  const std::optional<std::string> table =
      name.empty() ? std::nullopt : find_source_file(ends_with(upper(name), ".DBF") ? chopped(name, 4) + ".dbf" : name + ".dbf");
  if (!table) {
    tell_user("File " + file + " doesn't exist!");
    return false;
  }
  ExactScope exact;
  std::string error;
  Renumbering renumbering(xb::rdd::normalisePath(*table), progress);
  if (!trapped([&] { return renumbering.run(&error); }, &error)) {
    tell_user("Renumbering " + *table + " failed; every table is as it was. " + error);
    return false;
  }
  return true;
}

}  // namespace lexmere::procs
