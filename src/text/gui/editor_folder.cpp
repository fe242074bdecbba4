#include "text/gui/editor_folder.h"

#include <glib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "shell/paths.h"

namespace lexmere::textgui {

std::shared_ptr<EditorFolder> EditorFolder::make(std::string* error) {
  std::string pattern = lexmere::shell::temp_dir() + "editor-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!::mkdtemp(name.data())) {
    if (error) *error = std::strerror(errno);
    return nullptr;
  }
  return std::shared_ptr<EditorFolder>(new EditorFolder(name.data()));
}

EditorFolder::~EditorFolder() {
  // Only plain files are ever made here (the working files, their backups
  // and autosave copies).
  if (GDir* dir = g_dir_open(path_.c_str(), 0, nullptr)) {
    while (const char* entry = g_dir_read_name(dir)) ::unlink(file(entry).c_str());
    g_dir_close(dir);
  }
  ::rmdir(path_.c_str());
}

}  // namespace lexmere::textgui
