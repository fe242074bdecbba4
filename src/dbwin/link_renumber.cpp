#include "dbwin/link_renumber.h"

#include <limits>

namespace lexmere::dbwin {

RenumberRanges::RenumberRanges(const std::vector<RenumberRange>& ranges) {
  for (const RenumberRange& r : ranges) {
    int64_t cur = r.first;
    // Skip what an earlier range already covers.
    auto it = spans_.upper_bound(cur);
    if (it != spans_.begin()) {
      auto prev = std::prev(it);
      if (prev->second.last >= cur) cur = prev->second.last + 1;
    }
    while (cur <= r.last) {
      auto next = spans_.lower_bound(cur);
      int64_t end = (next == spans_.end() || next->first > r.last) ? r.last : next->first - 1;
      if (end >= cur) spans_.emplace_hint(next, cur, Span{end, r.delta});
      if (next == spans_.end() || next->first > r.last) break;
      cur = next->second.last + 1;
    }
  }
}

RenumberRanges RenumberRanges::from_item(const xb::Item& ranges) {
  std::vector<RenumberRange> list;
  for (const xb::Item& e : ranges.elements()) {
    std::span<xb::Item> v = e.elements();
    if (v.size() < 3 || !v[0].isNumeric() || !v[1].isNumeric() || !v[2].isNumeric()) continue;
    list.push_back({v[0].asInt(), v[1].asInt(), v[2].asInt()});
  }
  return RenumberRanges(list);
}

MarkChange RenumberRanges::change_for(uint32_t record) const {
  auto it = spans_.upper_bound(record);
  if (it == spans_.begin()) return {};
  --it;
  if (it->second.last < record) return {};
  if (it->second.delta == 0) return {MarkFate::Remove, 0};
  int64_t moved = static_cast<int64_t>(record) + it->second.delta;
  if (moved < 1 || moved > std::numeric_limits<uint32_t>::max()) return {};
  return {MarkFate::Renumber, static_cast<uint32_t>(moved)};
}

MarkChange change_by_map(const std::vector<uint32_t>& map, uint32_t record) {
  if (record < 1 || record > map.size()) return {};
  // A record the map gives no place was left out of the sorted table (a
  // deleted record hidden from the sort): its old number now names another.
  if (map[record - 1] == 0) return {MarkFate::Remove, 0};
  return {MarkFate::Renumber, map[record - 1]};
}

std::string link_mark_prefix(long slot) { return "\\X<" + std::to_string(slot) + "."; }

namespace {

// Where the closing "\x" of a mark starts, searching from `from`; escaped
// pairs ("\\", "\B" ...) are stepped over whole. npos when there is none.
size_t closingCode(std::string_view text, size_t from) {
  for (size_t i = from; i + 1 < text.size(); ++i) {
    if (text[i] != '\\') continue;
    if (text[i + 1] == 'x') return i;
    ++i;
  }
  return std::string_view::npos;
}

}  // namespace

bool rewrite_link_marks(std::string_view text, std::string_view prefix, const MarkRule& rule, std::string& out) {
  if (prefix.empty()) return false;  // no mark has an empty prefix
  size_t p = text.find(prefix);
  if (p == std::string_view::npos) return false;
  std::string result;
  size_t copied = 0;  // text before this is in result
  bool changed = false;
  for (; p != std::string_view::npos; p = text.find(prefix, p)) {
    size_t digits = p + prefix.size();
    size_t end = digits;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    size_t next = digits;
    if (end > digits && end - digits <= 10) {
      uint64_t number = std::stoull(std::string(text.substr(digits, end - digits)));
      MarkChange c = number <= std::numeric_limits<uint32_t>::max() ? rule(static_cast<uint32_t>(number))
                                                                     : MarkChange{};
      if (c.fate == MarkFate::Renumber && c.record != number) {
        result.append(text.substr(copied, digits - copied));
        result += std::to_string(c.record);
        copied = next = end;
        changed = true;
      } else if (c.fate == MarkFate::Remove) {
        size_t gt = text.find('>', end);
        size_t close = gt == std::string_view::npos ? gt : closingCode(text, gt + 1);
        // ">" must come before any closing code: otherwise it is not this
        // mark's.
        if (close != std::string_view::npos && closingCode(text.substr(0, gt), end) == std::string_view::npos) {
          result.append(text.substr(copied, p - copied));
          result.append(text.substr(gt + 1, close - gt - 1));
          copied = next = close + 2;
          changed = true;
        }
      }
    }
    p = next;
  }
  if (!changed) return false;
  result.append(text.substr(copied));
  out = std::move(result);
  return true;
}

}  // namespace lexmere::dbwin
