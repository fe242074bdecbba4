/*
 * Finds, loads and runs script plug-ins, and registers the script functions that handle them. At
 * start LXM_LOAD_PLUGINS takes the program folder from CFG_LXMPATH or the program's own folder. If
 * that folder holds plug-ins, it asks plugin_folder_agreed before using it, then loads the files
 * plugin_files lists, each in its own run_guarded call. Plug-ins add {text, block} menu entries to
 * the CFG_PLUGINS array through LXPLUGINREGISTER, and LXPLUGINRUN calls the block of entry n,
 * counted from 1. PRG_COMPILE builds such modules with the built-in module compiler.
 */
#include "shell/plugins.h"

#include <dirent.h>
#include <glib.h>
#include <sys/stat.h>

#include <algorithm>
#include <set>

#include "runtime/core/error.h"
#include "runtime/core/module.h"
#include "runtime/core/registry.h"
#include "shell/cfg_slots.h"
#include "shell/config.h"
#include "shell/log.h"
#include "shell/paths.h"
#include "shell/plugin_folder_consent.h"
#include "shell/script_errors.h"

namespace lexmere::shell {

namespace {

using xb::Item;

// The run time's loader error for a module file it cannot use.
constexpr int kLoaderSubCode = 9995;

// Needs at least 12 characters: "plugin_" and ".hrb" take 11, so "plugin_.hrb" is rejected and
// "plugin_a.hrb" accepted.
bool isPluginName(const std::string& name) {
  return name.size() > 11 && name.compare(0, 7, "plugin_") == 0 && name.compare(name.size() - 4, 4, ".hrb") == 0;
}

// The plug-in file names of a folder, sorted.
std::vector<std::string> pluginNames(const std::string& folder) {
  std::vector<std::string> names;
  // A missing or unreadable folder yields no names rather than an error.
  DIR* d = opendir(folder.c_str());
  if (!d) return names;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (!isPluginName(name)) continue;
    struct stat st;
    // folder must end in "/" because the name is appended directly. stat follows links, so a link
    // to a regular file counts, while folders do not.
    if (stat((folder + name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(name);
  }
  closedir(d);
  // readdir gives no fixed order; sorting makes the load order the name order.
  std::sort(names.begin(), names.end());
  return names;
}

std::string withSlash(std::string folder) {
  // An empty folder stays empty instead of becoming "/".
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

std::string programFolder() {
  std::optional<std::string> dir = cfg_get_string(CFG_LXMPATH);
  return withSlash(dir && !dir->empty() ? *dir : program_dir());
}

Item fnLoadPlugins(xb::Args&) {
  std::string program = programFolder();
  // A folder that a received configuration names holds code nobody chose:
  // the program's own folder stands in for it until the user agrees.
  if (!pluginNames(program).empty() && !plugin_folder_agreed(program)) program = withSlash(program_dir());
  for (const std::string& path : plugin_files(user_plugin_folder(), program))
    run_guarded([&] {
      plugin_load(path);
      return Item();
    });
  return Item();
}

Item fnPluginLoad(xb::Args& a) {
  if (!a.isString(0)) return Item();
  std::string path = a[0].asString();
  struct stat st;
  // A missing path or a non-regular file is ignored without raising the loader error.
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return Item();
  plugin_load(path);
  return Item();
}

Item fnPluginRegister(xb::Args& a) {
  if (!a.isString(0) || !a[1].isBlock()) return xb::errorSubst(xb::EG_ARG, 0, a.name(), a.all());
  std::optional<Item> entries = cfg_get_item(CFG_PLUGINS);
  // A CFG_PLUGINS that is not an array is replaced by an empty one and read back; if it still
  // cannot be read, the entry is dropped.
  if (!entries || !entries->isArray()) {
    cfg_set(CFG_PLUGINS, xb::makeArray({}));
    entries = cfg_get_item(CFG_PLUGINS);
    if (!entries || !entries->isArray()) return Item();  // no CFG
  }
  // The new entry's position, counted from 1, is the number LXPLUGINRUN takes.
  entries->asArray()->push(xb::makeArray({a[0], a[1]}));
  cfg_announce(CFG_PLUGINS);
  return Item();
}

Item fnPluginRun(xb::Args& a) {
  if (!a.isNumeric(0)) return Item();
  std::optional<Item> entries = cfg_get_item(CFG_PLUGINS);
  if (!entries || !entries->isArray()) return Item();
  int64_t n = a.intAt(0);
  // With 3 entries, n of 0 or 4 does nothing.
  if (n < 1 || n > static_cast<int64_t>(entries->arrayLen())) return Item();
  Item entry = entries->elements()[static_cast<size_t>(n - 1)];
  // An entry that is not a {text, block} pair is skipped silently.
  if (entry.isArray() && entry.arrayLen() >= 2 && entry.elements()[1].isBlock())
    entry.elements()[1].asBlock()->call({});
  return Item();
}

// The module compiler is built into the program: plug-ins are its modules
// (PRG_COMPILE), and a module of another xBase compiler does not load.
Item fnCheckHarbour(xb::Args&) { return xb::lgc(true); }

Item fnInstallHarbour(xb::Args&) {
  log_text(
      "WARNING: INSTALL_HARBOUR: the module compiler is built into Lexmere; nothing is downloaded or run. "
      "Compile plug-ins with PRG_COMPILE: modules of other xBase compilers do not load");
  return xb::lgc(false);
}

// PRG_COMPILE(cFile): compiles the source into cFile without its extension
// + ".hrb"; .T. only when this compilation wrote that file. A source with
// errors writes nothing and leaves an older module as it was.
Item fnPrgCompile(xb::Args& a) {
  if (!a.isString(0)) return xb::lgc(false);
  std::string source = a[0].asString();
  std::string target = source;
  path_set_extension(target, ".hrb");
  // The target equals the source only when the source already ends in ".hrb". Going on would
  // overwrite the source with the module.
  if (target == source) {
    log_text("ERROR: " + source + ": a source file may not have the extension .hrb");
    return xb::lgc(false);
  }
  try {
    // A ModuleError from compiling or saving answers .F.; warnings are logged only when compiling
    // succeeds.
    std::shared_ptr<xb::Module> m = xb::Module::compileFile(source);
    for (const std::string& w : m->warnings()) log_text("WARNING: " + w);
    m->save(target);
  } catch (const xb::ModuleError& e) {
    log_text(std::string("ERROR: ") + e.what());
    return xb::lgc(false);
  }
  return xb::lgc(true);
}

}  // namespace

std::string user_plugin_folder() { return withSlash(g_get_home_dir()) + ".lexmere/plugins/"; }

std::vector<std::string> plugin_files(const std::string& userFolder, const std::string& programFolderPath) {
  std::vector<std::string> files;
  // Both folders end in "/" here, so "a" and "a/" compare equal and names can be appended.
  std::string user = withSlash(userFolder), program = withSlash(programFolderPath);
  std::vector<std::string> userNames = pluginNames(user);
  std::set<std::string> taken(userNames.begin(), userNames.end());
  for (const std::string& n : userNames) files.push_back(user + n);
  // The comparison is textual, so two spellings of one folder list it twice; taken still keeps any
  // name from loading twice.
  if (program != user)
    for (const std::string& n : pluginNames(program))
      if (!taken.count(n)) files.push_back(program + n);
  return files;
}

void plugin_load(const std::string& path) {
  std::shared_ptr<xb::Module> m;
  try {
    m = xb::Module::load(path);
  } catch (const xb::ModuleError& e) {
    Item args[] = {xb::str(path)};
    // The error carries the file and may be defaulted. Control returns without activating
    // anything.
    xb::Ref<xb::ErrorObj> err = xb::makeError(xb::EG_CORRUPTION, kLoaderSubCode, "LXPLUGINLOAD", args, e.what());
    err->filename = path;
    err->canDefault = true;
    xb::launchError(err);
    return;
  }
  m->activate();
}

void register_plugin_functions() {
  static constexpr xb::FuncDef kFunctions[] = {
      {"LXM_LOAD_PLUGINS", fnLoadPlugins, xb::kSideEffect},
      {"LXPLUGINLOAD", fnPluginLoad, xb::kSideEffect},
      {"LXPLUGINREGISTER", fnPluginRegister, xb::kSideEffect},
      {"LXPLUGINRUN", fnPluginRun, xb::kSideEffect},
      {"CHECK_HARBOUR", fnCheckHarbour},
      {"INSTALL_HARBOUR", fnInstallHarbour, xb::kSideEffect},
      {"PRG_COMPILE", fnPrgCompile, xb::kSideEffect},
  };
  xb::Registry::global().add(kFunctions);
  // The sink and the include folder are set each time registration runs.
  xb::setModuleWarningSink([](const std::string& text) { log_text(text); });
  xb::setModuleIncludeFolders({program_dir() + "include/"});
}

}  // namespace lexmere::shell
