// A fuzz target is one function of an input's bytes that hands them to a
// reader of outside files and uses what it answers. Built with clang's
// -fsanitize=fuzzer (LEXMERE_LIBFUZZER) each target is a libFuzzer program;
// in the ordinary build the targets are collected by name and the replay
// test feeds each of them every file of its seed corpus.
//
// A target signals nothing: a reader that refuses bad input with the run
// time's error is doing its job (the target catches it); a crash, a
// sanitizer report, a hang or an uncaught exception is a finding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace xb::rdd {
class WorkArea;
}

namespace lexmere::fuzz {

using TargetFn = void (*)(std::string_view input);

// Every target of the program, by name.
std::map<std::string, TargetFn>& targets();

struct TargetRegistration {
  TargetRegistration(const char* name, TargetFn fn) { targets()[name] = fn; }
};

// Sets the run time up once: every headless module's functions, a host
// that answers no question, no error handler (errors are thrown).
void setUpOnce();

// A private folder (mkdtemp), removed with everything in it.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& path() const { return path_; }
  // Writes a file of the folder and answers its path.
  std::string write(const std::string& name, std::string_view bytes) const;

 private:
  std::string path_;
};

// A file set arrives as one input: members one after another, each a
// 4-byte little-endian length and that many bytes; a length past the end
// takes what is left, and members past the end are missing (nullopt), so a
// mutation can make the files of a set disagree in every way.
struct Members {
  std::vector<std::string_view> present;  // in order; fewer than asked when the input ends
  std::string_view at(size_t i) const { return i < present.size() ? present[i] : std::string_view(); }
  bool has(size_t i) const { return i < present.size(); }
};
Members splitMembers(std::string_view input, size_t count);
// The inverse, for building seeds.
std::string joinMembers(const std::vector<std::string>& members);

// The bytes repeated (cut at the end) to exactly size bytes; zeros when
// there are none. A reader that refuses files below a fixed size then still
// gets the fuzzer's bytes.
std::string tiled(std::string_view bytes, size_t size);

// Runs f; the run time's error (the clear refusal of bad input) ends it
// quietly. Anything else thrown is a finding and goes on up.
void refusedOrDone(const std::function<void()>& f);
// Closes every work area (a close may raise the run time's error too).
void closeAllTables();

// Walks the table open in the area both ways, reading every field of the
// records a user would page through (a damaged header may claim any
// number), and writes the first record's values back.
void walkArea(xb::rdd::WorkArea& area);
// Opens a table a reader has written through the driver, walks it and
// closes it again; a table that does not open is passed over.
void readTable(const std::string& path, const char* driver);

// The fixtures' legacy and IPA fonts as the program's fonts, once, so that
// font changes in a text reach the encoding tables.
void loadFixtureFonts();

// A check of what a reader answered: a failed one is a finding (an abort
// under the fuzzer, a failed test in the replay).
void expect(bool ok, const char* what, std::string_view input);

}  // namespace lexmere::fuzz

#ifdef LEXMERE_LIBFUZZER
#define LEXMERE_FUZZ_TARGET(name)                                                  \
  static void fuzz_##name(std::string_view);                                      \
  extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {       \
    ::lexmere::fuzz::setUpOnce();                                                 \
    fuzz_##name(std::string_view(reinterpret_cast<const char*>(data), size));     \
    return 0;                                                                     \
  }                                                                               \
  static void fuzz_##name(std::string_view input)
#else
#define LEXMERE_FUZZ_TARGET(name)                                                  \
  static void fuzz_##name(std::string_view);                                      \
  static const ::lexmere::fuzz::TargetRegistration fuzz_registration_##name(#name, &fuzz_##name); \
  static void fuzz_##name(std::string_view input)
#endif
