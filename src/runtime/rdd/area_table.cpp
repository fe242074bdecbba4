/*
 * Holds the work areas in a vector indexed by area number, with slot 0 unused, plus the selected
 * number and a generation counter. The counter is bumped by every install and close. at,
 * areaOfAlias and usedAreas only read slots. install and close change them, and close first strips
 * other areas' relations that point into the area being closed. AreaResolver forwards the
 * evaluator's field requests to the single global table, whose generation() tells compiled code
 * when its cached positions go stale.
 */
#include "runtime/rdd/area_table.h"

#include <charconv>

#include "runtime/core/registry.h"

namespace xb::rdd {

AreaTable& AreaTable::global() {
  static AreaTable t;
  return t;
}

WorkArea* AreaTable::at(int n) const {
  // Slot 0 and numbers past the vector's end answer nullptr; areas_ grows only in install, so the
  // vector may be shorter than kMaxAreas.
  if (n <= 0 || n >= static_cast<int>(areas_.size())) return nullptr;
  return areas_[static_cast<size_t>(n)].get();
}

int AreaTable::select(int n) {
  int prev = current_;
  // With every area in use lowestFree() gives 0, which fails the range check below and leaves the
  // selection unchanged.
  if (n == 0) n = lowestFree();
  if (n >= 1 && n <= kMaxAreas) current_ = n;
  return prev;
}

int AreaTable::lowestFree() const {
  for (int i = 1; i <= kMaxAreas; ++i)
    if (!at(i)) return i;
  return 0;
}

int AreaTable::areaOfAlias(std::string_view alias) const {
  size_t b = 0, e = alias.size();
  while (b < e && alias[b] == ' ') ++b;
  while (e > b && alias[e - 1] == ' ') --e;
  alias = alias.substr(b, e - b);
  if (alias.empty()) return 0;
  // A leading digit makes the text an area number and never an alias: "3" gives 3, while "3a", "0"
  // or "70000" give 0.
  if (alias[0] >= '0' && alias[0] <= '9') {
    int n = 0;
    auto r = std::from_chars(alias.data(), alias.data() + alias.size(), n);
    if (r.ec == std::errc() && r.ptr == alias.data() + alias.size() && n >= 1 && n <= kMaxAreas) return n;
    return 0;
  }
  std::string up = upperAscii(alias);
  for (size_t i = 1; i < areas_.size(); ++i)
    if (areas_[i] && areas_[i]->alias() == up) return static_cast<int>(i);
  return 0;
}

void AreaTable::install(int n, std::unique_ptr<WorkArea> area) {
  if (n < 1 || n > kMaxAreas) return;
  close(n);
  if (static_cast<int>(areas_.size()) <= n) areas_.resize(static_cast<size_t>(n) + 1);
  area->setAreaNo(n);
  areas_[static_cast<size_t>(n)] = std::move(area);
  ++generation_;
}

bool AreaTable::close(int n) {
  WorkArea* a = at(n);
  if (!a) return true;
  // Relations of other areas into this one go with it.
  for (auto& other : areas_)
    if (other && other.get() != a) {
      bool refers = false;
      for (const RelInfo& r : other->relations())
        if (r.childArea == n) refers = true;
      if (refers) {
        std::vector<RelInfo> keep;
        for (const RelInfo& r : other->relations())
          if (r.childArea != n) keep.push_back(r);
        other->clearRel();
        for (const RelInfo& r : keep) other->setRel(r);
      }
    }
  bool ok = true;
  // Bumped before the close, so cached field positions are invalid even when the close throws.
  ++generation_;
  try {
    ok = a->close();
  } catch (...) {
    // The slot is emptied whether the close succeeds, fails or throws, so a failed area never
    // stays installed.
    areas_[static_cast<size_t>(n)].reset();
    throw;
  }
  areas_[static_cast<size_t>(n)].reset();
  return ok;
}

void AreaTable::closeAll() {
  for (size_t i = 1; i < areas_.size(); ++i)
    if (areas_[i]) close(static_cast<int>(i));
  current_ = 1;
}

bool AreaTable::closeAllReporting(const std::function<void()>& failed) {
  bool clean = true;
  // Loops over a copy of the area numbers taken before any close, and keeps going after a failure.
  for (int n : usedAreas()) {
    try {
      if (!close(n)) clean = false;
    } catch (...) {
      clean = false;
      failed();
    }
  }
  current_ = 1;
  return clean;
}

std::vector<int> AreaTable::usedAreas() const {
  std::vector<int> r;
  for (size_t i = 1; i < areas_.size(); ++i)
    if (areas_[i]) r.push_back(static_cast<int>(i));
  return r;
}

bool isValidAlias(std::string_view a) {
  if (a.empty() || a.size() > 63) return false;
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (!letter(a[0])) return false;
  for (char c : a)
    if (!letter(c) && !(c >= '0' && c <= '9')) return false;
  return true;
}

namespace {

class AreaResolver final : public FieldResolver {
 public:
  int currentArea() override { return AreaTable::global().current(); }
  int selectArea(int area) override { return AreaTable::global().select(area); }
  int areaOfAlias(std::string_view alias) override { return AreaTable::global().areaOfAlias(alias); }
  int fieldPos(int area, std::string_view upperName) override {
    WorkArea* a = AreaTable::global().at(area);
    if (!a) return 0;
    // Names longer than a field name can be match on their first ten bytes,
    // as the dialect shortens them.
    if (upperName.size() > 10) upperName = upperName.substr(0, 10);
    const auto& f = a->fields();
    for (size_t i = 0; i < f.size(); ++i)
      if (f[i].name == upperName) return static_cast<int>(i) + 1;
    return 0;
  }
  Item getField(int area, int pos) override {
    WorkArea* a = AreaTable::global().at(area);
    if (!a) return Item();
    return a->getValue(pos);
  }
  void putField(int area, int pos, const Item& value) override {
    WorkArea* a = AreaTable::global().at(area);
    if (a) a->putValue(pos, value);
  }
  uint64_t layoutGeneration() override { return AreaTable::global().generation(); }
};

}  // namespace

FieldResolver& areaFieldResolver() {
  static AreaResolver r;
  return r;
}

}  // namespace xb::rdd
