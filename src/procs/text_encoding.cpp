/*
 * Tells whether a file's bytes are UTF-8, with or without a byte-order mark, or in the internal
 * encoding, and converts text between the two. source_encoding_of scans the bytes in chunks
 * through the reader it is given. internal_text and encoded_text convert in opposite directions,
 * and text_start gives the mark to write before the text.
 */
#include "procs/text_encoding.h"

#include <algorithm>

#include "procs/utf8_values.h"
#include "text/lxm_codec.h"

namespace lexmere::procs {
namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
constexpr long kCheckedChunk = 1 << 20;

}  // namespace

SourceEncoding source_encoding_of(const std::function<std::string(long offset, long count)>& read, long size) {
  // A leading mark settles the question without scanning.
  if (read(0, 3) == kUtf8ByteOrderMark) return SourceEncoding::Utf8WithMark;
  bool beyond_ascii = false;
  for (long offset = 0; offset < size;) {
    // Three bytes more than a chunk, so that a character across the
    // chunk's end is read whole.
    const std::string chunk = read(offset, kCheckedChunk + 3);
    if (chunk.empty()) break;
    const auto* p = reinterpret_cast<const unsigned char*>(chunk.data());
    const auto* end = p + chunk.size();
    // Except on the last chunk, decoding starts only before kCheckedChunk bytes, so the three
    // extra bytes complete a character that crosses the chunk's end.
    const auto* stop = offset + static_cast<long>(chunk.size()) >= size ? end : p + std::min<long>(kCheckedChunk, chunk.size());
    while (p < stop) {
      if (*p < 0x80) {
        ++p;
        continue;
      }
      const std::optional<text::utf8_char> c = text::utf8_decode(p, end);
      // A single byte at or above 0x80 that does not decode as UTF-8 makes the whole source
      // internal.
      if (!c) return SourceEncoding::Internal;
      beyond_ascii = true;
      p += c->length;
    }
    // The next chunk starts where decoding stopped, up to three bytes past kCheckedChunk: a
    // three-byte character starting at 1,048,575 moves the offset to 1,048,578.
    offset += static_cast<long>(p - reinterpret_cast<const unsigned char*>(chunk.data()));
  }
  // Text that is pure ASCII counts as internal.
  return beyond_ascii ? SourceEncoding::Utf8 : SourceEncoding::Internal;
}

std::string internal_text(std::string_view bytes, SourceEncoding encoding) {
  if (encoding == SourceEncoding::Internal) return std::string(bytes);
  // The mark is dropped only when the text actually begins with it.
  if (encoding == SourceEncoding::Utf8WithMark && bytes.substr(0, kUtf8ByteOrderMark.size()) == kUtf8ByteOrderMark)
    bytes.remove_prefix(kUtf8ByteOrderMark.size());
  return utf8_value_to_lxm(bytes);
}

std::string encoded_text(std::string_view internal, SourceEncoding encoding) {
  if (encoding == SourceEncoding::Internal) return std::string(internal);
  // The text layer's conversion ends at a NUL: each NUL stays one.
  std::string out;
  // "ab\0c" becomes the converted "ab", then a NUL, then the converted "c".
  for (size_t nul; (nul = internal.find('\0')) != std::string_view::npos; internal.remove_prefix(nul + 1)) {
    out += text::lxm_to_utf8(internal.substr(0, nul));
    out += '\0';
  }
  return out + text::lxm_to_utf8(internal);
}

std::string_view text_start(SourceEncoding encoding) {
  return encoding == SourceEncoding::Utf8WithMark ? kUtf8ByteOrderMark : std::string_view();
}

}  // namespace lexmere::procs
