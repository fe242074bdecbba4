/*
 * Path and text helpers for the shell: case-insensitive ASCII comparisons, splitting paths at
 * slash or backslash, making paths absolute, finding existing files through the runtime's path
 * resolution, and creating folder chains. They also manage a per-process temporary folder.
 * temp_dir creates that folder on first use with mkdtemp and registers an exit handler that
 * removes it, together with the files given to temp_remove_at_exit. utf8_to_ansi and ansi_to_utf8
 * return their input as it stands; ansi_to_wide and wide_to_ansi convert between UTF-8 and UTF-16
 * with GLib.
 */
#include "shell/paths.h"

#include <glib.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "runtime/rtl/files.h"

namespace lexmere::shell {

namespace {

bool isSep(char c) { return c == '/' || c == '\\'; }

// Scans from the end, so the last separator of either kind counts: "a/b\\c" gives index 3.
size_t lastSep(std::string_view p) {
  for (size_t i = p.size(); i-- > 0;)
    if (isSep(p[i])) return i;
  return std::string_view::npos;
}

}  // namespace

// Only A-Z change; bytes of UTF-8 sequences pass through untouched.
std::string lower_ascii(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return r;
}

bool equals_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  return lower_ascii(a) == lower_ascii(b);
}

bool ends_with_nocase(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && equals_nocase(s.substr(s.size() - suffix.size()), suffix);
}

// Read once from /proc/self/exe and cached; empty when the link cannot be read.
std::string program_file() {
  static const std::string path = [] {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
  }();
  return path;
}

std::string program_dir() { return path_dirname(program_file()); }

std::string current_dir() {
  char buf[PATH_MAX];
  // Falls back to "/" when getcwd fails.
  if (!getcwd(buf, sizeof buf)) return "/";
  return buf;
}

std::string start_dir() {
  std::string d = current_dir();
  if (d.empty() || d.back() != '/') d += '/';
  return d;
}

std::string path_slashes(std::string_view path) { return xb::files::toSlashes(path); }

// Resolves "." and ".." as text, without touching the disk, and resolves relative paths against
// the current folder. "/a/b/../c/./d/" gives "/a/c/d/", a ".." at the root is dropped, and an
// empty result becomes "/".
std::string path_get_full(std::string_view path) {
  if (path.empty()) return {};
  std::string p = path_slashes(path);
  if (p[0] != '/') p = start_dir() + p;
  std::vector<std::string> parts;
  size_t i = 0;
  while (i <= p.size()) {
    size_t j = p.find('/', i);
    if (j == std::string::npos) j = p.size();
    std::string part = p.substr(i, j - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(std::move(part));
    }
    i = j + 1;
  }
  std::string r;
  for (const std::string& part : parts) r += "/" + part;
  if (r.empty() || (p.back() == '/' && p.size() > 1)) r += '/';
  return r;
}

bool path_has_extension(std::string_view path) {
  size_t s = lastSep(path);
  std::string_view name = s == std::string_view::npos ? path : path.substr(s + 1);
  return name.find('.') != std::string_view::npos;
}

// Drops an extension only when its dot is in the last component, and ext must carry its own dot.
// With ".txt", "dir.v1/file" becomes "dir.v1/file.txt" and "a/b.dbf" becomes "a/b.txt".
void path_set_extension(std::string& path, std::string_view ext) {
  size_t s = lastSep(path);
  size_t start = s == std::string::npos ? 0 : s + 1;
  size_t dot = path.rfind('.');
  if (dot != std::string::npos && dot >= start) path.erase(dot);
  path += ext;
}

std::string path_basename(std::string_view path) {
  size_t s = lastSep(path);
  return std::string(s == std::string_view::npos ? path : path.substr(s + 1));
}

std::string path_dirname(std::string_view path) {
  size_t s = lastSep(path);
  // Keeps the trailing separator ("a/b/c" gives "a/b/"); a path without a separator gives an empty
  // string.
  return s == std::string_view::npos ? std::string() : std::string(path.substr(0, s + 1));
}

// Compares lowered full paths and lets either side leave out ".dbf": "Data/T" and "data/t.DBF"
// name the same table.
bool path_same_table(std::string_view a, std::string_view b) {
  if (a.empty() || b.empty() || a.size() >= PATH_MAX || b.size() >= PATH_MAX) return false;
  std::string fa = lower_ascii(path_get_full(a));
  std::string fb = lower_ascii(path_get_full(b));
  return fa == fb || fa + ".dbf" == fb || fb + ".dbf" == fa;
}

bool path_same_dir(std::string_view a, std::string_view b) {
  size_t sa = lastSep(a), sb = lastSep(b);
  // No separator, or one at index 0, means there is no folder to compare. The separators must also
  // sit at the same index, so the folder parts have equal length.
  if (sa == std::string_view::npos || sa == 0 || sa != sb) return false;
  return equals_nocase(path_slashes(a.substr(0, sa)), path_slashes(b.substr(0, sb)));
}

namespace {

bool statExists(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0;
}

}  // namespace

std::string path_find_existing(std::string_view path) {
  if (path.empty()) return {};
  std::string found = xb::files::resolvePath(path);
  return statExists(found) ? found : std::string();
}

bool path_exists(std::string_view path) { return !path_find_existing(path).empty(); }

// Names with wildcards are refused. The name is tried as given, then with ".dbf" appended, and the
// path found goes to *out when asked.
bool path_table_exists(std::string_view name, std::string* out) {
  if (name.empty() || name.size() >= PATH_MAX) return false;
  if (name.find_first_of("*?") != std::string_view::npos) return false;
  std::string found = path_find_existing(name);
  if (found.empty()) found = path_find_existing(std::string(name) + ".dbf");
  if (found.empty()) return false;
  if (out) *out = found;
  return true;
}

// Creates each prefix in turn: "/a/b/c" checks "/a", "/a/b" and "/a/b/c". A prefix that exists but
// is not a folder fails. EEXIST from mkdir counts as success, so a folder made by someone else
// between stat and mkdir does not fail.
bool make_dirs(std::string_view path) {
  std::string p = path_slashes(path);
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  if (p.empty()) return true;
  size_t i = 0;
  while (i <= p.size()) {
    size_t j = p.find('/', i);
    if (j == std::string::npos) j = p.size();
    if (j > 0) {
      std::string prefix = p.substr(0, j);
      struct stat st;
      if (::stat(prefix.c_str(), &st) != 0) {
        if (::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) return false;
      } else if (!S_ISDIR(st.st_mode)) {
        return false;
      }
    }
    i = j + 1;
  }
  return true;
}

namespace {

struct PrivateTemp {
  std::string dir;
  std::vector<std::string> removedAtExit;
};

// Made before the exit handler is registered, so it outlives the handler.
PrivateTemp& privateTemp() {
  static PrivateTemp temp;
  return temp;
}

// Runs at exit: unlinks the registered files, then calls rmdir, which removes the folder only when
// it is empty.
void removeTempDir() {
  PrivateTemp& temp = privateTemp();
  for (const std::string& path : temp.removedAtExit) ::unlink(path.c_str());
  // Only an empty folder goes: files someone still needs stay.
  if (!temp.dir.empty()) ::rmdir(temp.dir.c_str());
}

}  // namespace

void temp_remove_at_exit(std::string_view path) {
  PrivateTemp& temp = privateTemp();
  // Only paths inside the private folder are recorded, so nothing outside it is deleted at exit.
  if (!temp.dir.empty() && path.starts_with(temp.dir)) temp.removedAtExit.emplace_back(path);
}

// The first call creates a private folder named lexmere- plus six random characters inside GLib's
// temporary folder. If mkdtemp fails, the shared temporary folder itself is used and no exit
// handler is registered.
std::string temp_dir() {
  std::string& dir = privateTemp().dir;
  if (dir.empty()) {
    std::string pattern = std::string(g_get_tmp_dir()) + "/lexmere-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data())) {
      dir = std::string(buf.data()) + "/";
      std::atexit(removeTempDir);
    } else {
      dir = std::string(g_get_tmp_dir()) + "/";
    }
  }
  return dir;
}

std::string path_temp(std::string_view name) { return temp_dir() + std::string(name); }

// Only the base name is kept: "/data/t.dbf" with ".cdx" gives t.cdx inside the temporary folder.
std::string path_temp_with_extension(std::string_view path, std::string_view ext) {
  std::string base = path_basename(path);
  path_set_extension(base, ext);
  return path_temp(base);
}

std::string utf8_to_ansi(std::string_view text) { return std::string(text); }
std::string ansi_to_utf8(std::string_view text) { return std::string(text); }

// The input is read as UTF-8 and converted to UTF-16; input that GLib rejects gives an empty
// result.
std::u16string ansi_to_wide(std::string_view text) {
  glong n = 0;
  gunichar2* w = g_utf8_to_utf16(text.data(), static_cast<glong>(text.size()), nullptr, &n, nullptr);
  if (!w) return {};
  std::u16string r(reinterpret_cast<const char16_t*>(w), static_cast<size_t>(n));
  g_free(w);
  return r;
}

std::string wide_to_ansi(std::u16string_view text) {
  glong n = 0;
  gchar* s = g_utf16_to_utf8(reinterpret_cast<const gunichar2*>(text.data()), static_cast<glong>(text.size()),
                             nullptr, &n, nullptr);
  if (!s) return {};
  std::string r(s, static_cast<size_t>(n));
  g_free(s);
  return r;
}

}  // namespace lexmere::shell
