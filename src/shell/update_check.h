// The update check of the About box: where the latest version is asked for
// and what the box says of the answer.
//
// The server's base address is the build setting LEXMERE_UPDATE_SERVER
// (empty by default: the box then says no server is set and touches no
// network). Under it, "/download/LATEST-win32" holds the latest version on
// its first line and "/download/lexmere4win-<version>.exe" the installer.
#pragma once

#include <string>
#include <string_view>

namespace lexmere::shell {

// The version this build is.
constexpr const char* kInstalledVersion = "2.7.0-8001d0a";

// The base address in force: the build setting unless one was set.
std::string update_server();
void update_set_server(std::string server);

// Addresses under the server; "" when no server is set.
std::string update_version_file_uri();
std::string update_installer_uri(std::string_view version);

// What the box adds for the version file's contents: its first line (up to
// the first line feed, one trailing CR removed) compared exactly with the
// installed version gives "up-to-date" or a link to the newer installer,
// which is then the one address a click may open. A line that is not a
// version text (letters, digits, ".", "+", "-", at most 64) gives the
// failure text instead.
struct UpdateAnswer {
  std::string markup;
  std::string offeredUri;  // "" unless a newer version is offered
};
UpdateAnswer update_answer(std::string_view contents);
// "Can't get update info: " and the reason, escaped for markup.
std::string update_failure_markup(std::string_view reason);

}  // namespace lexmere::shell
