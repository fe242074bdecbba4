// Writes the two conversion tables between GB2312 and Big5 that CONVTABLE
// reads from the program's convert folder, through the C library's
// converters (g_convert):
//   gbtobig5.dbf  one record per GB2312 character that Big5 has, in
//                 ascending order of its GB code
//   big5togb.dbf  one record per Big5 character that GB2312 has, in
//                 ascending order of its Big5 code
// Both are plain DBF tables of two C fields of width 3: FIELD1 holds the
// Big5 character, FIELD2 the GB2312 one, each as the font-1 byte 0x01
// followed by the character's two bytes.
//
// usage: gbbig5 FOLDER
//
// Table layout (little-endian):
// | offset | size | meaning                                         |
// |--------|------|-------------------------------------------------|
// | 0      | 1    | 0x03, a table without memo fields               |
// | 1      | 3    | date of the last change: 26 1 1                 |
// | 4      | 4    | record count                                    |
// | 8      | 2    | header length, 98                               |
// | 10     | 2    | record length, 7                                |
// | 32     | 32x2 | field descriptors: name, 'C', offset, width 3   |
// | 96     | 2    | 0x0D 0x00                                       |
// | 98     | 7xn  | records: a blank (not deleted), FIELD1, FIELD2  |
// | end    | 1    | 0x1A                                            |
#include <glib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Pair {
  std::string big5, gb;
};

// The character in the other encoding: two bytes, or "" when it has none.
// The C library converts between the two directly (simplified characters
// to their traditional forms and back), not through Unicode.
std::string converted(const std::string& bytes, const char* from, const char* to) {
  gsize written = 0;
  gchar* out = g_convert(bytes.data(), static_cast<gssize>(bytes.size()), to, from, nullptr, &written, nullptr);
  if (!out) return {};
  std::string result(out, written);
  g_free(out);
  return result.size() == 2 ? result : std::string();
}

void put16(std::string& s, size_t at, unsigned v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>(v >> 8);
}

bool write_table(const std::string& path, const std::vector<Pair>& pairs) {
  std::string header(98, '\0');
  header[0] = 0x03;
  header[1] = 26;
  header[2] = 1;
  header[3] = 1;
  const uint32_t count = static_cast<uint32_t>(pairs.size());
  for (int i = 0; i < 4; ++i) header[4 + i] = static_cast<char>((count >> (8 * i)) & 0xFF);
  put16(header, 8, 98);
  put16(header, 10, 7);
  const char* names[] = {"FIELD1", "FIELD2"};
  for (int f = 0; f < 2; ++f) {
    const size_t d = 32 + 32 * static_cast<size_t>(f);
    std::memcpy(&header[d], names[f], std::strlen(names[f]));
    header[d + 11] = 'C';
    header[d + 12] = static_cast<char>(1 + 3 * f);
    header[d + 16] = 3;
  }
  header[96] = 0x0D;
  std::string data = header;
  for (const Pair& p : pairs) data += " \x01" + p.big5 + "\x01" + p.gb;
  data += '\x1A';
  // Written under a temporary name and renamed, so a table is never half there.
  const std::string temp = path + ".part";
  FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
  if (std::fclose(f) != 0 || !ok) return false;
  return std::rename(temp.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gbbig5 FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  g_mkdir_with_parents(folder.c_str(), 0755);
  std::vector<Pair> from_gb, from_big5;
  for (unsigned lead = 0xA1; lead <= 0xF7; ++lead)
    for (unsigned trail = 0xA1; trail <= 0xFE; ++trail) {
      const std::string gb{static_cast<char>(lead), static_cast<char>(trail)};
      const std::string big5 = converted(gb, "GB2312", "BIG5");
      if (!big5.empty()) from_gb.push_back({big5, gb});
    }
  for (unsigned lead = 0xA1; lead <= 0xF9; ++lead)
    for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail > 0x7E && trail < 0xA1) continue;
      const std::string big5{static_cast<char>(lead), static_cast<char>(trail)};
      const std::string gb = converted(big5, "BIG5", "GB2312");
      if (!gb.empty()) from_big5.push_back({big5, gb});
    }
  if (!write_table(folder + "/gbtobig5.dbf", from_gb) || !write_table(folder + "/big5togb.dbf", from_big5)) {
    std::fprintf(stderr, "gbbig5: cannot write the tables in %s\n", folder.c_str());
    return 1;
  }
  return 0;
}
