// The folder functions of the dialect: FILE, DIRECTORY, MAKEDIR,
// DIRREMOVE, DIRCHANGE, CURDIR, HB_DIREXISTS and HB_CWD. Names follow the
// rules of files.h; wildcards ("*", "?") match without regard to case.
#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "runtime/core/registry.h"
#include "runtime/rtl/files.h"
#include "runtime/rtl/rtl.h"

namespace xb {

namespace {

bool hasWildcard(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

// A file specification split into the folder to list ("" for the current
// one) and the pattern of names. "*.*" means every name, as it does on the
// systems the dialect comes from.
struct Spec {
  std::string dir;
  std::string pattern;
};
Spec splitSpec(std::string_view text) {
  std::string s = files::toSlashes(text);
  Spec r;
  size_t slash = s.rfind('/');
  if (slash == std::string::npos) {
    r.pattern = s;
  } else {
    r.dir = files::resolvePath(s.substr(0, slash + 1));
    r.pattern = s.substr(slash + 1);
  }
  if (r.pattern.empty() || r.pattern == "*.*") r.pattern = "*";
  return r;
}

std::string joinPath(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

struct Entry {
  std::string name;
  struct stat st;
};

// The entries of a folder whose names match the pattern, sorted by name;
// "." and ".." never.
std::vector<Entry> listMatching(const Spec& spec) {
  std::vector<Entry> out;
  DIR* d = ::opendir(spec.dir.empty() ? "." : spec.dir.c_str());
  if (!d) {
    files::setErrorFromErrno();
    return out;
  }
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    if (::fnmatch(spec.pattern.c_str(), name.c_str(), FNM_CASEFOLD) != 0) continue;
    Entry en{name, {}};
    std::string full = joinPath(spec.dir, name);
    // A link that leads nowhere is listed as the link itself.
    if (::stat(full.c_str(), &en.st) != 0 && ::lstat(full.c_str(), &en.st) != 0) continue;
    out.push_back(std::move(en));
  }
  ::closedir(d);
  files::setLastError(0);
  std::sort(out.begin(), out.end(), [](const Entry& x, const Entry& y) { return x.name < y.name; });
  return out;
}

bool isHidden(const std::string& name) { return !name.empty() && name[0] == '.'; }

// FILE(cSpec): a file (not a folder) matches the name or wildcard
// specification. A name without wildcards is found without regard to case
// when it does not exist as written.
Item fnFile(Args& a) {
  if (!a.isString(0) || a.strAt(0).empty()) return Item::logical(false);
  std::string_view text = a.strAt(0);
  size_t slash = files::toSlashes(text).rfind('/');
  std::string_view last = slash == std::string::npos ? text : text.substr(slash + 1);
  if (!hasWildcard(last)) {
    struct stat st;
    std::string path = files::resolvePath(text);
    return Item::logical(::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode));
  }
  Spec wanted = splitSpec(text);
  for (const Entry& e : listMatching(wanted))
    if (!S_ISDIR(e.st.st_mode) && (!isHidden(e.name) || wanted.pattern[0] == '.')) return Item::logical(true);
  return Item::logical(false);
}

// The Julian day number of a calendar date.
long julianDay(int year, int month, int day) {
  int a = (14 - month) / 12;
  long y = year + 4800 - a;
  long m = month + 12 * a - 3;
  return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

// The dialect's attribute letters of an entry.
std::string attributes(const Entry& e) {
  std::string r;
  if (!(e.st.st_mode & S_IWUSR)) r += 'R';
  if (isHidden(e.name)) r += 'H';
  if (S_ISDIR(e.st.st_mode)) r += 'D';
  else r += 'A';
  return r;
}

// DIRECTORY([cSpec] [, cAttributes]): one row {cName, nSize, dDate, cTime,
// cAttributes} per matching entry. Folders are listed only with "D" in
// cAttributes, hidden entries (names beginning with ".") only with "H".
Item fnDirectory(Args& a) {
  Spec wanted = splitSpec(a.isString(0) ? a.strAt(0) : std::string_view("*"));
  std::string want = upperAscii(a.strAt(1));
  bool withDirs = want.find('D') != std::string::npos;
  bool withHidden = want.find('H') != std::string::npos;
  std::vector<Item> rows;
  for (const Entry& e : listMatching(wanted)) {
    bool dir = S_ISDIR(e.st.st_mode);
    if ((dir && !withDirs) || (isHidden(e.name) && !withHidden)) continue;
    std::tm tm{};
    time_t t = e.st.st_mtime;
    ::localtime_r(&t, &tm);
    char hms[16];
    std::snprintf(hms, sizeof hms, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    rows.push_back(makeArray({Item::string(e.name), Item::integer(dir ? 0 : static_cast<int64_t>(e.st.st_size)),
                              Item::date(julianDay(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday)),
                              Item::string(hms), Item::string(attributes(e))}));
  }
  return Item::array(std::move(rows));
}

// MAKEDIR, DIRREMOVE and DIRCHANGE: runs op on the resolved path of the
// argument; answers 0, or the error code.
Item onFolder(const Args& a, int (*op)(const char*)) {
  if (!a.isString(0)) {
    files::setLastError(3);
    return Item::integer(3);
  }
  std::string path = files::resolvePath(a.strAt(0));
  if (op(path.c_str()) != 0) files::setErrorFromErrno(path);
  else files::setLastError(0);
  return Item::integer(files::lastError());
}

int makeDir(const char* path) { return ::mkdir(path, 0777); }

Item fnMakeDir(Args& a) { return onFolder(a, makeDir); }
Item fnDirRemove(Args& a) { return onFolder(a, ::rmdir); }
Item fnDirChange(Args& a) { return onFolder(a, ::chdir); }

std::string currentDir() {
  char* cwd = ::getcwd(nullptr, 0);
  std::string r = cwd ? cwd : "";
  std::free(cwd);
  return r;
}

// CURDIR(): the current folder without its leading "/" ("" at the root).
Item fnCurDir(Args&) {
  std::string cwd = currentDir();
  if (!cwd.empty() && cwd[0] == '/') cwd.erase(0, 1);
  return Item::string(std::move(cwd));
}

// HB_CWD([cNewDir]): the current folder with a final "/"; changes to
// cNewDir when given (the answer is the folder before the change).
Item fnHbCwd(Args& a) {
  std::string cwd = currentDir();
  if (cwd.empty() || cwd.back() != '/') cwd += '/';
  if (a.isString(0)) onFolder(a, ::chdir);
  return Item::string(std::move(cwd));
}

Item fnHbDirExists(Args& a) {
  struct stat st;
  std::string path = files::resolvePath(a.strAt(0));
  return Item::logical(a.isString(0) && !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
}

const FuncDef kDirectoryFunctions[] = {
    {"FILE", fnFile},
    {"DIRECTORY", fnDirectory},
    {"MAKEDIR", fnMakeDir, kSideEffect},
    {"DIRREMOVE", fnDirRemove, kSideEffect},
    {"DIRCHANGE", fnDirChange, kSideEffect},
    {"CURDIR", fnCurDir},
    {"HB_CWD", fnHbCwd, kSideEffect},
    {"HB_DIREXISTS", fnHbDirExists},
};

}  // namespace

void registerDirectoryFunctions() { Registry::global().add(kDirectoryFunctions); }

}  // namespace xb
