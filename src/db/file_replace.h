// Replacing the files of a table safely: new files are made in a private
// folder beside the table (so that renaming them into place never crosses
// a file system) and renamed over the old ones, which may be kept first
// under a backup name. A file that exists is never deleted before its
// replacement is complete.
#pragma once

#include <string>
#include <vector>

namespace lexmere::db {

// A folder made with mkdtemp in the folder of a file ("<dir>/.lxwork-XXXXXX"),
// removed with whatever is still in it when the object goes. While it
// lives, its file ".owner" is locked: a folder whose owner lock is free
// was left by a killed process.
class SideFolder {
 public:
  // ok() tells whether the folder could be made.
  explicit SideFolder(const std::string& besideFile);
  ~SideFolder();
  SideFolder(const SideFolder&) = delete;
  SideFolder& operator=(const SideFolder&) = delete;

  bool ok() const { return !path_.empty(); }
  int osError() const { return osError_; }
  // path() + "/" + name.
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  int osError_ = 0;
  int ownerFd_ = -1;
};

// Removes a folder with the files in it.
void remove_folder(const std::string& path);

// Removes what killed processes left in a folder: work folders
// (".lxwork-*") whose owner lock is free (except those a pending switch of
// a table still needs, table_switch.h) or that are empty, temporary files
// (".lxtmp*") that no process holds, and the links of texts being saved
// (".lxbak*") a minute old.
void remove_abandoned_work_files(const std::string& folder);

// Copies a file through a temporary file in the target's folder, renamed
// over the target when complete; false with *osError set when it fails
// (the target is then untouched).
bool copy_file(const std::string& from, const std::string& to, int* osError);

// Gives `target` the name `backup` as well (a hard link, made in a work
// folder beside the backup, or a copy where the file system has no links),
// replacing an older backup in one step; false with *osError set when it
// cannot.
bool keep_backup(const std::string& target, const std::string& backup, int* osError);

// Keeps `target` under the name `backup` (an older backup is replaced;
// the file is linked, or copied where links cannot be made) and then
// renames `replacement` over `target`. With an empty backup name the
// target is simply replaced. A missing target is not an error. false with
// *osError set when a step fails; the target then still holds its old
// content.
bool replace_with_backup(const std::string& replacement, const std::string& target, const std::string& backup,
                         int* osError);

struct FileSwap {
  std::string replacement;  // in the switch of a table's files, "" removes the target
  std::string target;
  std::string backup;  // required: a failed swap puts the targets back from it
};
// Replaces every target or none: when one swap fails, the targets already
// replaced get their former files back from their backups (which then
// go), and those that did not exist before are removed.
bool replace_all(const std::vector<FileSwap>& swaps, int* osError);

}  // namespace lexmere::db
