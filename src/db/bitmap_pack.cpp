#include "db/bitmap_pack.h"

#include <algorithm>

namespace lexmere::db {

namespace {

constexpr size_t kMaxRun = 65535;

// Packs; with `limit` set, gives up (false) as soon as the packed form can
// no longer be shorter than the input.
bool pack(std::string_view in, bool limit, std::string& out) {
  out.clear();
  size_t i = 0;
  while (i < in.size()) {
    if (limit && out.size() + 2 >= in.size()) return false;
    if (in[i] != '\0') {
      out.push_back(in[i++]);
      continue;
    }
    size_t run = 0;
    while (i < in.size() && in[i] == '\0' && run < kMaxRun) {
      ++run;
      ++i;
    }
    out.push_back('\0');
    out.push_back(static_cast<char>(run & 0xFF));
    out.push_back(static_cast<char>(run >> 8));
  }
  out += "\x0A\x0D";
  return !limit || out.size() < in.size();
}

}  // namespace

std::string zero_pack(std::string_view bytes) {
  if (bytes.size() <= 2) return std::string(bytes);
  std::string out;
  return pack(bytes, true, out) ? out : std::string(bytes);
}

std::string zero_pack_always(std::string_view bytes) {
  std::string out;
  pack(bytes, false, out);
  return out;
}

std::string zero_unpack(std::string_view packed, size_t limit) {
  if (packed.size() < 2 || packed[packed.size() - 2] != '\x0A' || packed.back() != '\x0D') return std::string(packed);
  std::string_view body = packed.substr(0, packed.size() - 2);
  std::string out;
  for (size_t i = 0; i < body.size() && out.size() < limit; ++i) {
    if (body[i] != '\0') {
      out.push_back(body[i]);
      continue;
    }
    // A run whose count was cut off stands for its one zero byte.
    size_t run = 1;
    if (i + 2 < body.size()) {
      run = static_cast<unsigned char>(body[i + 1]) | (static_cast<size_t>(static_cast<unsigned char>(body[i + 2])) << 8);
      i += 2;
    } else {
      i = body.size();
    }
    out.append(std::min(run, limit - out.size()), '\0');
  }
  return out;
}

}  // namespace lexmere::db
