/*
 * Converts a UTF-8 value one NUL-separated piece at a time and puts each NUL back, so "a\0b"
 * yields converted "a", a NUL, then converted "b".
 */
#include "procs/utf8_values.h"

#include "text/lxm_codec.h"

namespace lexmere::procs {

void utf8_value_to_lxm(std::string_view utf8, std::string& out) {
  for (size_t nul; (nul = utf8.find('\0')) != std::string_view::npos; utf8.remove_prefix(nul + 1)) {
    text::utf8_to_lxm(utf8.substr(0, nul), out);
    out += '\0';
  }
  text::utf8_to_lxm(utf8, out);
}

std::string utf8_value_to_lxm(std::string_view utf8) {
  std::string out;
  utf8_value_to_lxm(utf8, out);
  return out;
}

}  // namespace lexmere::procs
