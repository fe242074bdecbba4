// MERGE_MANY. Texts are compared without their trailing blanks, so a C
// field's padding never hides that one text holds the other.
#include <optional>
#include <vector>

#include "procs/export_values.h"
#include "procs/new_table.h"
#include "procs/source_table.h"
#include "procs/table_procedures.h"
#include "procs/trapped.h"
#include "procs/user_message.h"
#include "runtime/rdd/target_apart.h"
#include "runtime/rdd/workarea.h"

namespace lexmere::procs {
namespace {

// The two characters backslash-r and backslash-n stand in these messages
// as written.
std::string mismatch(const char* what, const std::string& first, const std::string& first_field,
                     const std::string& other, const std::string& other_field) {
  // For example mismatch("Type", "a.dbf", "C", "b.dbf", "N") gives "Type mismatch:  a.dbf:
  // C\r\nb.dbf: N", with the backslashes kept as literal characters.
  return std::string(what) + " mismatch:  " + first + ": " + first_field + "\\r\\n" + other + ": " + other_field;
}

// An empty text is a substring of nothing.
bool holds(const std::string& whole, const std::string& part) {
  return !part.empty() && whole.find(part) != std::string::npos;
}

// Merges one more record's text v into the running text t. "cat" and "dog" become "cat || dog".
// "cat" and "concatenate" become "concatenate ||". Equal texts leave t unchanged. An empty t and
// "dog" give " || dog", since an empty text holds nothing.
void merge_text(std::string& t, const std::string& v) {
  if (t.empty() && v.empty()) return;
  if (!holds(t, v) && !holds(v, t))
    t += " || " + v;
  else if (v.size() > t.size())
    t = v + " ||";
  else if (t.size() > v.size())
    t += " ||";
}

// at_end is set once go_top() or skip() finds no further record; from then on that source adds
// nothing.
struct OpenSource {
  SourceTable table;
  bool at_end = false;
};

}  // namespace

bool merge_many(const std::vector<std::string>& files, const std::string& target, const Progress& progress) {
  if (files.empty() || target.empty()) {
    tell_user(files.empty() ? "No files specified!" : "No target file specified!");
    return false;
  }
  std::string error;
  std::vector<OpenSource> sources;
  // Each file gets its own alias, _SYSMERGEM1, _SYSMERGEM2 and so on. Each is also checked against
  // the target, so no source can be the table being written.
  for (size_t i = 0; i < files.size(); ++i) {
    const std::optional<std::string> file = find_source_file(files[i]);
    if (!file) {
      tell_user("File " + files[i] + " doesn't exist!");
      return false;
    }
    if (const std::string clash =
            xb::rdd::targetClash(*file, xb::rdd::FileKind::Table, target, xb::rdd::FileKind::Table);
        !clash.empty()) {
      tell_user(clash);
      return false;
    }
    std::optional<SourceTable> t = SourceTable::open(*file, "_SYSMERGEM" + std::to_string(i + 1), &error);
    if (!t) {
      tell_user("Cannot open " + *file + (error.empty() ? std::string("!") : ": " + error));
      return false;
    }
    sources.push_back(OpenSource{std::move(*t)});
  }
  // The first file's fields set the layout. A later file may have more fields, and its extra ones
  // are ignored. Fields are compared by position, by name and by type.
  const std::vector<SourceField>& first = sources[0].table.fields();
  for (size_t i = 1; i < sources.size(); ++i) {
    const std::vector<SourceField>& other = sources[i].table.fields();
    if (other.size() < first.size()) {
      tell_user(files[i] + " has fewer fields than " + files[0] + "!");
      return false;
    }
    for (size_t f = 0; f < first.size(); ++f) {
      if (other[f].name != first[f].name) {
        tell_user(mismatch("Name", files[0], first[f].name, files[i], other[f].name));
        return false;
      }
      if (other[f].type != first[f].type) {
        tell_user(mismatch("Type", files[0], std::string(1, first[f].type), files[i], std::string(1, other[f].type)));
        return false;
      }
    }
  }
  // Every target field is type V, length 6, decimals 0, whatever its source type; each value is
  // written as text.
  xb::Item structure = xb::Item::array();
  for (const SourceField& f : first)
    structure.asArray()->items.push_back(xb::makeArray({xb::str(f.name), xb::str("V"), xb::num(6), xb::num(0)}));
  NewTable table;
  bool ok = table.prepare(target, &error) && table.create(structure, 0, &error) && table.open("_SYSMERGEMANY", &error);
  ok = ok && trapped(
                 [&] {
                   // An empty table starts at its end.
                   for (OpenSource& s : sources) s.at_end = !s.table.go_top();
                   auto all_done = [&] {
                     for (const OpenSource& s : sources)
                       if (!s.at_end) return false;
                     return true;
                   };
                   while (!all_done()) {
                     // A logical .F. from the progress ends the walk. The records appended so far
                     // are still committed.
                     const xb::Item go_on = progress.advance(sources[0].table.recno());
                     if (go_on.isLogical() && !go_on.asLogical()) break;
                     std::vector<std::string> texts(first.size());
                     // Records are paired by position, not by any key. Once the first table runs
                     // out, later tables merge into empty texts.
                     if (!sources[0].at_end) {
                       for (size_t f = 0; f < first.size(); ++f) texts[f] = value_text(sources[0].table.value(static_cast<int>(f + 1)));
                       sources[0].at_end = !sources[0].table.skip();
                     }
                     for (size_t i = 1; i < sources.size(); ++i) {
                       if (sources[i].at_end) continue;
                       for (size_t f = 0; f < first.size(); ++f)
                         merge_text(texts[f], value_text(sources[i].table.value(static_cast<int>(f + 1))));
                       sources[i].at_end = !sources[i].table.skip();
                     }
                     xb::rdd::WorkArea& area = table.area();
                     if (!area.append(true)) return false;
                     for (size_t f = 0; f < first.size(); ++f)
                       if (!area.putValue(static_cast<int>(f + 1), xb::str(texts[f]))) return false;
                   }
                   return true;
                 },
                 &error);
  // The target is switched into place only when every step succeeded; otherwise the built table
  // stays in its work folder.
  ok = ok && table.commit(&error);
  if (!ok) {
    tell_user("Cannot merge into " + target + (error.empty() ? std::string("!") : ": " + error));
    return false;
  }
  return true;
}

}  // namespace lexmere::procs
