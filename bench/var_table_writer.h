// Writes a large table with one variable field straight in its file
// formats (the structure made by LXDBCREATE, the records and the heap
// appended by hand), to keep a benchmark's set-up short:
//   heap slot   value bytes, the record number (4 bytes, little-endian), 0x12
//   V reference offset (4 bytes, little-endian), length, 0
// Structure: KEY C 8, FLAG C 1, TEXT V.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "runtime/core/macro.h"

inline std::string benchLe32(uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}

// value(r) gives record r's TEXT (at most 255 bytes); deleted(r) marks it;
// key(r) gives its KEY (the record number when there is no key function).
inline void writeVarTable(const std::string& file, long records, const std::function<std::string(long)>& value,
                          const std::function<bool(long)>& deleted = {},
                          const std::function<std::string(long)>& key_of = {}) {
  xb::macro::eval("LXDBCREATE('" + file + "', 'KEY,C,8:FLAG,C,1:TEXT,V,6:')");
  std::string dbf;
  {
    std::ifstream in(file, std::ios::binary);
    dbf.assign(std::istreambuf_iterator<char>(in), {});
  }
  size_t header = static_cast<unsigned char>(dbf[8]) | static_cast<unsigned char>(dbf[9]) << 8;
  dbf.resize(header);
  std::string heapFile = file.substr(0, file.size() - 4) + ".var";
  std::ofstream heap(heapFile, std::ios::binary | std::ios::trunc);
  heap.put('\x13');
  uint64_t offset = 1;
  std::string rows;
  for (long r = 1; r <= records; ++r) {
    std::string v = value(r).substr(0, 255);
    heap.write(v.data(), static_cast<std::streamsize>(v.size()));
    std::string tail = benchLe32(static_cast<uint32_t>(r)) + "\x12";
    heap.write(tail.data(), 5);
    char key[24];
    std::snprintf(key, sizeof key, "%-8.8s", key_of ? key_of(r).c_str() : std::to_string(r).c_str());
    rows += deleted && deleted(r) ? '*' : ' ';
    rows.append(key, 8);
    rows += ' ';
    rows += benchLe32(static_cast<uint32_t>(offset)) + std::string(1, static_cast<char>(v.size())) + std::string(1, '\0');
    offset += v.size() + 5;
  }
  uint32_t count = static_cast<uint32_t>(records);
  std::memcpy(&dbf[4], &count, 4);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << dbf << rows << '\x1A';
}
