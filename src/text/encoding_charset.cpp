/*
 * Maps Windows font charset numbers to an iconv converter name and code page, and converts text
 * between those code pages and UTF-8 through GLib. Decoding replaces each undecodable byte with
 * U+FFFD and carries on. Encoding substitutes "?" for characters the page lacks.
 */
#include "text/encoding_charset.h"

#include <glib.h>

namespace lexmere::text {
namespace {

// The Hebrew, Greek, Turkish and Central European rows name the Windows code
// pages: RTF written on Windows carries those, and the ISO-8859 pages place
// letters such as Š, Ά or € differently.
constexpr charset_codepage kCharsets[] = {
    {129, "CP949", 949},   {134, "GB2312", 936},   {136, "BIG5", 950},   {177, "CP1255", 1255},
    {178, "CP1256", 1256}, {161, "CP1253", 1253},  {162, "CP1254", 1254}, {163, "CP1258", 1258},
    {222, "CP874", 874},   {238, "CP1250", 1250},  {204, "CP1251", 1251}, {77, "MACINTOSH", 0},
    {186, "CP1257", 1257}, {128, "SHIFT_JIS", 932},
};
constexpr charset_codepage kDefault = {0, "CP1252", 1252};

}  // namespace

// Charset 0 skips the search and, like any unlisted number, gets the CP1252 row.
charset_codepage encoding_charset_codepage(int charset) {
  if (charset != 0)
    for (const charset_codepage& c : kCharsets)
      if (c.charset == charset) return c;
  return kDefault;
}

std::string encoding_codepage_to_utf8(std::string_view bytes, int charset) {
  const char* from = encoding_charset_codepage(charset).converter;
  std::string out;
  while (!bytes.empty()) {
    gsize read = 0, written = 0;
    GError* err = nullptr;
    gchar* r = g_convert(bytes.data(), static_cast<gssize>(bytes.size()), "UTF-8", from, &read, &written, &err);
    if (r) {
      out.append(r, written);
      g_free(r);
      return out;
    }
    // On a bad byte, read holds how many bytes converted before it. That prefix is converted
    // again, U+FFFD is appended and one byte is skipped, so "ab", a bad byte, "c" gives "ab",
    // U+FFFD, "c".
    const bool bad_input = err->domain == G_CONVERT_ERROR &&
                           (err->code == G_CONVERT_ERROR_ILLEGAL_SEQUENCE || err->code == G_CONVERT_ERROR_PARTIAL_INPUT);
    g_error_free(err);
    if (!bad_input) {  // no such converter: nothing sensible to do but keep ASCII
      for (char c : bytes) out += static_cast<unsigned char>(c) < 0x80 ? c : '?';
      return out;
    }
    if (read > 0) {
      gchar* part = g_convert(bytes.data(), static_cast<gssize>(read), "UTF-8", from, nullptr, &written, nullptr);
      if (part) {
        out.append(part, written);
        g_free(part);
      }
    }
    out += "\xEF\xBF\xBD";
    bytes.remove_prefix(read + 1);
  }
  return out;
}

std::string encoding_utf8_to_codepage(std::string_view utf8, int charset) {
  const char* to = encoding_charset_codepage(charset).converter;
  gsize written = 0;
  gchar* r = g_convert_with_fallback(utf8.data(), static_cast<gssize>(utf8.size()), to, "UTF-8", "?", nullptr,
                                     &written, nullptr);
  // No error is requested, so any failure, including malformed UTF-8 input, gives an empty string.
  if (!r) return {};
  std::string out(r, written);
  g_free(r);
  return out;
}

}  // namespace lexmere::text
