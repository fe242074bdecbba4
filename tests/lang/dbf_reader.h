// A DBF reader of the tests' own, independent of the run time's drivers:
// it reads the header, the field descriptors and the raw records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dictionary_generator.h"

namespace lang::test {

struct DbfField {
  std::string name;
  char type;
  int length;
};
struct DbfTable {
  std::vector<DbfField> fields;
  std::vector<std::vector<std::string>> records;  // raw field bytes
};

inline DbfTable readDbf(const std::string& path) {
  std::string d = readFile(path);
  DbfTable t;
  if (d.size() < 32) return t;
  auto u16 = [&](size_t at) { return static_cast<unsigned>(static_cast<uint8_t>(d[at]) | static_cast<uint8_t>(d[at + 1]) << 8); };
  uint32_t count = static_cast<uint8_t>(d[4]) | static_cast<uint8_t>(d[5]) << 8 | static_cast<uint8_t>(d[6]) << 16 |
                   static_cast<uint32_t>(static_cast<uint8_t>(d[7])) << 24;
  unsigned headerSize = u16(8), recordSize = u16(10);
  for (size_t at = 32; at + 32 <= headerSize && d[at] != '\r'; at += 32)
    t.fields.push_back({d.substr(at, d.find('\0', at) < at + 11 ? d.find('\0', at) - at : 11), d[at + 11],
                        static_cast<uint8_t>(d[at + 16])});
  for (uint32_t r = 0; r < count; ++r) {
    size_t at = headerSize + r * recordSize + 1;
    std::vector<std::string> rec;
    for (const DbfField& f : t.fields) {
      rec.push_back(d.substr(at, f.length));
      at += f.length;
    }
    t.records.push_back(rec);
  }
  return t;
}

}  // namespace lang::test
