// Plug-ins are code. A configuration file found in the working folder, or
// named by the history file there, came with that folder (a colleague's
// project, a downloaded archive) and was not chosen by the user: the
// plug-in folder it names (LXMPATH) is trusted only once the user has
// agreed to it. The agreement is remembered, one folder a line, in the
// user's folder: home + "/.lexmere/plugin_folders". Without a
// window to ask in (lxrun), such a folder's plug-ins do not load and stderr
// says so; the program's own folder stands in for it. The rest of such a
// configuration is read as always.
#pragma once

#include <string>

namespace lexmere::shell {

// The file of the agreed plug-in folders.
std::string agreed_plugin_folders_file();

// Whether the plug-ins of folder (the one the configuration names) may load:
// the configuration is the user's own (named by /C on the command line, or
// kept in the program's folder or the user's), folder is the program's own,
// the user agreed to it before, or agrees now.
bool plugin_folder_agreed(const std::string& folder);

}  // namespace lexmere::shell
