// The numbered work areas of the run time (1 to 65534), their aliases and
// the selected area. The evaluator reaches fields through the FieldResolver
// that this table installs.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/fields.h"
#include "runtime/rdd/workarea.h"

namespace xb::rdd {

class AreaTable {
 public:
  static constexpr int kMaxAreas = 65534;
  static AreaTable& global();

  int current() const { return current_; }
  // The area in use at n, or nullptr.
  WorkArea* at(int n) const;
  WorkArea* currentArea() const { return at(current_); }
  // Selects area n (0: the lowest free one); answers the area selected
  // before. Numbers out of range leave the selection alone.
  int select(int n);
  int lowestFree() const;
  // The area an alias names (any case), or a number written as text; 0 when
  // none.
  int areaOfAlias(std::string_view alias) const;
  // Puts an open area into slot n, closing what was there first.
  void install(int n, std::unique_ptr<WorkArea> area);
  // Closes the table in area n; false when its close failed.
  bool close(int n);
  void closeAll();
  // Closes every area, going on past one whose close fails or raises an
  // error: `failed` is called inside the handler of each error raised (a
  // bare `throw;` there rethrows it), and the other areas are closed all
  // the same. false when any close failed. Programs call it before they
  // return from main(), while the run time is still whole.
  bool closeAllReporting(const std::function<void()>& failed);
  // Every area in use, in number order.
  std::vector<int> usedAreas() const;

  // Changes whenever a table is opened or closed in any area (compiled
  // expressions cache field positions until it changes).
  uint64_t generation() const { return generation_; }

  // NETERR(): set when a shared open or an append could not get its lock.
  bool netErr = false;

 private:
  std::vector<std::unique_ptr<WorkArea>> areas_;  // index = area number
  int current_ = 1;
  uint64_t generation_ = 1;
};

// Selects an area for a C++ scope and selects the former one again on exit.
class AreaSelect {
 public:
  explicit AreaSelect(int area) : prev_(AreaTable::global().select(area)) {}
  ~AreaSelect() { AreaTable::global().select(prev_); }
  AreaSelect(const AreaSelect&) = delete;
  AreaSelect& operator=(const AreaSelect&) = delete;

 private:
  int prev_;
};

// Whether a text may serve as an alias: a letter or "_" first, then letters,
// digits and "_", at most 63 bytes.
bool isValidAlias(std::string_view alias);

// The evaluator's view of the areas (installed by registerRdd()).
FieldResolver& areaFieldResolver();

}  // namespace xb::rdd
