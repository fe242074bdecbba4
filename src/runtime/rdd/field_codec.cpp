#include "runtime/rdd/field_codec.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/rtl/dates.h"
#include "runtime/rtl/format.h"

namespace xb::rdd::codec {

long dateFromText(std::string_view s) { return julianFromDtos(s.substr(0, 8)); }

void dateToText(long julian, char* out) {
  std::string t = dtos(julian);
  if (t.size() != 8) t.assign(8, ' ');
  std::memcpy(out, t.data(), 8);
}

bool formatNumber(double v, int width, int dec, char* out) {
  if (width <= 0 || !std::isfinite(v)) return false;
  std::string t = strNumber(Item::number(v, width, dec < 0 ? 0 : dec), width, dec < 0 ? 0 : dec);
  if (t.size() != static_cast<size_t>(width) || t.find('*') != std::string::npos) return false;
  std::memcpy(out, t.data(), t.size());
  return true;
}

Item parseNumber(std::string_view s, int width, int dec) {
  char buf[64];
  size_t n = 0;
  for (char c : s) {
    if (c == ' ' || c == '\0') continue;
    if (n + 1 >= sizeof buf) break;
    buf[n++] = c;
  }
  buf[n] = '\0';
  double v = n ? std::strtod(buf, nullptr) : 0.0;
  if (!std::isfinite(v)) v = 0;
  if (dec == 0 && std::fabs(v) < 9.0e15 && v == std::trunc(v))
    return Item::integer(static_cast<int64_t>(v), width);
  return Item::number(v, width, dec);
}

namespace {
void putUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}
}  // namespace

std::string utf16ToUtf8(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  size_t n = in.size() / 2;
  auto unit = [&](size_t i) {
    return static_cast<uint32_t>(static_cast<uint8_t>(in[2 * i]) | (static_cast<uint8_t>(in[2 * i + 1]) << 8));
  };
  for (size_t i = 0; i < n; ++i) {
    uint32_t u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) {
      putUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (unit(i + 1) - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      putUtf8(out, 0xFFFD);
    } else {
      putUtf8(out, u);
    }
  }
  return out;
}

std::string utf8ToUtf16(std::string_view in, size_t maxUnits) {
  std::string out;
  size_t units = 0;
  size_t i = 0;
  auto put = [&](uint32_t u) {
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>(u >> 8);
  };
  while (i < in.size()) {
    auto c = static_cast<uint8_t>(in[i]);
    uint32_t cp = 0xFFFD;
    size_t len = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c & 0xE0) == 0xC0) {
      len = 2;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
    }
    if (len > 1) {
      if (i + len > in.size()) {
        len = 1;
      } else {
        cp = c & (0x7F >> len);
        bool ok = true;
        for (size_t k = 1; k < len; ++k) {
          auto cc = static_cast<uint8_t>(in[i + k]);
          if ((cc & 0xC0) != 0x80) ok = false;
          cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
          cp = 0xFFFD;
          len = 1;
        }
      }
    }
    size_t need = cp >= 0x10000 ? 2 : 1;
    if (units + need > maxUnits) break;
    if (cp >= 0x10000) {
      put(0xD800 + ((cp - 0x10000) >> 10));
      put(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      put(cp);
    }
    units += need;
    i += len;
  }
  return out;
}

}  // namespace xb::rdd::codec
