// The CRC-32 of bytes (the polynomial of zlib and PNG), which the run
// time's own file formats end with to tell a whole file from a damaged one.
#pragma once

#include <cstdint>
#include <string_view>

namespace xb {

uint32_t crc32(std::string_view data);

}  // namespace xb
