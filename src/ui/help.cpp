/*
 * Finds the help page for a topic in the configured and program folders and hands it to a
 * replaceable viewer, by default the desktop's application for the file's URI.
 */
#include "ui/help.h"

#include <gio/gio.h>

#include <vector>

namespace ui {

namespace {

bool desktopViewer(const std::string& file) {
  gchar* uri = g_filename_to_uri(file.c_str(), nullptr, nullptr);
  if (!uri) return false;
  gboolean ok = g_app_info_launch_default_for_uri(uri, nullptr, nullptr);
  g_free(uri);
  return ok;
}

HelpViewer g_viewer = desktopViewer;

bool isFile(const std::string& path) { return g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR); }

}  // namespace

std::string helpFileFor(const std::string& topic, const std::string& helpDir, const std::string& programDir) {
  std::vector<std::string> folders;
  if (!helpDir.empty()) folders.push_back(helpDir + "/");
  if (!programDir.empty()) folders.push_back(programDir + "help/");
  // Every folder is tried for the topic before any folder is tried for "main.htm", so a topic in
  // the program folder beats the main page of the help folder.
  for (const std::string& page : {topic.empty() ? std::string("main.htm") : topic, std::string("main.htm")})
    for (const std::string& folder : folders)
      if (isFile(folder + page)) return folder + page;
  std::string chm = programDir + "lxm32.chm";
  if (!programDir.empty() && isFile(chm)) return chm;
  return {};
}

// A null viewer restores the desktop default, so g_viewer is never null.
void setHelpViewer(HelpViewer viewer) { g_viewer = viewer ? viewer : desktopViewer; }

bool openHelpFile(const std::string& file) { return g_viewer(file); }

bool showHelp(const std::string& topic, const std::string& helpDir, const std::string& programDir) {
  std::string file = helpFileFor(topic, helpDir, programDir);
  return !file.empty() && openHelpFile(file);
}

}  // namespace ui
