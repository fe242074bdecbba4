#include "db/table_save_as.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "db/assist_support.h"
#include "db/file_replace.h"
#include "db/lxm_area.h"
#include "db/script_call.h"
#include "db/table_in_use.h"
#include "db/table_switch.h"
#include "db/table_use.h"
#include "db/var_heap.h"
#include "runtime/core/error.h"
#include "runtime/core/host.h"
#include "runtime/rdd/area_table.h"
#include "runtime/rdd/path_util.h"
#include "runtime/rdd/rdd_codes.h"
#include "runtime/rdd/target_apart.h"
#include "shell/paths.h"
#include "shell/registered_call.h"

namespace lexmere::db {

namespace {


struct Target {
  std::string from;  // "" : a stale file at the new name, to be removed
  std::string to;
  std::string ext;
};

bool askToReplace(const std::vector<std::string>& names) {
  std::string text = "To continue the operation, the following files need to be replaced:";
  for (const std::string& n : names) text += "\r\n" + n;
  text += "\r\nDo you wish to replace them now?";
  return call_script("YESNO", {xb::str(text)}).asLogical();
}

}  // namespace

bool lx_db_save_as(std::string_view newFile, std::optional<bool> replace) {
  xb::rdd::AreaTable& t = xb::rdd::AreaTable::global();
  xb::rdd::WorkArea* w = t.currentArea();
  if (!w) return false;
  std::string oldPath = w->info(xb::rdd::DBI_FULLPATH, xb::Item()).asString();
  std::string newPath = xb::rdd::withDefaultExtension(xb::rdd::normalisePath(newFile), ".dbf");
  if (newPath.empty()) return false;
  // The table itself or one of its files, by any spelling (its own name in
  // another letter case included): the copy would destroy what it copies.
  std::string clash =
      xb::rdd::targetClash(oldPath, xb::rdd::FileKind::Table, newPath, xb::rdd::FileKind::Table);
  if (clash.empty() && shell::equals_nocase(shell::path_get_full(oldPath), shell::path_get_full(newPath)))
    clash = xb::rdd::targetClash(oldPath, xb::rdd::FileKind::Table, oldPath, xb::rdd::FileKind::Table);
  if (!clash.empty()) {
    assist::error_box(clash);
    return false;
  }

  std::vector<Target> targets = {{oldPath, newPath, ".dbf"}};
  std::string oldHeap = w->info(DBI_LXM_VARNAME, xb::Item()).asString();
  if (oldHeap.empty()) oldHeap = xb::rdd::findExisting(VarHeap::pathFor(oldPath));
  if (xb::rdd::fileExists(oldHeap)) targets.push_back({oldHeap, VarHeap::pathFor(newPath), ".var"});
  // The .cpg names the code page of a table from another program: the
  // copy is read in it too, and one left by another table would misname it.
  for (const char* ext : {".dbt", ".fpt", ".inf", ".prt", ".cpg"}) {
    std::string from = xb::rdd::findExisting(xb::rdd::replaceExtension(oldPath, ext));
    std::string to = xb::rdd::replaceExtension(newPath, ext);
    bool metadata = ext[1] == 'i' || ext[1] == 'p' || ext[1] == 'c';
    if (xb::rdd::fileExists(from))
      targets.push_back({from, to, ext});
    else if (metadata && xb::rdd::fileExists(xb::rdd::findExisting(to)))
      targets.push_back({"", xb::rdd::findExisting(to), ext});  // metadata of another table
  }

  std::vector<std::string> existing;
  for (const Target& tg : targets)
    if (xb::rdd::fileExists(xb::rdd::findExisting(tg.to))) existing.push_back(tg.to);
  if (!existing.empty()) {
    if (replace.has_value() ? !*replace : !askToReplace(existing)) return false;
  }

  int osError = 0;
  std::string failed, problem;
  {
    xb::rdd::TableHold alone;
    if (!hold_for_replacement(newPath, alone)) return false;
    lx_use_close();
    // The copies are made beside the target and put in its place by one
    // switch: a process killed in the middle leaves a table that was there
    // whole (or the whole copy), never the copy's table file beside the
    // former table's heap or memo file. A switch of the target that a
    // killed process left is settled first, as the next open would.
    if (!settle_table_switch(newPath, &problem)) {
      failed = newPath;
    } else {
      SideFolder side(newPath);
      const std::string built = side.file("copy.dbf");
      if (!side.ok()) {
        osError = side.osError();
        failed = newPath;
      }
      for (const Target& tg : targets) {
        if (!failed.empty()) break;
        if (!tg.from.empty() && !copy_file(tg.from, xb::rdd::replaceExtension(built, tg.ext), &osError))
          failed = tg.to;
      }
      // A heap or memo file of the target that the copy lacks stays (no
      // field of the copy reads it); metadata of the target goes.
      if (failed.empty() &&
          !put_table_in_place(built, newPath, {".var", ".dbt", ".fpt", ".inf", ".prt", ".cpg"}, {".var", ".dbt", ".fpt"},
                              &osError))
        failed = newPath;
    }
  }
  if (!failed.empty()) {
    UseRequest back;
    back.file = oldPath;
    lx_use(back);
    xb::errorRT(xb::EG_CREATE, xb::rdd::EDBF_CREATE_DBF, "LXDBSAVEAS", {},
                "Create error: cannot copy the table to " + failed + " (" +
                    (problem.empty() ? std::string(std::strerror(osError)) : problem) + ")");
    return false;
  }
  UseRequest use;
  use.file = newPath;
  lx_use(use);
  return true;
}

}  // namespace lexmere::db
