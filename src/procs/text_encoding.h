// The encoding of a plain text the text procedures read: the internal 8-bit
// text, or UTF-8 (a byte-order mark, or valid UTF-8 holding bytes above
// 0x7F). The procedures work on the internal text; a UTF-8 source is
// converted to it on reading and their results are written back in the
// source's encoding, so no file of mixed bytes comes out.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace lexmere::procs {

enum class SourceEncoding { Internal, Utf8, Utf8WithMark };

// The encoding of a file of size bytes, read through read(offset, count)
// (fewer bytes only at the end of the file).
SourceEncoding source_encoding_of(const std::function<std::string(long offset, long count)>& read, long size);

// The internal text of a file's bytes (a byte-order mark left out).
std::string internal_text(std::string_view bytes, SourceEncoding encoding);
// Internal text as the encoding writes it (without the byte-order mark).
std::string encoded_text(std::string_view internal, SourceEncoding encoding);
// What a file of the encoding starts with.
std::string_view text_start(SourceEncoding encoding);

}  // namespace lexmere::procs
