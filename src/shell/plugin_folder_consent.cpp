#include "shell/plugin_folder_consent.h"

#include <glib.h>
#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <optional>

#include "runtime/core/host.h"
#include "shell/cfg_slots.h"
#include "shell/log.h"
#include "shell/paths.h"
#include "shell/startup.h"

namespace lexmere::shell {

namespace {

std::string userFolder() {
  std::string home = g_get_home_dir();
  if (home.empty() || home.back() != '/') home += '/';
  return home + ".lexmere/";
}

// The file or folder as the file system resolves it (links followed).
std::string canonicalFile(const std::string& file) {
  std::string out = file;
  if (char* real = realpath(file.c_str(), nullptr)) {
    out = real;
    free(real);
  }
  return out;
}

// The folder as the file system resolves it, ending in "/".
std::string canonicalFolder(const std::string& folder) {
  std::string out = canonicalFile(folder);
  if (out.empty() || out.back() != '/') out += '/';
  return out;
}

bool startsWith(const std::string& s, const std::string& head) { return s.compare(0, head.size(), head) == 0; }

// The configuration read at start when the user did not choose it: found in
// the working folder, or named by the history file, which lies in the
// working folder too and so may have come with it. "" when it is the one
// named by /C on the command line or lies in the program's or the user's
// folder.
std::string receivedConfiguration() {
  std::optional<std::string> read = cfg_get_string(CFG_FILE_READ);
  if (!read || read->empty()) return {};
  const std::string& named = command_line_configuration();
  if (!named.empty() && canonicalFile(path_get_full(named)) == canonicalFile(*read)) return {};
  std::string folder = canonicalFolder(path_dirname(*read));
  if (startsWith(folder, canonicalFolder(program_dir())) || startsWith(folder, canonicalFolder(userFolder())))
    return {};
  return *read;
}

bool remembered(const std::string& folder) {
  std::ifstream in(agreed_plugin_folders_file());
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == folder) return true;
  }
  return false;
}

void remember(const std::string& folder) {
  std::string file = agreed_plugin_folders_file();
  make_dirs(path_dirname(file));
  std::ofstream out(file, std::ios::app);
  out << folder << '\n';
  if (!out) log_text("WARNING: " + file + ": the agreed plug-in folder " + folder + " could not be remembered");
}

}  // namespace

std::string agreed_plugin_folders_file() { return userFolder() + "plugin_folders"; }

bool plugin_folder_agreed(const std::string& folder) {
  std::string canonical = canonicalFolder(folder);
  if (canonical == canonicalFolder(program_dir())) return true;
  std::string config = receivedConfiguration();
  if (config.empty() || remembered(canonical)) return true;
  std::optional<std::string> named = cfg_get_string(CFG_CONFIG_ARG);
  bool byHistory = named && !named->empty() && *named != command_line_configuration();
  std::string question =
      "The configuration file " + ansi_to_utf8(config) +
      (byHistory ? ", named by the history file of the working folder," : ", found in the working folder,") +
      " loads plug-ins (program code) from " + ansi_to_utf8(canonical) + ".";
  if (!xb::host().hasGui()) {
    std::fprintf(stderr, "%s They are not loaded: name that configuration with /C, or agree to the folder once in the program.\n", question.c_str());
    return false;
  }
  int answer = xb::host().messageBox(question + "\nLoad them, now and from now on?", "Plug-ins", xb::Buttons::YesNo,
                                     xb::Icon::Warning, 1);
  if (answer != xb::ID_YES) return false;
  remember(canonical);
  return true;
}

}  // namespace lexmere::shell
