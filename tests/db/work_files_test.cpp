// What a killed process leaves beside a table while it replaces the
// table's files: the next cleaning of the folder removes its work folders
// and links, and nothing that a live process uses or the user keeps.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "db/file_replace.h"
#include "db_test_env.h"
#include "failing_file_ops.h"

namespace lexmere::dbtest {
namespace {

class WorkFiles : public DbTest {
 protected:
  std::set<std::string> names() const {
    std::set<std::string> found;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) found.insert(e.path().filename().string());
    return found;
  }
};

TEST_F(WorkFiles, TheNextCleaningRemovesWhatKilledProcessesLeft) {
  writeFile("t.var", "heap");
  writeFile("t.var.bak", "the user's backup");
  // A backup being kept, killed at the rename that gives it its name.
  pid_t pid = fork();
  if (pid == 0) {
    xb::iotest::DyingFileOps dying(1);
    int os = 0;
    db::keep_backup(path("t.var"), path("t.var.bak"), &os);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status));
  // A work folder whose owner died with files in it, one whose removal was
  // cut short before its rmdir (empty), and one whose owner lives.
  std::filesystem::create_directory(path(".lxwork-dead01"));
  writeFile(".lxwork-dead01/.owner", "");
  writeFile(".lxwork-dead01/t.var", "a packed heap");
  std::filesystem::create_directory(path(".lxwork-empty1"));
  db::SideFolder live(path("t.dbf"));
  ASSERT_TRUE(live.ok());
  writeFile(live.path().substr(dir_.size() + 1) + "/t.var", "being built");

  db::remove_abandoned_work_files(dir_);
  const std::string liveName = live.path().substr(dir_.size() + 1);
  EXPECT_EQ(names(), (std::set<std::string>{"t.var", "t.var.bak", liveName}));
  EXPECT_EQ(readFile("t.var.bak"), "the user's backup");
  EXPECT_EQ(readFile(liveName + "/t.var"), "being built");
}

// A switch of a table's files keeps each backup in its own work folder,
// linked in a work folder of its own inside it first: killed there, it
// leaves one work folder in another, which the next cleaning removes
// whole, and again after a cleaning cut short left the outer one without
// its owner file.
TEST_F(WorkFiles, TheNextCleaningRemovesAWorkFolderLeftInsideAnother) {
  for (const bool cutShort : {false, true}) {
    SCOPED_TRACE(cutShort ? "after a cleaning cut short" : "");
    for (const std::string& name : names()) std::filesystem::remove_all(path(name));
    writeFile("t.var", "heap");
    pid_t pid = fork();
    if (pid == 0) {
      db::SideFolder side(path("t.dbf"));
      xb::iotest::DyingFileOps dying(1);
      int os = 0;
      db::keep_backup(path("t.var"), side.file("old.var"), &os);
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(names().size(), 2u);
    if (cutShort)
      for (const std::string& name : names())
        if (name != "t.var") std::filesystem::remove(path(name + "/.owner"));
    db::remove_abandoned_work_files(dir_);
    EXPECT_EQ(names(), (std::set<std::string>{"t.var"}));
    EXPECT_EQ(readFile("t.var"), "heap");
  }
}

}  // namespace
}  // namespace lexmere::dbtest
