/*
 * Converts a document to RTF by running the office suite found on PATH as a child process, with a
 * throwaway profile folder and output folder, then copies the file it made over the target.
 * office_convert_to_rtf checks the source and target, finds the program, makes the two
 * PrivateFolder objects and runs the converter under a time limit through run_with_limit. It then
 * reads the result from the output folder under the name that base_with_rtf predicts. The two
 * script functions share convert, which logs any failure and picks the message box from the result
 * and from whether the call was for an OpenDocument file.
 */
#include "text/office_convert.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <vector>

#include "runtime/core/file_replace.h"
#include "runtime/core/host.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/target_apart.h"
#include "text/text_log.h"

namespace lexmere::text {
namespace {

// A private folder under the system's temporary folder, removed with what
// is in it.
class PrivateFolder {
 public:
  // g_mkdtemp replaces the XXXXXX in place with a unique name and creates the folder; on failure
  // path_ stays empty, which callers test and the destructor takes as nothing to remove.
  PrivateFolder() {
    std::string pattern = std::string(g_get_tmp_dir()) + "/lexmere-office-XXXXXX";
    if (g_mkdtemp(pattern.data())) path_ = pattern;
  }
  ~PrivateFolder() {
    // The error_code form of remove_all reports a failure through ec instead of throwing out of
    // the destructor.
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// g_filename_to_uri accepts only absolute names, so a relative path is made absolute first; when
// the conversion fails the result is an empty string.
std::string file_uri(const std::string& path) {
  std::error_code ec;
  const std::string full = std::filesystem::absolute(path, ec).string();
  gchar* uri = g_filename_to_uri(full.c_str(), nullptr, nullptr);
  std::string out = uri ? uri : "";
  g_free(uri);
  return out;
}

// Runs the argument vector to its end or to the time limit; its exit
// status, or -1 when it could not start or was ended.
int run_with_limit(std::vector<std::string> argv, int timeout_seconds, std::string* detail) {
  // The pointers refer into the strings of argv, which is held by value and lives until this
  // function returns; the closing null marks the vector's end for g_spawn_async.
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  GPid pid = 0;
  GError* error = nullptr;
  // G_SPAWN_DO_NOT_REAP_CHILD keeps the child waitable so the loop below can collect its status;
  // there is no path search, so argv[0] must already be a full path, as office_program returns.
  if (!g_spawn_async(nullptr, args.data(), nullptr,
                     GSpawnFlags(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
                     nullptr, nullptr, &pid, &error)) {
    *detail = error->message;
    g_error_free(error);
    return -1;
  }
  // Monotonic microseconds, so wall-clock changes do not move the limit; 120 seconds puts the
  // deadline 120000000 microseconds ahead.
  const gint64 deadline = g_get_monotonic_time() + gint64(timeout_seconds) * G_USEC_PER_SEC;
  int status = 0;
  for (;;) {
    // With WNOHANG the call gives 0 while the child runs, its pid once it has ended and -1 on
    // error.
    pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0) {
      *detail = "the converter was lost";
      return -1;
    }
    if (g_get_monotonic_time() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      *detail = "the converter ran out of time and was ended";
      g_spawn_close_pid(pid);
      return -1;
    }
    // The child is polled every 20 milliseconds.
    g_usleep(20000);
  }
  g_spawn_close_pid(pid);
  // A child ended by a signal is not WIFEXITED, so only a normal exit passes its code back;
  // callers read 0 as success.
  if (!WIFEXITED(status)) {
    *detail = "the converter ended abnormally";
    return -1;
  }
  return WEXITSTATUS(status);
}

// The output name is the source's file name with its last extension replaced, so
// "/a/report.v2.docx" gives "report.v2.rtf"; a leading dot is not an extension, so ".notes" gives
// ".notes.rtf".
std::string base_with_rtf(const std::string& path) {
  std::string base = std::filesystem::path(path).filename().string();
  const size_t dot = base.rfind('.');
  if (dot != std::string::npos && dot > 0) base.resize(dot);
  return base + ".rtf";
}

}  // namespace

std::string office_program() {
  // soffice is tried before libreoffice; g_find_program_in_path returns a new full path, which is
  // copied and then freed.
  for (const char* name : {"soffice", "libreoffice"})
    if (gchar* p = g_find_program_in_path(name)) {
      std::string out = p;
      g_free(p);
      return out;
    }
  return {};
}

office_result office_convert_to_rtf(const std::string& source, const std::string& target, std::string* detail,
                                    int timeout_seconds) {
  std::string ignored;
  // With a null detail the messages go to a local string, so every later write through detail is
  // valid.
  if (!detail) detail = &ignored;
  // Given no document, the converter would sit out its time limit.
  if (source.empty() || !g_file_test(source.c_str(), G_FILE_TEST_IS_REGULAR) || ::access(source.c_str(), R_OK) != 0) {
    *detail = source.empty() ? "no source was named" : "cannot read " + source;
    return office_result::no_source;
  }
  *detail = xb::rdd::targetClash(source, xb::rdd::FileKind::File, target, xb::rdd::FileKind::File);
  if (!detail->empty()) return office_result::target_is_source;
  const std::string program = office_program();
  if (program.empty()) {
    *detail = "no office suite is installed";
    return office_result::no_suite;
  }
  // Each folder's destructor removes it on every return path from here on, after the converter has
  // finished or been killed.
  PrivateFolder profile, out;
  if (profile.path().empty() || out.path().empty()) {
    *detail = "cannot make a private folder";
    return office_result::not_started;
  }
  const int status = run_with_limit({program, "-env:UserInstallation=" + file_uri(profile.path()), "--headless",
                                     "--norestore", "--nolockcheck", "--convert-to", "rtf", "--outdir", out.path(),
                                     source},
                                    timeout_seconds, detail);
  // At -1 run_with_limit has already written detail; only a positive exit status needs its own
  // message, and both cases give not_started.
  if (status != 0) {
    if (status > 0) *detail = "the converter ended with status " + std::to_string(status);
    return office_result::not_started;
  }
  const std::string made = out.path() + "/" + base_with_rtf(source);
  if (!g_file_test(made.c_str(), G_FILE_TEST_IS_REGULAR)) {
    *detail = "the converter made no document";
    return office_result::no_document;
  }
  // The private folder may be on another file system than the target: the
  // document goes through a temporary file beside the target, so a target
  // that exists is replaced whole or not at all.
  gchar* bytes = nullptr;
  gsize size = 0;
  GError* error = nullptr;
  // g_file_get_contents reads the whole file into one buffer that has to be released with g_free.
  if (!g_file_get_contents(made.c_str(), &bytes, &size, &error)) {
    *detail = std::string("cannot read the converted document: ") + error->message;
    g_error_free(error);
    return office_result::no_document;
  }
  const bool placed = xb::replaceFileContents(target, std::string_view(bytes, size));
  // errno is saved before g_free runs, so the message reports errno as replaceFileContents left
  // it.
  const int err = errno;
  g_free(bytes);
  if (!placed) {
    *detail = std::string("cannot put the document in place: ") + g_strerror(err);
    return office_result::no_document;
  }
  return office_result::converted;
}

namespace {

// Every failure is logged and returns false. target_is_source and no_source show a box for both
// functions, not_started and no_document show one only when odt is set, and no_suite shows none;
// for example, a Word conversion that runs out of time is only logged.
xb::Item convert(xb::Args& a, bool odt) {
  const std::string source(a.strAt(0)), target(a.strAt(1));
  std::string detail;
  const office_result r = office_convert_to_rtf(source, target, &detail);
  if (r == office_result::converted) return xb::lgc(true);
  text_log("WARNING: " + source + " was not converted: " + detail);
  if (r == office_result::target_is_source)
    xb::host().messageBox(detail, "Lexmere", xb::Buttons::Ok, xb::Icon::Error);
  if (odt && r == office_result::not_started)
    xb::host().messageBox("Could not create LibreOffice Desktop", "Lexmere", xb::Buttons::Ok, xb::Icon::Error);
  if (r == office_result::no_source || (odt && r == office_result::no_document))
    xb::host().messageBox("Could not open document: " + (source.empty() ? std::string("file:///") : file_uri(source)),
                          "Lexmere", xb::Buttons::Ok, xb::Icon::Error);
  return xb::lgc(false);
}

xb::Item fnOleWordToRtf(xb::Args& a) { return convert(a, false); }
xb::Item fnOleOdtToRtf(xb::Args& a) { return convert(a, true); }

}  // namespace

void register_office_functions() {
  // The table has static storage, so it still exists after this function returns.
  static const xb::FuncDef defs[] = {
      {"OLE_WORD_TO_RTF", fnOleWordToRtf, xb::kSideEffect},
      {"OLE_ODT_TO_RTF", fnOleOdtToRtf, xb::kSideEffect},
  };
  xb::Registry::global().add(defs);
}

}  // namespace lexmere::text
