/*
 * Works out which code page a table's text is written in and converts such text to marked-up text.
 * For a .dbf, a .cpg beside it is read first and its first line normalised to a converter name;
 * otherwise the header's language driver byte is mapped through a fixed table. Either name goes
 * through named, which treats CP866 spellings as legacy text and probes iconv to tell a
 * convertible code page from an unknown one. CodePageReader holds one iconv converter to UTF-8 and
 * passes its output to the shell's marked-up conversion.
 */
#include "db/table_code_page.h"

#include <iconv.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "runtime/rdd/path_util.h"
#include "shell/legacy_utf8.h"

namespace lexmere::db {

namespace {

// Offset of the language driver byte in the header; a header of 29 bytes or fewer answers Legacy.
constexpr size_t kLanguageDriverByte = 29;

// The code pages of the language driver byte, as the dBASE family and the
// readers of its files number them.
const char* language_driver_code_page(uint8_t id) {
  switch (id) {
    case 0x01: case 0x09: case 0x0B: case 0x0D: case 0x0F: case 0x11: case 0x15: case 0x18: case 0x19: case 0x1B:
      return "CP437";
    case 0x02: case 0x0A: case 0x0E: case 0x10: case 0x12: case 0x14: case 0x16: case 0x1A: case 0x1D: case 0x25:
    case 0x37:
      return "CP850";
    case 0x03: case 0x57: case 0x58: case 0x59: return "CP1252";
    case 0x04: return "MACINTOSH";
    case 0x08: case 0x17: case 0x66: return "CP865";
    case 0x13: case 0x7B: return "CP932";
    case 0x1C: return "CP863";
    case 0x1F: case 0x22: case 0x23: case 0x40: case 0x64: return "CP852";
    case 0x24: return "CP860";
    case 0x26: case 0x65: return "CP866";
    case 0x4D: case 0x7A: return "CP936";
    case 0x4E: case 0x79: return "CP949";
    case 0x4F: case 0x78: return "CP950";
    case 0x50: case 0x7C: return "CP874";
    case 0x67: return "CP861";
    case 0x6A: return "CP737";
    case 0x6B: return "CP857";
    case 0x7D: return "CP1255";
    case 0x7E: return "CP1256";
    case 0x96: return "MAC-CYRILLIC";
    case 0x97: return "MAC-CENTRALEUROPE";
    case 0x98: return "MAC-GREEK";
    case 0xC8: return "CP1250";
    case 0xC9: return "CP1251";
    case 0xCA: return "CP1254";
    case 0xCB: return "CP1253";
    case 0xCC: return "CP1257";
    default: return nullptr;
  }
}

// Trims by isspace, so tabs and line endings around a .cpg name are dropped too.
std::string upper_trimmed(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  std::string out(s.substr(b, e - b));
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// A .cpg file's name of a code page as the converter names it: the
// spellings other programs write there ("65001", "1251", "ANSI 1251",
// "OEM 866", "88591", "8859-5") and the converter's own names.
std::string converter_name(std::string_view cpg) {
  std::string name = upper_trimmed(cpg);
  if (name == "UTF8" || name == "65001") return "UTF-8";
  // "88591" gives ISO-8859-1 and "8859-5" gives ISO-8859-5; a dash right after 8859 is skipped.
  if (name.rfind("8859", 0) == 0) return "ISO-8859-" + name.substr(name.size() > 4 && name[4] == '-' ? 5 : 4);
  // "ANSI 1251" and "OEM 866" become CP1251 and CP866; a prefix followed by non-digits falls
  // through to the checks below.
  for (const char* prefix : {"ANSI ", "OEM "})
    if (name.rfind(prefix, 0) == 0 && all_digits(upper_trimmed(name.substr(std::string_view(prefix).size()))))
      return "CP" + upper_trimmed(name.substr(std::string_view(prefix).size()));
  // A bare number such as "1251" becomes CP1251; "65001" was already taken as UTF-8.
  if (all_digits(name)) return "CP" + name;
  return name;
}

bool is_legacy(const std::string& converter) {
  return converter == "CP866" || converter == "IBM866" || converter == "866" || converter == "CSIBM866";
}

TableCodePage named(const std::string& converter, std::string from) {
  TableCodePage cp;
  cp.from = std::move(from);
  // Every CP866 spelling stays Legacy with an empty name, read without conversion; from still
  // records where it was named.
  if (is_legacy(converter)) return cp;
  cp.name = converter;
  // Opening and closing a converter only checks that iconv knows the name.
  iconv_t probe = iconv_open("UTF-8", converter.c_str());
  if (probe == reinterpret_cast<iconv_t>(-1)) {
    cp.kind = TableCodePage::Kind::Unknown;
  } else {
    iconv_close(probe);
    cp.kind = TableCodePage::Kind::Foreign;
  }
  return cp;
}

}  // namespace

TableCodePage table_code_page(const std::string& path, std::string_view header32) {
  // A .cpg goes with the .dbf of its stem; the tables the system keeps
  // beside a table under other extensions (.struct, .sdx) are its own.
  const bool dbf = path.size() >= 4 && upper_trimmed(path.substr(path.size() - 4)) == ".DBF";
  if (dbf) {
    // Looked up under the two spellings other programs write, not among
    // every name of the folder: a table's open asks it every time.
    std::string cpg = xb::rdd::replaceExtension(path, ".cpg");
    if (!xb::rdd::fileExists(cpg)) cpg = xb::rdd::replaceExtension(path, ".CPG");
    if (std::ifstream in{cpg, std::ios::binary}) {
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      const std::string line = text.substr(0, text.find_first_of("\r\n"));
      // Only the first line counts; an empty or blank .cpg falls back to the header byte.
      if (!upper_trimmed(line).empty()) return named(converter_name(line), cpg);
    }
  }
  if (header32.size() <= kLanguageDriverByte) return {};
  const auto id = static_cast<uint8_t>(header32[kLanguageDriverByte]);
  if (id == 0) return {};
  if (const char* converter = language_driver_code_page(id)) return named(converter, "header");
  // An unmapped byte is Unknown with its hex value: 0x42 gives the name "of language driver 0x42".
  TableCodePage cp;
  cp.kind = TableCodePage::Kind::Unknown;
  cp.from = "header";
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02X", id);
  cp.name = std::string("of language driver ") + hex;
  return cp;
}

TableCodePage table_code_page(const std::string& path) {
  char head[32];
  std::ifstream in{path, std::ios::binary};
  // A file shorter than 32 bytes, or one that cannot be opened, answers Legacy.
  if (!in.read(head, sizeof head)) return {};
  return table_code_page(path, std::string_view(head, sizeof head));
}

void drop_foreign_code_page_file(const std::string& path) {
  const TableCodePage cp = table_code_page(path);
  // Removes the .cpg whenever the code page came from a file and is Foreign or Unknown; a .cpg
  // naming CP866 stays.
  if (cp.kind != TableCodePage::Kind::Legacy && cp.from != "header") std::remove(cp.from.c_str());
}

std::string code_page_text(const TableCodePage& cp) {
  return "its text is in the code page " + cp.name + " (named by " + (cp.from == "header" ? "its header" : cp.from) +
         ")";
}

std::unique_ptr<CodePageReader> CodePageReader::open(const std::string& name) {
  iconv_t converter = iconv_open("UTF-8", name.c_str());
  if (converter == reinterpret_cast<iconv_t>(-1)) return nullptr;
  return std::unique_ptr<CodePageReader>(new CodePageReader(converter));
}

CodePageReader::~CodePageReader() { iconv_close(static_cast<iconv_t>(converter_)); }

std::string CodePageReader::marked_up(std::string_view bytes) {
  auto converter = static_cast<iconv_t>(converter_);
  // Resets the shift state so a previous call's text cannot affect this conversion.
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  std::string utf8;
  char buffer[1024];
  char* in = const_cast<char*>(bytes.data());
  size_t left = bytes.size();
  while (left > 0) {
    char* out = buffer;
    size_t room = sizeof buffer;
    const size_t done = iconv(converter, &in, &left, &out, &room);
    utf8.append(buffer, static_cast<size_t>(out - buffer));
    // E2BIG only means the buffer filled; what fits was appended and the loop carries on from
    // where iconv stopped.
    if (done != static_cast<size_t>(-1) || errno == E2BIG) continue;
    // A byte the code page does not define, or a sequence cut short.
    utf8 += "\xEF\xBF\xBD";
    // Skips the one byte at the failure and resets the state so conversion resumes after it.
    ++in;
    --left;
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
  }
  return shell::marked_up_of_utf8(utf8);
}

}  // namespace lexmere::db
