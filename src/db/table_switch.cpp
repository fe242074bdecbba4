#include "db/table_switch.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "db/table_code_page.h"
#include "db/var_heap.h"
#include "runtime/core/file_ops.h"
#include "runtime/rdd/db_file.h"
#include "runtime/rdd/dbf_area.h"
#include "runtime/rdd/path_util.h"

namespace lexmere::db {

namespace {

using xb::rdd::DbFile;

// Journals of versions 1 (written before the files' identities were kept)
// and 2 (before a move could add or remove a file) are still read.
constexpr std::string_view kMark = "LXSWITCH 3\n";
constexpr std::string_view kMarkV2 = "LXSWITCH 2\n";
constexpr std::string_view kMarkV1 = "LXSWITCH 1\n";

std::string folderOf(const std::string& file) {
  size_t slash = file.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : file.substr(0, slash);
}

bool exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// Flushes a file's content, or the names in a folder, to the disk; false
// with errno set when that fails. A file system that cannot flush counts
// as done, and so does a folder that cannot be opened to flush it.
bool flushToDisk(const std::string& path, bool folder) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
  if (fd < 0) return folder;
  bool ok = xb::io::ops().sync(fd, !folder) == 0 || errno == EINVAL || errno == EROFS;
  int error = errno;
  ::close(fd);
  errno = error;
  return ok;
}

// Makes the renames in a folder durable before the journal goes.
bool syncFolder(const std::string& folder) { return flushToDisk(folder, true); }

// What tells a file from any other and shows that it was written: its
// device and inode, size and time of last modification. (The time of the
// inode's change is no witness here: the switch's own renames and links
// set it.)
struct FileIdentity {
  uint64_t dev = 0, ino = 0;
  int64_t size = -1, sec = 0, nsec = 0;
  bool known() const { return size >= 0; }
  bool sameFile(const FileIdentity& o) const { return known() && o.known() && dev == o.dev && ino == o.ino; }
  bool operator==(const FileIdentity&) const = default;
};

FileIdentity identityOf(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return {};
  return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), static_cast<int64_t>(st.st_size),
          static_cast<int64_t>(st.st_mtim.tv_sec), static_cast<int64_t>(st.st_mtim.tv_nsec)};
}

std::string encodeIdentity(const FileIdentity& id) {
  return std::to_string(id.dev) + " " + std::to_string(id.ino) + " " + std::to_string(id.size) + " " +
         std::to_string(id.sec) + " " + std::to_string(id.nsec);
}

// A file that is not there is written as size -1 (encodeIdentity of an
// unknown identity); `absentAllowed` takes it back as unknown.
bool decodeIdentity(const std::string& text, FileIdentity& id, bool absentAllowed) {
  unsigned long long dev, ino;
  long long size, sec, nsec;
  int used = 0;
  if (std::sscanf(text.c_str(), "%llu %llu %lld %lld %lld%n", &dev, &ino, &size, &sec, &nsec, &used) != 5 ||
      static_cast<size_t>(used) != text.size() || size < (absentAllowed ? -1 : 0))
    return false;
  id = size < 0 ? FileIdentity{} : FileIdentity{dev, ino, size, sec, nsec};
  return true;
}

// A move of the journal: the names, and (from version 2 on) the target's
// and the replacement's identities as the journal was written, before
// any file moved. From version 3 on a move may add a file (the target
// was not there: its identity is unknown) or remove one (no replacement:
// the target goes to its backup's name).
struct Move {
  FileSwap swap;
  FileIdentity target, replacement;
  bool removes() const { return swap.replacement.empty(); }
  bool adds() const { return !target.known() && !removes(); }
};

// Flushes the folders of the backups kept of the moves' targets, then
// `tableFolder`, which holds the backups' work folders and the journal.
bool syncFolders(const std::vector<Move>& moves, const std::string& tableFolder) {
  std::vector<std::string> done;
  for (const Move& m : moves) {
    const std::string folder = folderOf(m.swap.backup);
    if (!m.target.known() || std::find(done.begin(), done.end(), folder) != done.end()) continue;
    if (!syncFolder(folder)) return false;
    done.push_back(folder);
  }
  return syncFolder(tableFolder);
}

// Makes the move: the replacement takes the target's name, or a target
// that goes takes its backup's.
bool makeMove(const Move& m) {
  return m.removes() ? xb::io::ops().rename(m.swap.target.c_str(), m.swap.backup.c_str()) == 0
                     : xb::io::ops().rename(m.swap.replacement.c_str(), m.swap.target.c_str()) == 0;
}

std::string encode(const std::vector<Move>& moves) {
  std::string body(kMark);
  for (const Move& m : moves) {
    for (const std::string& field : {m.swap.replacement, m.swap.target, m.swap.backup, encodeIdentity(m.target),
                                     encodeIdentity(m.replacement)}) {
      body += field;
      body.push_back('\0');
    }
  }
  return body;
}

bool decode(const std::string& body, std::vector<Move>& moves, bool& withIdentities) {
  const bool v3 = body.compare(0, kMark.size(), kMark) == 0;
  withIdentities = v3 || body.compare(0, kMarkV2.size(), kMarkV2) == 0;
  if (!withIdentities && body.compare(0, kMarkV1.size(), kMarkV1) != 0) return false;
  std::vector<std::string> fields;
  for (size_t at = kMark.size(); at < body.size();) {
    size_t end = body.find('\0', at);
    if (end == std::string::npos) return false;
    fields.push_back(body.substr(at, end - at));
    at = end + 1;
  }
  size_t perMove = withIdentities ? 5 : 3;
  if (fields.empty() || fields.size() % perMove != 0) return false;
  for (size_t i = 0; i < fields.size(); i += perMove) {
    Move m{{fields[i], fields[i + 1], fields[i + 2]}, {}, {}};
    if ((m.swap.replacement.empty() && !v3) || m.swap.target.empty() || m.swap.backup.empty()) return false;
    if (withIdentities &&
        (!decodeIdentity(fields[i + 3], m.target, v3) || !decodeIdentity(fields[i + 4], m.replacement, v3)))
      return false;
    // A replacement is known exactly when it is named, and a move that
    // adds a file has one.
    if (withIdentities && (m.removes() == m.replacement.known() || (!m.target.known() && m.removes())))
      return false;
    moves.push_back(std::move(m));
  }
  return true;
}

// Where a move of a pending switch stands.
enum class MoveState { NotMade, Made, Changed };

// From the identities: the target still is the file it was (not made) or
// is the replacement (made), each as the journal found it; anything else
// was done by another program since.
MoveState stateOf(const Move& m) {
  FileIdentity now = identityOf(m.swap.target);
  // A target that is not there: a file still to be added, or one removed.
  if (!now.known()) return m.adds() ? MoveState::NotMade : m.removes() ? MoveState::Made : MoveState::Changed;
  if (now.sameFile(m.target)) return now == m.target ? MoveState::NotMade : MoveState::Changed;
  if (now.sameFile(m.replacement)) return now == m.replacement ? MoveState::Made : MoveState::Changed;
  return MoveState::Changed;
}

// A journal of version 1 names the files only: a move was made when its
// target is no longer the file its backup names (or, where backups are
// copies, when its replacement is gone). A target written after the
// journal (its modification time is later) was changed by another
// program: whatever file it is, the switch made it before the journal.
MoveState stateOfV1(const Move& m, const struct stat& journal) {
  struct stat t, b;
  if (::stat(m.swap.target.c_str(), &t) != 0) return MoveState::Changed;
  if (t.st_mtim.tv_sec > journal.st_mtim.tv_sec ||
      (t.st_mtim.tv_sec == journal.st_mtim.tv_sec && t.st_mtim.tv_nsec > journal.st_mtim.tv_nsec))
    return MoveState::Changed;
  if (::stat(m.swap.backup.c_str(), &b) == 0 && t.st_dev == b.st_dev && t.st_ino == b.st_ino)
    return MoveState::NotMade;
  return exists(m.swap.replacement) ? MoveState::NotMade : MoveState::Made;
}

// The work folder (".lxwork-*") a file of a switch lies in; "" when it
// lies elsewhere.
std::string workFolderOf(const std::string& file) {
  if (file.empty()) return {};
  std::string folder = folderOf(file);
  size_t slash = folder.rfind('/');
  std::string base = slash == std::string::npos ? folder : folder.substr(slash + 1);
  return base.rfind(".lxwork-", 0) == 0 ? folder : std::string();
}

// The work folders that hold the replacements or backups of a switch: they
// go with it once it is settled.
std::vector<std::string> workFoldersOf(const std::vector<Move>& moves) {
  std::vector<std::string> folders;
  for (const Move& m : moves)
    for (const std::string& file : {m.swap.replacement, m.swap.backup}) {
      std::string folder = workFolderOf(file);
      if (!folder.empty() && std::find(folders.begin(), folders.end(), folder) == folders.end())
        folders.push_back(folder);
    }
  return folders;
}

// The moves of a pending journal; false when it cannot be read.
bool readJournal(DbFile& journal, std::vector<Move>& moves, bool& withIdentities) {
  int64_t size = journal.size();
  std::string body(size > 0 ? static_cast<size_t>(size) : 0, '\0');
  return size > 0 && journal.readAt(0, body.data(), body.size()) && decode(body, moves, withIdentities);
}

// A switch keeps every backup (as a link where the file system has them)
// before it moves anything, and moves the table last. One killed after it
// moved the heap or memo file and before it moved the table, whose journal
// was then removed by hand, leaves the table's backup the table itself
// while the heap's or memo's backup is another file than the heap or memo:
// the table would be read beside files that are not its own. false with
// *problem saying so; true when the files show no such switch.
bool noSwitchLeftHalfDone(const std::string& table, std::string* problem) {
  const std::string tableBackup = table + ".bak";
  if (!identityOf(tableBackup).sameFile(identityOf(table))) return true;
  std::vector<std::string> moved;
  for (const std::string& file : {VarHeap::pathFor(table), xb::rdd::replaceExtension(table, ".dbt"),
                                  xb::rdd::replaceExtension(table, ".fpt")}) {
    const std::string named = xb::rdd::findExisting(file);
    const FileIdentity backup = identityOf(named + ".bak");
    if (backup.known() && !backup.sameFile(identityOf(named))) moved.push_back(named);
  }
  if (moved.empty()) return true;
  std::string list, backups;
  for (const std::string& m : moved) {
    list += (list.empty() ? "" : " and ") + m;
    backups += (backups.empty() ? "" : " and ") + m + ".bak";
  }
  *problem = list + (moved.size() == 1 ? " does" : " do") + " not belong to the table " + table +
             ": a replacement of the table's files was cut short after it replaced " +
             (moved.size() == 1 ? "that file" : "those files") +
             " and before it replaced the table, and its journal is gone. The table's own files are kept as " +
             backups + "; put them back under their names to use the table as it was (or remove " + tableBackup +
             ", which is the table itself, if the files do belong together)";
  return false;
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
  auto firstBuilt =
      std::find_if(swaps.begin(), swaps.end(), [](const FileSwap& s) { return !s.replacement.empty(); });
  if (swaps.empty() || swaps.back().target != table || firstBuilt == swaps.end()) {
    *osError = EINVAL;
    return false;
  }
  // Where the table is not there yet nothing shows until its file, moved
  // last, is in place: no journal is needed, and no former file of the
  // table can be lost.
  const bool replacing = exists(table);
  for (const FileSwap& s : swaps) {
    if (!exists(s.replacement.empty() ? s.target : s.replacement)) {
      *osError = ENOENT;
      return false;
    }
    if (replacing && !s.replacement.empty() && !flushToDisk(s.replacement, false)) {
      *osError = errno;
      return false;
    }
  }
  for (const FileSwap& s : swaps)
    if (!s.replacement.empty() && exists(s.target) && !keep_backup(s.target, s.backup, osError)) return false;
  std::vector<Move> moves;
  for (const FileSwap& s : swaps) moves.push_back({s, identityOf(s.target), identityOf(s.replacement)});
  // Back as before after `made` moves: only names move, which needs no
  // room on the disk.
  auto undo = [&](size_t made) {
    for (size_t j = 0; j < made; ++j) {
      const FileSwap& s = moves[j].swap;
      if (moves[j].adds())
        ::unlink(s.target.c_str());
      else
        ::rename(s.backup.c_str(), s.target.c_str());
    }
  };
  std::unique_ptr<DbFile> journal;
  if (replacing) {
    // The journal is written in the replacements' folder, so that a process
    // killed before it is complete leaves it where the folder's removal
    // takes it, and locked before it gets its name, so that an open never
    // settles a switch that is still running.
    std::string draft = folderOf(firstBuilt->replacement) + "/.journal";
    int fd = ::open(draft.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
      *osError = errno;
      return false;
    }
    journal = DbFile::open(draft, DbFile::Mode::ReadWrite, osError);
    ::close(fd);
    if (!journal) return false;
    std::string body = encode(moves);
    if (!journal->lock(0, 1, true) || !journal->writeAt(0, body.data(), body.size()) || !journal->sync() ||
        xb::io::ops().rename(draft.c_str(), journalPath.c_str()) != 0) {
      *osError = journal->lastError() ? journal->lastError() : errno;
      ::unlink(draft.c_str());
      return false;
    }
    // The backups' names and the journal's reach the disk before any move:
    // a power cut must not keep a move and lose what settles it.
    if (!syncFolders(moves, folderOf(table))) {
      *osError = errno;
      ::unlink(journalPath.c_str());
      return false;
    }
  }
  size_t moved = 0;
  while (moved < moves.size() && makeMove(moves[moved])) ++moved;
  // A switch whose moves the folder does not hold for sure is undone, so
  // that a failure always leaves the old files.
  const bool done = moved == moves.size() && syncFolder(folderOf(table));
  if (!done) {
    *osError = errno;
    undo(moved);
    syncFolder(folderOf(table));
  }
  if (replacing) ::unlink(journalPath.c_str());
  return done;
}

namespace {

// Gives the built table a change count past the target's (dbf_area.h), so
// that an index of the target, which holds the target's count, is never
// taken for an index of the new table: a table built anew starts its own
// count, which may be the very one such an index holds. A table that keeps
// no count is left as it is.
void countPastTarget(const std::string& builtDbf, const std::string& targetDbf) {
  int os = 0;
  auto target = DbFile::open(targetDbf, DbFile::Mode::ReadOnly, &os);
  auto built = DbFile::open(builtDbf, DbFile::Mode::ReadWrite, &os);
  uint8_t old[32], made[32];
  if (!target || !built || !target->readAt(0, old, sizeof old) || !built->readAt(0, made, sizeof made) ||
      !xb::rdd::DbfArea::keepsChangeCount(old) || !xb::rdd::DbfArea::keepsChangeCount(made))
    return;
  constexpr size_t at = xb::rdd::DbfArea::kChangeCountAt;
  std::copy(old + at, old + at + 4, made + at);
  xb::rdd::DbfArea::countChangeOf(made);
  built->writeAt(at, made + at, 4);
}

}  // namespace

bool put_table_in_place(const std::string& builtDbf, const std::string& targetDbf,
                        const std::vector<std::string>& companions, const std::vector<std::string>& keep,
                        int* osError) {
  countPastTarget(builtDbf, targetDbf);
  // The backups lie in a work folder of their own beside the target, which
  // goes when the switch ends, or with its settling when it was cut short.
  SideFolder side(targetDbf);
  if (!side.ok()) {
    *osError = side.osError();
    return false;
  }
  std::vector<FileSwap> swaps;
  for (const std::string& ext : companions) {
    const std::string from = xb::rdd::replaceExtension(builtDbf, ext);
    const std::string to = xb::rdd::findExisting(xb::rdd::replaceExtension(targetDbf, ext));
    if (exists(from))
      swaps.push_back({from, to, side.file("old" + ext)});
    else if (exists(to) && std::find(keep.begin(), keep.end(), ext) == keep.end())
      swaps.push_back({"", to, side.file("old" + ext)});
  }
  swaps.push_back({builtDbf, targetDbf, side.file("old.dbf")});
  // A table built in the legacy text leaves no .cpg of the former table
  // naming another code page; one that brings its own (a copy of a table
  // from another program) keeps it.
  const bool ownCodePage = exists(xb::rdd::replaceExtension(builtDbf, ".cpg"));
  if (!switch_table_files(targetDbf, swaps, osError)) return false;
  if (!ownCodePage) drop_foreign_code_page_file(targetDbf);
  return true;
}

bool needed_by_pending_switch(const std::string& workFolder) {
  const std::string folder = folderOf(workFolder);
  const FileIdentity wanted = identityOf(workFolder);
  DIR* d = ::opendir(folder.c_str());
  if (!d) return false;
  bool needed = false;
  while (dirent* e = ::readdir(d)) {
    std::string_view name = e->d_name;
    if (needed || name.front() != '.' || !name.ends_with(".lxswitch")) continue;
    int os = 0;
    auto journal = DbFile::open(folder + "/" + e->d_name, DbFile::Mode::ReadOnly, &os);
    std::vector<Move> moves;
    bool withIdentities = false;
    // A journal that cannot be read may name any of the folder's work
    // folders: its settling tells the user, and they all stay meanwhile.
    if (!journal) {
      needed = os != ENOENT;
      continue;
    }
    if (!readJournal(*journal, moves, withIdentities)) {
      needed = true;
      continue;
    }
    for (const std::string& named : workFoldersOf(moves))
      needed = needed || identityOf(named).sameFile(wanted);
  }
  ::closedir(d);
  return needed;
}

bool settle_table_switch(const std::string& table, std::string* problem) {
  std::string journalPath = switch_journal_path(table);
  if (!exists(journalPath)) return noSwitchLeftHalfDone(table, problem);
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
  std::vector<Move> moves;
  bool withIdentities = false;
  if (!readJournal(*journal, moves, withIdentities))
    return fail("the journal cannot be read", journal->lastError());

  std::vector<MoveState> states;
  bool allMade = true, canFinish = true;
  std::vector<std::string> changed;
  for (const Move& m : moves) {
    states.push_back(withIdentities ? stateOf(m) : stateOfV1(m, held));
    allMade = allMade && states.back() == MoveState::Made;
    if (states.back() == MoveState::Changed) changed.push_back(m.swap.target);
    if (states.back() == MoveState::NotMade && !m.removes() && !exists(m.swap.replacement)) canFinish = false;
  }
  // Another program wrote a file of the table since the switch began:
  // finishing or undoing it would put an older file over that work. The
  // files stay as they are until someone who knows which to keep decides.
  if (!allMade && !changed.empty()) {
    std::string list, backups;
    for (const std::string& c : changed) list += (list.empty() ? "" : ", ") + c;
    for (const Move& m : moves) backups += (backups.empty() ? "" : ", ") + m.swap.backup;
    *problem = list + (changed.size() == 1 ? " was" : " were") +
               " changed by another program after a replacement of the table's files was cut short, so the "
               "replacement is neither finished nor undone and the files are left as they are; the files as they "
               "were before it are kept as " +
               backups + "; its steps are listed in " + journalPath +
               " (remove it to use the table's files as they are now)";
    return false;
  }
  // Finished where every replacement still to move is there; otherwise
  // undone from the backups.
  for (size_t i = 0; i < moves.size(); ++i) {
    const Move& m = moves[i];
    const FileSwap& s = m.swap;
    bool made = states[i] == MoveState::Made;
    if (canFinish && !made && !makeMove(m))
      return fail(m.removes() ? "cannot move " + s.target + " to " + s.backup
                              : "cannot move " + s.replacement + " to " + s.target,
                  errno);
    if (canFinish || !made) continue;
    // A file the switch added goes; the backup is linked back, not moved,
    // so that a settling cut short still finds it.
    if (m.adds() ? ::unlink(s.target.c_str()) != 0 && errno != ENOENT : !keep_backup(s.backup, s.target, &os))
      return fail(
          "cannot put " + (m.adds() ? std::string("away ") + s.target : s.backup + " back as " + s.target),
          m.adds() ? errno : os);
  }
  syncFolder(folderOf(table));
  ::unlink(journalPath.c_str());
  for (const std::string& folder : workFoldersOf(moves)) remove_folder(folder);
  // The switch is settled: what else the killed process left beside the
  // table (the link of a backup being kept, an emptied work folder) goes.
  remove_abandoned_work_files(folderOf(table));
  return true;
}

}  // namespace lexmere::db
