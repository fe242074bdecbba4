/*
 * Builds and edits the field chooser's rows for a DbTable. chooser_rows makes the rows, the toggle
 * functions flip their ticks in place, and chooser_field_list reads the ticked field numbers back
 * in row order. Field numbers are 1-based throughout, and fieldOf turns one into a field or
 * nullptr.
 */
#include "dbwin/field_chooser_rules.h"

#include <algorithm>
#include <optional>

namespace lexmere::dbwin {

namespace {
// A number outside 1..field_count gives nullptr, so a stale number in field_list is skipped rather
// than used as an index.
const DbField* fieldOf(const DbTable& t, int n) {
  return n >= 1 && n <= t.field_count() ? &t.fields[size_t(n - 1)] : nullptr;
}
}  // namespace

std::vector<ChooserRow> chooser_rows(const DbTable& t) {
  std::vector<ChooserRow> rows;
  for (int f : t.field_list)
    if (fieldOf(t, f)) rows.push_back({f, true});
  // A field already added from field_list is not added a second time. Each field is looked up by a
  // linear search of the rows built so far.
  for (const DbField& f : t.fields)
    if (std::none_of(rows.begin(), rows.end(), [&](const ChooserRow& r) { return r.field == f.number; }))
      rows.push_back({f.number, false});
  return rows;
}

bool chooser_toggle_highlighted(std::vector<ChooserRow>& rows, const std::vector<size_t>& highlighted) {
  if (highlighted.empty() || highlighted[0] >= rows.size()) return false;
  // The first highlighted row decides the direction: if it is ticked, every highlighted row is
  // unticked. Rows already in that state do not count as changed, and indexes past the end are
  // ignored.
  bool to = !rows[highlighted[0]].selected;
  int changed = 0;
  for (size_t i : highlighted) {
    if (i >= rows.size() || rows[i].selected == to) continue;
    rows[i].selected = to;
    ++changed;
  }
  return changed == 1;
}

void chooser_toggle_numerics(const DbTable& t, std::vector<ChooserRow>& rows) {
  std::optional<bool> to;
  for (ChooserRow& r : rows) {
    const DbField* f = fieldOf(t, r.field);
    if (!f || !is_numeric_type(f->type)) continue;
    // to is fixed once, by the first numeric row met, so rows that started mixed all end in the
    // same state.
    if (!to) to = !r.selected;
    r.selected = *to;
  }
}

void chooser_toggle_notes(const DbTable& t, std::vector<ChooserRow>& rows) {
  // The suffix match is case-sensitive, and a name shorter than "_NOTES" never matches. Unlike the
  // numerics toggle, each row here flips on its own.
  const std::string tail = "_NOTES";
  for (ChooserRow& r : rows) {
    const DbField* f = fieldOf(t, r.field);
    if (f && f->name.size() >= tail.size() && f->name.compare(f->name.size() - tail.size(), tail.size(), tail) == 0)
      r.selected = !r.selected;
  }
}

std::vector<int> chooser_field_list(const std::vector<ChooserRow>& rows) {
  std::vector<int> out;
  for (const ChooserRow& r : rows)
    if (r.selected) out.push_back(r.field);
  return out;
}

}  // namespace lexmere::dbwin
