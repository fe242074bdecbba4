// Another program that has a table open: a child process that opens it as
// the program opens its tables (LXUSE, shared) and keeps it open until it
// is told to go on; it then does its part through that same open (an
// edit, say) and closes the table. The test reads afterwards what reached
// the file.
//
// Start it while this process has no table open: the child inherits this
// process's open files, and a lock it gave up on one of them would be given
// up for this process as well.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "runtime/core/item.h"
#include "runtime/core/registry.h"

namespace lxtest {

class OtherProgram {
 public:
  // `then` runs in the child with the table open in its current area; its
  // result is the child's exit status (true: 0).
  OtherProgram(const std::string& table, const std::function<bool()>& then) {
    if (::pipe(toChild_) != 0 || ::pipe(toParent_) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      bool ok = false;
      try {
        const xb::Item args[] = {xb::Item::string(table)};
        ok = xb::callByName("LXUSE", args).asInt() > 0;
        char opened = ok ? 'O' : 'F';
        (void)!::write(toParent_[1], &opened, 1);
        char go;
        (void)!::read(toChild_[0], &go, 1);
        ok = ok && then();
        xb::callByName("LXUSE", {});
      } catch (...) {
        ok = false;
      }
      ::_exit(ok ? 0 : 1);
    }
    char c = 0;
    opened_ = pid_ > 0 && ::read(toParent_[0], &c, 1) == 1 && c == 'O';
  }
  ~OtherProgram() { finish(); }
  OtherProgram(const OtherProgram&) = delete;
  OtherProgram& operator=(const OtherProgram&) = delete;

  // Whether the child has the table open.
  bool opened() const { return opened_; }

  // Lets the child do its part and close the table; true when all of it
  // went well.
  bool finish() {
    if (pid_ <= 0) return false;
    (void)!::write(toChild_[1], "x", 1);
    int status = 0;
    bool ended = ::waitpid(pid_, &status, 0) == pid_;
    pid_ = -1;
    for (int fd : {toChild_[0], toChild_[1], toParent_[0], toParent_[1]}) ::close(fd);
    return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

 private:
  int toChild_[2] = {-1, -1};
  int toParent_[2] = {-1, -1};
  pid_t pid_ = -1;
  bool opened_ = false;
};

}  // namespace lxtest
