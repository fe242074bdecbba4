// A folder of one text editor's own working files (the notes document of
// its footnote editor and the like), made with mkdtemp inside the program's
// temporary folder: two editors never read or overwrite each other's files.
// The editor and its notes editor share it; it goes, with whatever is still
// in it, when the last of them lets it go.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace lexmere::textgui {

class EditorFolder {
 public:
  // Null, with the reason in *error, when the folder cannot be made.
  static std::shared_ptr<EditorFolder> make(std::string* error);
  ~EditorFolder();
  EditorFolder(const EditorFolder&) = delete;
  EditorFolder& operator=(const EditorFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  explicit EditorFolder(std::string path) : path_(std::move(path)) {}
  std::string path_;
};

}  // namespace lexmere::textgui
