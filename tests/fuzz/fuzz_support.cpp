#include <errno.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "fuzz_target.h"
#include "runtime/core/error.h"
#include "runtime/core/file_ops.h"
#include "runtime/core/host.h"
#include "runtime/rdd/area_table.h"
#include "runtime/rdd/table_ops.h"
#include "runtime/rdd/workarea.h"
#include "shell/log.h"
#include "text/encoding_config.h"
#include "text/text_log.h"

namespace lexmere {
void registerCoreModules();  // tools/lxrun/modules.cpp
}

namespace lexmere::fuzz {

std::map<std::string, TargetFn>& targets() {
  static std::map<std::string, TargetFn> all;
  return all;
}

namespace {

// Answers every question with its default and keeps nothing.
class QuietHost : public xb::ConsoleHost {
 public:
  int messageBox(const std::string&, const std::string&, xb::Buttons, xb::Icon, int defaultAnswer) override {
    return defaultAnswer ? defaultAnswer : 1;
  }
  void consoleWrite(const std::string&) override {}
};

// The scratch folder of an input is a small disk: a file grows to 256 KB at
// most (a damaged file may rightly ask for a large result, RECOVERY of a
// slot naming record 16,000,000 among them, and a full disk is a case the
// writers handle), and nothing is flushed to it (nothing is kept).
class ScratchDiskOps : public xb::io::FileOps {
 public:
  static constexpr off_t kLargestFile = 256 << 10;
  ssize_t pwrite(int fd, const void* buf, size_t n, off_t off) override {
    if (off + static_cast<off_t>(n) > kLargestFile) return full();
    return FileOps::pwrite(fd, buf, n, off);
  }
  ssize_t write(int fd, const void* buf, size_t n) override {
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    if (at >= 0 && at + static_cast<off_t>(n) > kLargestFile) return full();
    return FileOps::write(fd, buf, n);
  }
  int sync(int, bool) override { return 0; }

 private:
  static ssize_t full() {
    errno = ENOSPC;
    return -1;
  }
};

}  // namespace

void setUpOnce() {
  static const bool once = [] {
    registerCoreModules();
    static QuietHost quiet;
    xb::setHost(&quiet);
    xb::setErrorBlock(xb::Item());
    static ScratchDiskOps scratchDisk;
    xb::io::setOps(&scratchDisk);
    shell::log_set_levels({});  // readers log what they pass over; nothing is kept
    text::set_text_log_sink([](const std::string&) {});
    return true;
  }();
  (void)once;
}

ScratchDir::ScratchDir() {
  char tmpl[] = "/tmp/lexmere-fuzz-XXXXXX";
  if (!::mkdtemp(tmpl)) abort();
  path_ = tmpl;
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string ScratchDir::write(const std::string& name, std::string_view bytes) const {
  std::string p = path_ + "/" + name;
  std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return p;
}

Members splitMembers(std::string_view input, size_t count) {
  Members m;
  while (m.present.size() < count && input.size() >= 4) {
    const auto* b = reinterpret_cast<const unsigned char*>(input.data());
    size_t n = b[0] | b[1] << 8 | b[2] << 16 | static_cast<size_t>(b[3]) << 24;
    input.remove_prefix(4);
    n = std::min(n, input.size());
    m.present.push_back(input.substr(0, n));
    input.remove_prefix(n);
  }
  return m;
}

std::string joinMembers(const std::vector<std::string>& members) {
  std::string out;
  for (const std::string& s : members) {
    const size_t n = s.size();
    for (int k = 0; k < 4; ++k) out += static_cast<char>(n >> (8 * k) & 0xFF);
    out += s;
  }
  return out;
}

std::string tiled(std::string_view bytes, size_t size) {
  if (bytes.empty()) return std::string(size, '\0');
  std::string out;
  out.reserve(size);
  while (out.size() < size) out.append(bytes.substr(0, size - out.size()));
  return out;
}

void refusedOrDone(const std::function<void()>& f) {
  try {
    f();
  } catch (const xb::ErrorThrow&) {
  }
}

void closeAllTables() {
  refusedOrDone([] { xb::rdd::AreaTable::global().closeAll(); });
}

namespace {

// A damaged header may claim any number of records; the walk reads what a
// user would page through and no more.
constexpr int kMaxSteps = 200;

void readEveryField(xb::rdd::WorkArea& a, std::vector<xb::Item>* keep) {
  for (int i = 1; i <= a.fieldCount(); ++i) {
    xb::Item v = a.getValue(i);
    if (keep) keep->push_back(v);
  }
  a.deleted();
}

}  // namespace

void walkArea(xb::rdd::WorkArea& a) {
  std::vector<xb::Item> first;
  a.goTop();
  for (int n = 0; n < kMaxSteps && !a.eof(); ++n) {
    readEveryField(a, first.empty() ? &first : nullptr);
    a.skip(1);
  }
  a.goBottom();
  for (int n = 0; n < kMaxSteps && !a.bof(); ++n) {
    readEveryField(a, nullptr);
    a.skip(-1);
  }
  // The values read go back where they came from.
  a.goTop();
  if (!a.eof())
    for (size_t i = 0; i < first.size(); ++i) refusedOrDone([&] { a.putValue(static_cast<int>(i + 1), first[i]); });
  a.flush();
}

void readTable(const std::string& path, const char* driver) {
  refusedOrDone([&] {
    if (!xb::rdd::useArea(true, driver, path, "READ", false, false)) return;
    if (xb::rdd::WorkArea* a = xb::rdd::AreaTable::global().currentArea()) walkArea(*a);
  });
  closeAllTables();
}

void loadFixtureFonts() {
  static const bool once = [] {
    const std::string dir = LEXMERE_FIXTURES "/text/";
    auto entry = [](std::initializer_list<xb::Item> items) { return xb::Item::array(std::vector<xb::Item>(items)); };
    text::encoding_registry_rebuild(xb::makeArray({
        entry({xb::str(dir + "legacy.lst"), xb::str("Lexmere Legacy"), xb::str("Lexmere Legacy")}),
        entry({xb::str(dir + "ipa.lst"), xb::str("Lexmere IPA")}),
    }));
    return true;
  }();
  (void)once;
}

void expect(bool ok, const char* what, std::string_view input) {
  if (ok) return;
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : input.substr(0, 512)) {
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  // Not the run time's error, so no target takes it for a refusal: it ends
  // the replay's test, and the fuzzer's run as a crash.
  throw std::logic_error(std::string(what) + "; input (hex): " + hex);
}

}  // namespace lexmere::fuzz
