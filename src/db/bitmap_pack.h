// The packed form in which the substring index stores its bitmaps, which
// are mostly zero bytes (ZEROPACK / ZEROUNPACK):
// | bytes          | meaning                                               |
// |----------------|-------------------------------------------------------|
// | b (not 0x00)   | the byte b                                            |
// | 0x00, lo, hi   | a run of lo + 256 * hi zero bytes (at most 65,535; a  |
// |                | longer run is written as several runs)                |
// | 0x0A, 0x0D     | the end: a value that does not end with these two     |
// |                | bytes is an unpacked bitmap                           |
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lexmere::db {

// ZEROPACK: the packed form when it is shorter than the bytes, else the
// bytes unchanged (bytes of 2 or fewer are always returned unchanged).
std::string zero_pack(std::string_view bytes);
// The packed form whatever its length: the substring index stores every
// bitmap packed, since an unpacked one that happened to end with 0x0A 0x0D
// would read as packed.
std::string zero_pack_always(std::string_view bytes);
// ZEROUNPACK: the bytes of a packed form; anything that does not end with
// 0x0A 0x0D is returned unchanged. A damaged form cannot make the result
// longer than `limit` bytes: it is cut there.
std::string zero_unpack(std::string_view packed, size_t limit = SIZE_MAX);

}  // namespace lexmere::db
