/*
 * Measures, in one pass over a work area, the longest memo and variable field values up to a cap,
 * and offers this to scripts as CALC_MAX_LEN on the current area.
 */
#include "procs/field_lengths.h"

#include <algorithm>

#include "procs/source_table.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/table_ops.h"
#include "runtime/rdd/workarea.h"
#include "text/lxm_codec.h"

namespace lexmere::procs {
namespace {

int value_length(const xb::Item& value, char type) {
  // Non-string values such as NIL count as length 0.
  if (!value.isString()) return 0;
  // The Unicode memo type comes as UTF-8: measured as the internal text it
  // is exported as.
  if (type == 0x1C) return static_cast<int>(text::utf8_to_lxm_new(value.str()).size());
  return static_cast<int>(value.strLen());
}

// CALC_MAX_LEN(nCap) -> array of the widths, for the current work area.
xb::Item fnCalcMaxLen(xb::Args& a) {
  xb::rdd::WorkArea* area = xb::rdd::currentOrError("CALC_MAX_LEN");
  if (!area) return {};
  std::vector<xb::Item> out;
  for (int n : longest_values(*area, static_cast<int>(a.intAt(0)))) out.push_back(xb::num(n));
  return xb::Item::array(std::move(out));
}

}  // namespace

std::vector<int> longest_values(xb::rdd::WorkArea& area, int cap) {
  const std::vector<xb::rdd::FieldDesc>& fields = area.fields();
  std::vector<int> widths(fields.size(), 0);
  std::vector<size_t> open;  // the fields still below cap
  for (size_t i = 0; i < fields.size(); ++i)
    if (is_long_text_type(fields[i].type)) open.push_back(i);
  // An area whose goTop fails answers all zeros.
  if (!area.goTop()) return widths;
  while (!open.empty() && !area.eof()) {
    for (size_t k = 0; k < open.size();) {
      const size_t i = open[k];
      // Each length is capped before the max, so no width exceeds cap: with cap 254 a 300-byte
      // memo gives 254 and its field leaves the scan.
      widths[i] = std::max(widths[i], std::min(cap, value_length(area.getValue(static_cast<int>(i + 1)), fields[i].type)));
      if (widths[i] >= cap) {
        // k is not advanced: the next open field has moved into slot k.
        open.erase(open.begin() + static_cast<std::ptrdiff_t>(k));
      } else {
        ++k;
      }
    }
    if (!area.skip(1)) break;
  }
  // Back to the first record whether the scan ended at eof, at cap or on a failed skip.
  area.goTop();
  return widths;
}

void register_field_length_functions() {
  static const xb::FuncDef defs[] = {{"CALC_MAX_LEN", fnCalcMaxLen}};
  xb::Registry::global().add(defs);
}

}  // namespace lexmere::procs
