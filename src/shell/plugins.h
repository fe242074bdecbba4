// Plug-ins: modules of the run time's module compiler ("plugin_*.hrb")
// loaded at start-up from the user's folder and the program folder, or
// later by name; their menu entries (CFG[21]) and the compiler tools that
// build them from source.
//
// Folders: the user's home + "/.lexmere/plugins/" first, then the program
// folder (CFG[25]); each folder's "plugin_*.hrb" files in name order. A
// program-folder file whose name the user's folder also holds is skipped.
// A program folder named by a configuration only found in the working
// folder counts once the user agrees to it (plugin_folder_consent.h).
// Entry n of CFG[21] ({menu text, block}) is menu command 2486 + n.
#pragma once

#include <string>
#include <vector>

namespace lexmere::shell {

// The "plugin_*.hrb" files to load, user folder first, in load order.
std::vector<std::string> plugin_files(const std::string& userFolder, const std::string& programFolder);
// The user's plug-in folder: home + "/.lexmere/plugins/".
std::string user_plugin_folder();

// Loads one module file and runs its INIT procedures. A module that cannot
// be loaded raises the loader error (EG_CORRUPTION, 9995, naming the file)
// and registers nothing.
void plugin_load(const std::string& path);

// Registers LXM_LOAD_PLUGINS, LXPLUGINLOAD, LXPLUGINREGISTER, LXPLUGINRUN,
// CHECK_HARBOUR, INSTALL_HARBOUR and PRG_COMPILE; sends the module layer's
// warnings to the log and makes the program's "include" folder the one
// #include searches.
void register_plugin_functions();

}  // namespace lexmere::shell
