#include "db/table_switch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "runtime/core/file_ops.h"
#include "runtime/rdd/db_file.h"

namespace lexmere::db {

namespace {

using xb::rdd::DbFile;

constexpr std::string_view kMark = "LXSWITCH 1\n";

std::string folderOf(const std::string& file) {
  size_t slash = file.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : file.substr(0, slash);
}

bool exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// Makes the renames in a folder durable before the journal goes.
void syncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  xb::io::ops().sync(fd, false);
  ::close(fd);
}

// Whether a move of the switch was made: its target is no longer the file
// its backup names.
bool moveMade(const FileSwap& s) {
  struct stat t, b;
  if (::stat(s.target.c_str(), &t) == 0 && ::stat(s.backup.c_str(), &b) == 0 && t.st_dev == b.st_dev &&
      t.st_ino == b.st_ino)
    return false;
  return !exists(s.replacement);
}

std::string encode(const std::vector<FileSwap>& swaps) {
  std::string body(kMark);
  for (const FileSwap& s : swaps) {
    for (const std::string* name : {&s.replacement, &s.target, &s.backup}) {
      body += *name;
      body.push_back('\0');
    }
  }
  return body;
}

bool decode(const std::string& body, std::vector<FileSwap>& swaps) {
  if (body.compare(0, kMark.size(), kMark) != 0) return false;
  std::vector<std::string> names;
  for (size_t at = kMark.size(); at < body.size();) {
    size_t end = body.find('\0', at);
    if (end == std::string::npos) return false;
    names.push_back(body.substr(at, end - at));
    at = end + 1;
  }
  if (names.empty() || names.size() % 3 != 0) return false;
  for (size_t i = 0; i < names.size(); i += 3) {
    if (names[i].empty() || names[i + 1].empty() || names[i + 2].empty()) return false;
    swaps.push_back({names[i], names[i + 1], names[i + 2]});
  }
  return true;
}

// The folder the replacements were built in, when it is a work folder of
// its own: it goes with the switch.
void removeWorkFolderOf(const std::vector<FileSwap>& swaps) {
  std::string folder = folderOf(swaps.front().replacement);
  size_t slash = folder.rfind('/');
  std::string base = slash == std::string::npos ? folder : folder.substr(slash + 1);
  if (base.rfind(".lxwork-", 0) == 0) remove_folder(folder);
}

}  // namespace

std::string switch_journal_path(const std::string& table) {
  size_t slash = table.rfind('/');
  std::string base = slash == std::string::npos ? table : table.substr(slash + 1);
  return folderOf(table) + "/." + base + ".lxswitch";
}

bool switch_table_files(const std::string& table, const std::vector<FileSwap>& swaps, int* osError) {
  std::string journalPath = switch_journal_path(table);
  if (exists(journalPath)) {
    *osError = EEXIST;
    return false;
  }
  for (const FileSwap& s : swaps) {
    if (!exists(s.target)) {
      *osError = ENOENT;
      return false;
    }
    if (!keep_backup(s.target, s.backup, osError)) return false;
  }
  // The journal is written in the replacements' folder, so that a process
  // killed before it is complete leaves it where the folder's removal takes
  // it, and locked before it gets its name, so that an open never settles
  // a switch that is still running.
  std::string draft = folderOf(swaps.front().replacement) + "/.journal";
  int fd = ::open(draft.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    *osError = errno;
    return false;
  }
  auto journal = DbFile::open(draft, DbFile::Mode::ReadWrite, osError);
  ::close(fd);
  if (!journal) return false;
  std::string body = encode(swaps);
  if (!journal->lock(0, 1, true) || !journal->writeAt(0, body.data(), body.size()) || !journal->sync() ||
      xb::io::ops().rename(draft.c_str(), journalPath.c_str()) != 0) {
    *osError = journal->lastError() ? journal->lastError() : errno;
    ::unlink(draft.c_str());
    return false;
  }
  for (size_t i = 0; i < swaps.size(); ++i) {
    if (xb::io::ops().rename(swaps[i].replacement.c_str(), swaps[i].target.c_str()) == 0) continue;
    *osError = errno;
    // Back as before: only names move, which needs no room on the disk.
    for (size_t j = 0; j < i; ++j) ::rename(swaps[j].backup.c_str(), swaps[j].target.c_str());
    syncFolder(folderOf(table));
    ::unlink(journalPath.c_str());
    return false;
  }
  syncFolder(folderOf(table));
  ::unlink(journalPath.c_str());
  return true;
}

bool settle_table_switch(const std::string& table, std::string* problem) {
  std::string journalPath = switch_journal_path(table);
  if (!exists(journalPath)) return true;
  auto fail = [&](const std::string& why, int os) {
    *problem = why + (os ? std::string(" (") + std::strerror(os) + ")" : std::string()) +
               "; the files left by an interrupted replacement of the table's files are listed in " + journalPath;
    return false;
  };
  int os = 0;
  auto journal = DbFile::open(journalPath, DbFile::Mode::ReadWrite, &os);
  if (!journal) return os == ENOENT || fail("cannot open the journal", os);
  // A switch still running holds the journal; once it ends the journal is
  // gone.
  if (!journal->lock(0, 1, true, true)) return fail("cannot lock the journal", journal->lastError());
  struct stat named, held;
  if (::stat(journalPath.c_str(), &named) != 0 || fstat(journal->fd(), &held) != 0 || named.st_ino != held.st_ino ||
      named.st_dev != held.st_dev)
    return true;
  int64_t size = journal->size();
  std::string body(size > 0 ? static_cast<size_t>(size) : 0, '\0');
  std::vector<FileSwap> swaps;
  if (size <= 0 || !journal->readAt(0, body.data(), body.size()) || !decode(body, swaps))
    return fail("the journal cannot be read", journal->lastError());

  std::vector<bool> made;
  bool canFinish = true;
  for (const FileSwap& s : swaps) {
    made.push_back(moveMade(s));
    if (!made.back() && !exists(s.replacement)) canFinish = false;
  }
  // Finished where every replacement still to move is there; otherwise
  // undone from the backups.
  for (size_t i = 0; i < swaps.size(); ++i) {
    const FileSwap& s = swaps[i];
    if (canFinish && !made[i] && xb::io::ops().rename(s.replacement.c_str(), s.target.c_str()) != 0)
      return fail("cannot move " + s.replacement + " to " + s.target, errno);
    // The backup is linked back, not moved, so that a settling cut short
    // still finds it.
    if (!canFinish && made[i] && !keep_backup(s.backup, s.target, &os))
      return fail("cannot put " + s.backup + " back as " + s.target, os);
  }
  syncFolder(folderOf(table));
  ::unlink(journalPath.c_str());
  removeWorkFolderOf(swaps);
  // The switch is settled: what else the killed process left beside the
  // table (the link of a backup being kept, an emptied work folder) goes.
  remove_abandoned_work_files(folderOf(table));
  return true;
}

}  // namespace lexmere::db
