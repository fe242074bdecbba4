#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "fuzz_target.h"
#include "runtime/core/error.h"
#include "runtime/core/host.h"
#include "runtime/rdd/area_table.h"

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

}  // namespace

void setUpOnce() {
  static const bool once = [] {
    registerCoreModules();
    static QuietHost quiet;
    xb::setHost(&quiet);
    xb::setErrorBlock(xb::Item());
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

void refusedOrDone(const std::function<void()>& f) {
  try {
    f();
  } catch (const xb::ErrorThrow&) {
  }
}

void closeAllTables() {
  refusedOrDone([] { xb::rdd::AreaTable::global().closeAll(); });
}

}  // namespace lexmere::fuzz
