#include "shell/legacy_utf8.h"

#include "shell/registered_call.h"

namespace lexmere::shell {

namespace {

// The text through a conversion of the text layer (UTF8_TO_LXM, UTF8); as
// it is where that layer is not there.
std::string converted(std::string_view function, std::string_view text) {
  std::optional<xb::Item> out = call_registered(function, {xb::Item::string(std::string(text))});
  return out && out->isString() ? out->asString() : std::string(text);
}

}  // namespace

bool written_as_utf8(std::string_view stored) {
  bool beyondAscii = false;
  for (size_t i = 0; i < stored.size(); ++i) {
    const auto c = static_cast<unsigned char>(stored[i]);
    if ((c >= 0x01 && c <= 0x07) || c == 0x7F) return false;  // font selectors
    if (c < 0x80) continue;
    // A two-byte character: a lead byte of U+0080..U+07FF and one
    // continuation byte.
    if (c < 0xC2 || c > 0xDF || i + 1 >= stored.size()) return false;
    const auto next = static_cast<unsigned char>(stored[i + 1]);
    if ((next & 0xC0) != 0x80) return false;
    beyondAscii = true;
    ++i;
  }
  return beyondAscii;
}

std::string marked_up_text(std::string_view stored) {
  return written_as_utf8(stored) ? marked_up_of_utf8(stored) : std::string(stored);
}

std::string utf8_text(std::string_view stored) {
  return written_as_utf8(stored) ? std::string(stored) : converted("UTF8", stored);
}

std::string marked_up_of_utf8(std::string_view utf8) { return converted("UTF8_TO_LXM", utf8); }

}  // namespace lexmere::shell
