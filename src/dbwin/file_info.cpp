/*
 * Builds the File info summary from script calls on the current work area and from the file
 * system, and registers LXFILEINFO, which shows the text in a message box and returns it. Lines
 * are appended in a fixed order. A section is left out when its source is missing: the stat fails,
 * there is no heap descriptor, there is no .dbt file, or the filter or index is empty. The date
 * goes through STOD and then DTOC, so it is shown in the script runtime's date format.
 */
#include "dbwin/file_info.h"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>

#include "db/lxm_area.h"
#include "dbwin/script_calls.h"
#include "runtime/core/registry.h"
#include "shell/paths.h"
#include "shell/registered_call.h"

namespace lexmere::dbwin {

namespace {

const char kNoFile[] = "No file open";

std::string line(const std::string& label, const std::string& value) { return label + value + "\r\n"; }
std::string bytes(long long n) { return std::to_string(n) + " bytes"; }

std::string dateText(const std::tm& tm) {
  char ymd[48];
  // Builds a YYYYMMDD string from the tm fields (year offset 1900, month 0-based), which STOD
  // reads and DTOC formats.
  std::snprintf(ymd, sizeof ymd, "%04d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  return text_of(call("DTOC", {call("STOD", {xb::str(ymd)})}));
}

std::string timeText(const std::tm& tm) {
  char hms[48];
  std::snprintf(hms, sizeof hms, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
  return hms;
}

xb::Item fnLxFileInfo(xb::Args& a) {
  std::string text = file_info_text(static_cast<long>(a.intAt(0)));
  show_message(text, text == kNoFile ? "File info" : "File Info");
  return xb::str(text);
}

}  // namespace

std::string file_info_text(long window) {
  std::string name = text_of(call("LXDBFNAMEEXT"));
  if (name.empty()) return kNoFile;
  std::string text = line("Currently open file: ", shell::ansi_to_utf8(name));
  struct stat st {};
  // A file that cannot be stat'ed loses only its date, time and size lines; the rest still
  // follows.
  if (::stat(name.c_str(), &st) == 0) {
    std::tm tm{};
    ::localtime_r(&st.st_mtime, &tm);
    text += line("Modification date: ", dateText(tm));
    text += line("Modification time: ", timeText(tm));
    text += line("Size: ", bytes(st.st_size));
  }
  // A table that TRUEDBF rejects stops after the file lines.
  if (!call("TRUEDBF", {xb::str(name)}).asLogical()) return text;
  // The DBINFO answer is used as an open file descriptor and sized with fstat. A value of zero or
  // less gives no heap line.
  long heap = static_cast<long>(call("DBINFO", {xb::num(db::DBI_LXM_VARHANDLE)}).asInt());
  struct stat hs {};
  if (heap > 0 && ::fstat(static_cast<int>(heap), &hs) == 0) text += line("var file size: ", bytes(hs.st_size));
  std::string dbt = name;
  shell::path_set_extension(dbt, ".dbt");
  struct stat ds {};
  // S_ISREG keeps a directory or device with the .dbt name from being reported.
  if (::stat(dbt.c_str(), &ds) == 0 && S_ISREG(ds.st_mode)) text += line("dbt file size: ", bytes(ds.st_size));
  text += line("Number of fields: ", std::to_string(call("FCOUNT").asInt()));
  text += line("Number of records: ", std::to_string(call("RECCOUNT").asInt()));
  std::string filter = text_of(call("LXFILTER"));
  // The filter and, below, the index key are both passed through BACKPROC before they are shown.
  if (!filter.empty()) text += line("Current filter: ", text_of(call("BACKPROC", {xb::str(filter)})));
  std::string index = text_of(call("ORDFNAME"));
  if (!index.empty()) {
    text += line("Current index: ", shell::ansi_to_utf8(index));
    text += line("Index key: ", text_of(call("BACKPROC", {call("INDEXKEY", {xb::num(0)})})));
  }
  // LXCONTINUE is called only when it is registered. A missing, non-string or empty answer adds no
  // line.
  if (auto searched = shell::call_registered("LXCONTINUE", {xb::num(window), xb::lgc(true)});
      searched && searched->isString() && !searched->asString().empty())
    text += line("Last searched: ", searched->asString());
  return text;
}

void register_file_info_functions() {
  static const xb::FuncDef defs[] = {{"LXFILEINFO", fnLxFileInfo}};
  xb::Registry::global().add(defs);
}

}  // namespace lexmere::dbwin
