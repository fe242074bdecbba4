/*
 * Replaces matches of a GLib regular expression in a byte string. The pattern is compiled with
 * flags taken from the options, and every match, or one capture group of each, is collected up to
 * a limit. The text is then rebuilt from left to right, with expand's rendering of the replacement
 * in each span. A backslash and digit in the replacement insert that captured group.
 */
#include "text/regex_subst.h"

#include <glib.h>

#include <vector>

namespace lexmere::text {
namespace {

struct Match {
  int start, end;                     // the span that is replaced
  std::vector<std::string> groups;    // 0: the whole match; empty when only a group is asked for
};

// A backslash and digit d (with d up to the group count) inserts group d; any other escaped
// character is copied alone, so "\\" gives "\". A lone trailing backslash is kept, and with no
// groups "\1" gives "1".
std::string expand(std::string_view replacement, const std::vector<std::string>& groups) {
  const size_t group_count = groups.empty() ? 0 : groups.size() - 1;
  std::string out;
  for (size_t i = 0; i < replacement.size(); ++i) {
    const char c = replacement[i];
    if (c != '\\' || i + 1 >= replacement.size()) {
      out += c;
      continue;
    }
    const char next = replacement[++i];
    if (next >= '0' && next <= '9' && static_cast<size_t>(next - '0') <= group_count && !groups.empty())
      out += groups[static_cast<size_t>(next - '0')];
    else
      out += next;
  }
  return out;
}

}  // namespace

std::optional<std::string> regex_subst(std::string_view pattern, std::string_view text, std::string_view replacement,
                                       const regex_subst_options& o, std::string* error) {
  // G_REGEX_RAW makes match offsets byte offsets, which the text.substr calls below rely on.
  int flags = G_REGEX_RAW;
  if (!o.case_sensitive) flags |= G_REGEX_CASELESS;
  if (o.multi_line) flags |= G_REGEX_MULTILINE;
  GError* err = nullptr;
  const std::string pat(pattern);
  GRegex* re = g_regex_new(pat.c_str(), static_cast<GRegexCompileFlags>(flags), static_cast<GRegexMatchFlags>(0), &err);
  if (!re) {
    // The error text comes from GError when there is one, and is written only when the caller
    // passed a place for it.
    if (error) *error = err ? err->message : "invalid regular expression";
    if (err) g_error_free(err);
    return std::nullopt;
  }

  // All matches are found first, then replaced from the left.
  std::vector<Match> matches;
  GMatchInfo* info = nullptr;
  g_regex_match_full(re, text.data(), static_cast<gssize>(text.size()), 0, static_cast<GRegexMatchFlags>(0), &info,
                     nullptr);
  while (g_match_info_matches(info)) {
    // A match_limit of 0 or less means no limit; the limit counts kept matches only.
    if (o.match_limit > 0 && static_cast<long>(matches.size()) >= o.match_limit) break;
    Match m{};
    const int count = g_match_info_get_match_count(info);
    // With match_index 0 or less the whole match is replaced and all groups are recorded. A
    // positive index replaces only that group's span, with no groups recorded, and an index past
    // the group count skips the match.
    if (o.match_index <= 0) {
      g_match_info_fetch_pos(info, 0, &m.start, &m.end);
      for (int g = 0; g < count; ++g) {
        int s = -1, e = -1;
        g_match_info_fetch_pos(info, g, &s, &e);
        // A group that took no part in the match is stored as "".
        m.groups.push_back(s >= 0 ? std::string(text.substr(static_cast<size_t>(s), static_cast<size_t>(e - s))) : "");
      }
    } else if (o.match_index < count) {
      g_match_info_fetch_pos(info, o.match_index, &m.start, &m.end);
    } else {
      m.start = -1;
    }
    if (m.start >= 0) matches.push_back(std::move(m));
    if (!g_match_info_next(info, nullptr)) break;
  }
  g_match_info_free(info);
  g_regex_unref(re);

  std::string out;
  size_t at = 0;
  for (const Match& m : matches) {
    // Spans starting inside text already replaced are skipped, so overlapping spans never
    // duplicate text.
    if (static_cast<size_t>(m.start) < at) continue;  // a group inside an earlier replacement
    out.append(text.substr(at, static_cast<size_t>(m.start) - at));
    out += expand(replacement, m.groups);
    at = static_cast<size_t>(m.end);
  }
  // The text after the last replaced span is copied unchanged.
  out.append(text.substr(at));
  return out;
}

}  // namespace lexmere::text
