// UCS2, UCS2_7BIT, UTF8 and UTF8_TO_LXM: marked-up text to and from Unicode.
#include "runtime/core/registry.h"
#include "text/lxm_codec.h"
#include "text/text_functions.h"

namespace lexmere::text {
namespace {

std::string ucs2_bytes(std::u16string_view units) {
  std::string out;
  out.reserve(units.size() * 2);
  for (char16_t u : units) {
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>(u >> 8);
  }
  return out;
}

// UCS2(text): the UTF-16LE bytes of the decoded text, no terminator.
xb::Item fnUcs2(xb::Args& a) { return xb::str(ucs2_bytes(lxm_to_ucs2(a.strAt(0)))); }

// UCS2_7BIT(text): every byte as one 16-bit unit, undecoded.
xb::Item fnUcs27bit(xb::Args& a) {
  std::string out;
  for (char c : a.strAt(0)) {
    out += c;
    out += '\0';
  }
  return xb::str(std::move(out));
}

xb::Item fnUtf8ToLxm(xb::Args& a) { return xb::str(utf8_to_lxm_new(a.strAt(0))); }

// UTF8(text) or UTF8(n): the decoded text, or the byte n decoded.
xb::Item fnUtf8(xb::Args& a) {
  if (a.isString(0)) return xb::str(lxm_to_utf8(a.strAt(0)));
  if (a.isNumeric(0)) return xb::str(lxm_to_utf8(std::string(1, static_cast<char>(a.intAt(0) & 0xFF))));
  return xb::str("");
}

}  // namespace

void register_unicode_functions() {
  static const xb::FuncDef defs[] = {
      {"UCS2", fnUcs2},
      {"UCS2_7BIT", fnUcs27bit},
      {"UTF8_TO_LXM", fnUtf8ToLxm},
      {"UTF8", fnUtf8},
  };
  xb::Registry::global().add(defs);
}

}  // namespace lexmere::text
