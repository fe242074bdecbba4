#include "ui/help.h"

#include <gio/gio.h>

namespace ui {

std::string helpFileFor(const std::string& topic, const std::string& helpDir, const std::string& programDir) {
  std::string page = topic.empty() ? "main.htm" : topic;
  if (!helpDir.empty()) {
    std::string p = helpDir + "/" + page;
    if (g_file_test(p.c_str(), G_FILE_TEST_IS_REGULAR)) return p;
  }
  std::string chm = programDir + "lxm32.chm";
  if (g_file_test(chm.c_str(), G_FILE_TEST_IS_REGULAR)) return chm;
  return {};
}

bool showHelp(const std::string& topic, const std::string& helpDir, const std::string& programDir) {
  std::string file = helpFileFor(topic, helpDir, programDir);
  if (file.empty()) return false;
  gchar* uri = g_filename_to_uri(file.c_str(), nullptr, nullptr);
  if (!uri) return false;
  gboolean ok = g_app_info_launch_default_for_uri(uri, nullptr, nullptr);
  g_free(uri);
  return ok;
}

}  // namespace ui
