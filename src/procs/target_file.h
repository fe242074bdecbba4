// The file an export writes. It is written under a unique temporary name in
// the target's own folder and renamed over the target only when the export
// succeeded, so a failed export leaves an existing target as it was and
// never leaves a half-written one behind.
#pragma once

#include <string>
#include <string_view>

namespace lexmere::procs {

class TargetFile {
 public:
  TargetFile() = default;
  TargetFile(const TargetFile&) = delete;
  TargetFile& operator=(const TargetFile&) = delete;
  // Removes the temporary file unless commit() succeeded.
  ~TargetFile();

  // Creates the temporary file beside path; false with *error set when the
  // folder does not take it.
  bool create(const std::string& path, std::string* error);
  // Buffered; false with *error set once a write has failed.
  bool write(std::string_view bytes, std::string* error);
  // Writes what is buffered, flushes it to the disk and renames the file to
  // the target's name.
  bool commit(std::string* error);

 private:
  bool write_out(std::string_view bytes, std::string* error);
  bool flush_buffer(std::string* error);
  void discard();

  std::string path_;
  std::string temp_;
  int fd_ = -1;
  std::string buffer_;
  bool failed_ = false;
};

// A unique private folder beside path (same file system, so its files can be
// renamed over path); removed with everything in it on destruction.
class TempFolderBeside {
 public:
  TempFolderBeside() = default;
  TempFolderBeside(const TempFolderBeside&) = delete;
  TempFolderBeside& operator=(const TempFolderBeside&) = delete;
  ~TempFolderBeside();
  bool create(const std::string& path, std::string* error);
  const std::string& folder() const { return folder_; }

 private:
  std::string folder_;
};

// The file-name part without its folder and its last extension.
std::string file_stem(const std::string& path);

}  // namespace lexmere::procs
