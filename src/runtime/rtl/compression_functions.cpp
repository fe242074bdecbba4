// Compression over zlib: HB_ZCOMPRESS, HB_ZUNCOMPRESS, HB_ZCOMPRESSBOUND.
// The packed form is the zlib stream format (RFC 1950); HB_ZUNCOMPRESS
// also reads gzip streams. Corrupt or truncated input gives NIL and a zlib
// status, never a crash or an unbounded allocation.
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "runtime/core/error.h"
#include "runtime/core/registry.h"
#include "runtime/rtl/rtl.h"

namespace xb {

namespace {

// Unpacked data larger than this is refused (Z_MEM_ERROR): a small
// malicious input must not exhaust memory.
constexpr uint64_t kMaxUnpacked = uint64_t{1} << 30;

// HB_ZCOMPRESS(cData [, nBufferSize] [, @nResult] [, nLevel]): the packed
// data, or NIL when it does not fit nBufferSize bytes (or zlib fails);
// nResult gets zlib's status (0 is Z_OK).
Item fnCompress(Args& a) {
  if (!a.isString(0)) return errorSubst(EG_ARG, 3012, a.name(), a.all());
  std::string_view in = a.strAt(0);
  int level = static_cast<int>(std::clamp<int64_t>(a.intAt(3, Z_DEFAULT_COMPRESSION), -1, 9));
  uLong capacity = compressBound(static_cast<uLong>(in.size()));
  if (a.isNumeric(1)) capacity = static_cast<uLong>(std::clamp<int64_t>(a.intAt(1), 0, static_cast<int64_t>(capacity)));
  std::string out(capacity, '\0');
  uLongf outLen = capacity;
  int rc = compress2(reinterpret_cast<Bytef*>(out.data()), &outLen, reinterpret_cast<const Bytef*>(in.data()),
                     static_cast<uLong>(in.size()), level);
  a.setRef(2, Item::integer(rc));
  if (rc != Z_OK) return Item();
  out.resize(outLen);
  return Item::string(std::move(out));
}

// HB_ZUNCOMPRESS(cPacked [, nBufferSize] [, @nResult]): the unpacked data,
// or NIL with nResult set to zlib's status: Z_DATA_ERROR for corrupt data,
// Z_BUF_ERROR for truncated data or data larger than nBufferSize,
// Z_MEM_ERROR for data beyond the size limit.
Item fnUncompress(Args& a) {
  if (!a.isString(0)) return errorSubst(EG_ARG, 3012, a.name(), a.all());
  std::string_view in = a.strAt(0);
  if (in.size() > UINT32_MAX) {
    a.setRef(2, Item::integer(Z_MEM_ERROR));
    return Item();
  }
  uint64_t limit = a.isNumeric(1) ? static_cast<uint64_t>(std::clamp<int64_t>(a.intAt(1), 0, kMaxUnpacked)) : kMaxUnpacked;
  z_stream zs{};
  // 15 + 32: the largest window, and the zlib or gzip header told apart.
  int rc = inflateInit2(&zs, 15 + 32);
  if (rc != Z_OK) {
    a.setRef(2, Item::integer(rc));
    return Item();
  }
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  zs.avail_in = static_cast<uInt>(in.size());
  std::string out;
  char chunk[65536];
  for (;;) {
    zs.next_out = reinterpret_cast<Bytef*>(chunk);
    zs.avail_out = sizeof chunk;
    rc = inflate(&zs, Z_NO_FLUSH);
    size_t produced = sizeof chunk - zs.avail_out;
    if (out.size() + produced > limit) {
      rc = a.isNumeric(1) ? Z_BUF_ERROR : Z_MEM_ERROR;
      break;
    }
    out.append(chunk, produced);
    if (rc == Z_STREAM_END) {
      rc = Z_OK;
      break;
    }
    if (rc == Z_NEED_DICT) rc = Z_DATA_ERROR;
    if (rc != Z_OK && rc != Z_BUF_ERROR) break;
    // No progress possible: the input ended before the stream did.
    if (produced == 0 && (rc == Z_BUF_ERROR || zs.avail_in == 0)) {
      rc = Z_BUF_ERROR;
      break;
    }
  }
  inflateEnd(&zs);
  a.setRef(2, Item::integer(rc));
  if (rc != Z_OK) return Item();
  return Item::string(std::move(out));
}

// HB_ZCOMPRESSBOUND(cData | nLength): the largest size the packed form of
// that much data can have.
Item fnCompressBound(Args& a) {
  int64_t n = a.isString(0) ? static_cast<int64_t>(a.strAt(0).size()) : std::max<int64_t>(a.intAt(0), 0);
  return Item::integer(static_cast<int64_t>(compressBound(static_cast<uLong>(n))));
}

const FuncDef kCompressionFunctions[] = {
    {"HB_ZCOMPRESS", fnCompress},
    {"HB_ZUNCOMPRESS", fnUncompress},
    {"HB_ZCOMPRESSBOUND", fnCompressBound},
};

}  // namespace

void registerCompressionFunctions() { Registry::global().add(kCompressionFunctions); }

}  // namespace xb
