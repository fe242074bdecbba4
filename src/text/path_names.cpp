/*
 * Normalizes path names taken from stored data and builds absolute or relative paths from them.
 * The unnamed helpers turn backslashes into slashes, drop a drive letter and collapse repeated
 * slashes. add_path and rel_path use them before joining, while strip_file_ext, strip_file_path
 * and file_lower work on the text as given and accept both separators. app_name reads the
 * program's path once and keeps it for the rest of the run.
 */
#include "text/path_names.h"

#include <unistd.h>

#include <algorithm>
#include <climits>

#include <glib.h>

namespace lexmere::text {
namespace {

std::string to_slashes(std::string_view p) {
  std::string s(p);
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}

// "C:/x" from Windows data: the drive means nothing here.
std::string drop_drive(std::string s) {
  // Only an ASCII letter followed by a colon counts as a drive: "C:/x" becomes "/x" and "C:x"
  // becomes "x".
  if (s.size() >= 2 && s[1] == ':' && g_ascii_isalpha(s[0])) s.erase(0, 2);
  return s;
}

std::string single_slashes(std::string s) {
  std::string out;
  for (char c : s)
    if (!(c == '/' && !out.empty() && out.back() == '/')) out += c;
  return out;
}

}  // namespace

std::string strip_file_ext(std::string_view path) {
  const size_t dot = path.rfind('.');
  // A dot followed later by a separator belongs to a folder name, so "a.b/c" is returned whole
  // while "a/b.c" becomes "a/b".
  if (dot == std::string_view::npos || path.find_first_of("/\\", dot) != std::string_view::npos)
    return std::string(path);
  return std::string(path.substr(0, dot));
}

std::string strip_file_path(std::string_view path) {
  size_t sep = path.find_last_of("/\\");
  if (sep != std::string_view::npos) return std::string(path.substr(sep + 1));
  // The first colon splits the name only when there is no separator, so "C:file.txt" gives
  // "file.txt".
  size_t colon = path.find(':');
  if (colon != std::string_view::npos) return std::string(path.substr(colon + 1));
  return std::string(path);
}

std::string add_path(std::string_view file, std::string_view directory) {
  if (file.empty()) return {};
  std::string f = drop_drive(to_slashes(file));
  const std::string d = drop_drive(to_slashes(directory));
  // For example, file "/data/x" in directory "/home/u/data/old" finds "/data" at offset 7 followed
  // by "/", giving "/home/u/data/x"; a match inside "/database" is passed over because the next
  // byte is neither "/" nor the end.
  if (!f.empty() && f[0] == '/') {
    const size_t end = f.find('/', 1);
    const std::string folder = f.substr(0, end);  // "/first"
    for (size_t at = d.find(folder); at != std::string::npos; at = d.find(folder, at + 1)) {
      const size_t after = at + folder.size();
      if (after == d.size() || d[after] == '/') {
        f = d.substr(0, at) + f;
        break;
      }
    }
    return single_slashes(f);
  }
  // For a relative file, "x" in "C:\w\" becomes "//w//x" and then "/w/x"; an empty directory gives
  // "/x".
  return single_slashes("/" + d + "/" + f);
}

std::string rel_path(std::string_view base, std::string_view name) {
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  if (name.empty()) return {};
  std::string n = to_slashes(name);
  const bool had_drive = n.size() >= 2 && n[1] == ':' && g_ascii_isalpha(n[0]);
  n = drop_drive(std::move(n));
  // A name that had a drive letter counts as absolute even when the rest is relative, so "C:x"
  // gives "x" and the base is ignored.
  if (had_drive || n[0] == '/') return n;
  std::string b = drop_drive(to_slashes(base));
  if (b.empty()) return n;
  if (b.back() != '/') b += '/';
  return b + n;
}

std::string file_lower(std::string_view path) {
  const size_t sep = path.find_last_of("/\\");
  const size_t start = sep == std::string_view::npos ? 0 : sep + 1;
  std::string out(path.substr(0, start));
  std::string_view name = path.substr(start);
  // Invalid UTF-8 is lowered byte by byte with ASCII rules only, so no byte is lost.
  if (g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr)) {
    gchar* low = g_utf8_strdown(name.data(), static_cast<gssize>(name.size()));
    out += low;
    g_free(low);
  } else {
    for (char c : name) out += g_ascii_tolower(c);
  }
  return out;
}

std::string app_name(bool full) {
  // Read once: the program file does not change while it runs.
  static const std::string path = [] {
    char buf[PATH_MAX];
    // readlink writes no terminating zero, so its return value sets the length; on failure both
    // the full path and the name are empty.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
  }();
  if (full) return path;
  return strip_file_path(path);
}

}  // namespace lexmere::text
