/*
 * Builds the update addresses from a base that update_set_server can replace, held in a
 * function-local static, and turns the version file's contents into markup for the About box.
 * Every text placed in markup goes through escaped, and a version line must pass isVersionText
 * before it becomes part of an address.
 */
#include "shell/update_check.h"

#include <glib.h>

#include <optional>

namespace lexmere::shell {

namespace {

constexpr size_t kMaxVersionLength = 64;

std::optional<std::string>& serverOverride() {
  static std::optional<std::string> s;
  return s;
}

std::string escaped(std::string_view text) {
  gchar* e = g_markup_escape_text(text.data(), static_cast<gssize>(text.size()));
  std::string out = e;
  g_free(e);
  return out;
}

bool isVersionText(std::string_view v) {
  if (v.empty() || v.size() > kMaxVersionLength) return false;
  for (char c : v)
    if (!(g_ascii_isalnum(c) || c == '.' || c == '+' || c == '-')) return false;
  return true;
}

}  // namespace

std::string update_server() {
  // Once set, even an empty override wins over the build setting.
  if (serverOverride()) return *serverOverride();
  return LEXMERE_UPDATE_SERVER;
}

void update_set_server(std::string server) { serverOverride() = std::move(server); }

std::string update_version_file_uri() {
  std::string s = update_server();
  return s.empty() ? s : s + "/download/LATEST-win32";
}

std::string update_installer_uri(std::string_view version) {
  std::string s = update_server();
  return s.empty() ? s : s + "/download/lexmere4win-" + std::string(version) + ".exe";
}

std::string update_failure_markup(std::string_view reason) { return escaped("Can't get update info: " + std::string(reason)); }

UpdateAnswer update_answer(std::string_view contents) {
  // Without a line feed the whole contents count as the first line.
  std::string_view line = contents.substr(0, contents.find('\n'));
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (!isVersionText(line)) return {update_failure_markup("the server's answer is not a version number"), ""};
  if (line == kInstalledVersion) return {"Your installed version of Lexmere is up-to-date.", ""};
  std::string uri = update_installer_uri(line);
  std::string shown = escaped(uri);
  // The raw address is returned for opening and only the shown copy is escaped: "1.2" gives the
  // base plus /download/lexmere4win-1.2.exe.
  return {"A newer version, " + escaped(line) + ", is available at:\n<a href=\"" + shown + "\">" + shown + "</a>", uri};
}

}  // namespace lexmere::shell
