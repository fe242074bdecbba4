// CCREAD: a CCDOS text (GB2312 or Big5 double-byte text with Cyrillic and
// full-width Latin) as marked-up text. CJK pairs become font-1 characters
// (the selector 0x01 before a run); with GB, the full-width ASCII row 0xA3
// becomes plain ASCII and the Cyrillic row 0xA7 the letters of the legacy
// page of font 0. The pair 0x8D 0x0A (a soft line end) becomes CR LF and
// the file's trailing blanks are dropped.
//
// The file is read as one stream, so no pair is ever split at the end of a
// piece read.
#include "procs/legacy_conversions.h"
#include "procs/text_file_conversion.h"

namespace lexmere::procs {
namespace {

constexpr unsigned char kFontOne = 0x01;
constexpr unsigned char kFontZero = 0x7F;
constexpr long kPiece = 1 << 16;

// The letter of row 0xA7 of GB2312 in the legacy page; 0 for a trail byte
// that is no letter there.
unsigned char cyrillic_letter(unsigned t) {
  if (t >= 161 && t <= 166) return static_cast<unsigned char>(t - 33);  // А-Е
  if (t >= 168 && t <= 193) return static_cast<unsigned char>(t - 34);  // Ж-Я
  if (t >= 209 && t <= 214) return static_cast<unsigned char>(t - 49);  // а-е
  if (t == 215) return 0xB5;                                             // ё
  if (t >= 216 && t <= 225) return static_cast<unsigned char>(t - 50);  // ж-п
  if (t >= 226 && t <= 241) return static_cast<unsigned char>(t - 2);   // р-я
  return 0;
}

// The bytes of the source up to its trailing blanks, one at a time.
class ByteSource {
 public:
  explicit ByteSource(TextLines& in) : in_(in), end_(in.size_without_trailing_blanks()) {}
  bool at_end() const { return pos_ >= end_; }
  // The next byte; -1 at the end.
  int peek() {
    if (pos_ >= end_) return -1;
    if (pos_ < start_ || pos_ >= start_ + static_cast<long>(piece_.size())) {
      start_ = pos_;
      piece_ = in_.read(pos_, std::min(kPiece, end_ - pos_));
    }
    return static_cast<unsigned char>(piece_[static_cast<size_t>(pos_ - start_)]);
  }
  int next() {
    const int b = peek();
    if (b >= 0) ++pos_;
    return b;
  }

 private:
  TextLines& in_;
  long end_;
  long pos_ = 0;
  long start_ = 0;
  std::string piece_;
};

class CcConverter {
 public:
  CcConverter(ByteSource& in, CjkEncoding encoding) : in_(in), gb_(encoding == CjkEncoding::Gb) {}

  // Converts up to about kPiece bytes of the source into out.
  void convert_some(std::string& out) {
    for (long n = 0; n < kPiece && !in_.at_end(); ++n) {
      const int b = in_.next();
      if (b == 0x8D && in_.peek() == 0x0A) {
        in_.next();
        ascii(out, '\r');
        ascii(out, '\n');
      } else if (b < 0x80) {
        ascii(out, static_cast<char>(b));
      } else if (in_.at_end()) {
        // A lead byte without its trail: kept as a byte of font 0.
        if (font_one_) out += static_cast<char>(kFontZero);
        font_one_ = false;
        out += static_cast<char>(b);
      } else {
        pair(out, static_cast<unsigned char>(b), static_cast<unsigned char>(in_.next()));
      }
    }
  }

 private:
  void ascii(std::string& out, char c) {
    out += c;
    font_one_ = false;
  }

  void pair(std::string& out, unsigned char lead, unsigned char trail) {
    if (gb_ && lead == 0xA3 && trail >= 161 && trail <= 253) {
      ascii(out, static_cast<char>(trail - 128));
      return;
    }
    if (gb_ && lead == 0xA7) {
      if (trail == 199) {
        ascii(out, ' ');
        return;
      }
      if (const unsigned char letter = cyrillic_letter(trail)) {
        if (font_one_) out += static_cast<char>(kFontZero);
        font_one_ = false;
        out += static_cast<char>(letter);
        return;
      }
    }
    if (!font_one_) out += static_cast<char>(kFontOne);
    font_one_ = true;
    out += static_cast<char>(lead);
    out += static_cast<char>(trail);
  }

  ByteSource& in_;
  bool gb_;
  bool font_one_ = false;
};

}  // namespace

bool cc_read(const std::string& source, const std::string& target, CjkEncoding encoding) {
  return convert_text_file(source, target, [&](TextLines& in, TargetFile& out, std::string* error) {
    ByteSource bytes(in);
    CcConverter converter(bytes, encoding);
    std::string piece;
    while (!bytes.at_end()) {
      piece.clear();
      converter.convert_some(piece);
      if (!out.write(piece, error)) return false;
    }
    return true;
  });
}

}  // namespace lexmere::procs
