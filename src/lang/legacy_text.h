// Russian text inside the analysers: the legacy single-byte code page.
//
// The morphology works on CP866 letters (capitals 0x80-0x9F, small letters
// 0xA0-0xAF and 0xE0-0xEF) with every stressed vowel written as one byte of
// its own in 0xB0-0xCB (see stress.h). Such text is held in LegacyText, a
// plain byte string, and never re-encoded.
//
// Russian literals in the sources are written in UTF-8 and turned into legacy
// bytes at compile time by the _ru suffix:
//   "слово"_ru           the CP866 bytes of the word
//   "до́чь"_ru            a vowel followed by U+0301 (combining acute) is the
//                        primary-stressed byte, by U+0300 (grave) the
//                        secondary-stressed byte
//   "моё"_ru             "ё" is the legacy stressed "ё", 0xB5 (the analysers'
//                        notation; CP866's own "ё" 0xF1 is written in hex)
// ASCII passes unchanged. Any other character stops the compilation.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace lang {

using LegacyText = std::string;
using LegacyView = std::string_view;

using uchar = unsigned char;

// Text and view joined (the standard library has no such operator).
inline LegacyText operator+(LegacyText a, LegacyView b) { return a.append(b); }
inline LegacyText operator+(LegacyView a, const LegacyText& b) { return LegacyText(a).append(b); }

constexpr uchar byteAt(LegacyView s, size_t i) { return static_cast<uchar>(s[i]); }
// The byte of a one-letter literal: letter("а"_ru).
constexpr uchar letter(LegacyView s) { return static_cast<uchar>(s[0]); }

namespace cp866 {
// Small letters that the morphology names by code.
inline constexpr uchar kA = 0xA0, kVe = 0xA2, kGe = 0xA3, kIe = 0xA5, kI = 0xA8, kShortI = 0xA9, kKa = 0xAA,
                       kEl = 0xAB, kEn = 0xAD, kO = 0xAE, kPe = 0xAF, kEr = 0xE0, kEs = 0xE1, kTe = 0xE2, kU = 0xE3,
                       kHa = 0xE5, kTse = 0xE6, kChe = 0xE7, kSha = 0xE8, kShcha = 0xE9, kHard = 0xEA, kYery = 0xEB,
                       kSoft = 0xEC, kE = 0xED, kYu = 0xEE, kYa = 0xEF;
// CP866's own "ё" and "Ё" (outside the legacy stressed notation).
inline constexpr uchar kYo = 0xF1, kCapitalYo = 0xF0;

constexpr bool isCapital(uchar b) { return b >= 0x80 && b <= 0x9F; }
constexpr bool isSmall(uchar b) { return (b >= 0xA0 && b <= 0xAF) || (b >= 0xE0 && b <= 0xEF); }
constexpr uchar toSmall(uchar b) {
  if (b >= 0x80 && b <= 0x8F) return static_cast<uchar>(b + 0x20);
  if (b >= 0x90 && b <= 0x9F) return static_cast<uchar>(b + 0x50);
  return b;
}
}  // namespace cp866

namespace detail {

// The primary- and secondary-stressed bytes of the vowels а е и о у ы э ю я;
// stress.h holds the same table for run-time use.
constexpr uchar kStressBase[] = {0xA0, 0xA5, 0xA8, 0xAE, 0xE3, 0xEB, 0xED, 0xEE, 0xEF};
constexpr uchar kStressPrimary[] = {0xB0, 0xB2, 0xB7, 0xB9, 0xBE, 0xC2, 0xC4, 0xC6, 0xCA};
constexpr uchar kStressSecondary[] = {0xB1, 0xB4, 0xB8, 0xBD, 0xC1, 0xC3, 0xC5, 0xC7, 0xCB};

template <size_t N>
struct Utf8Literal {
  char s[N];
  consteval Utf8Literal(const char (&a)[N]) {
    for (size_t i = 0; i < N; ++i) s[i] = a[i];
  }
  static constexpr size_t size = N - 1;  // without the terminating NUL
};

struct Decoded {
  char32_t cp;
  size_t len;
};

constexpr Decoded decodeUtf8(const char* s, size_t i, size_t n) {
  auto b = static_cast<uchar>(s[i]);
  if (b < 0x80) return {b, 1};
  if ((b & 0xE0) == 0xC0 && i + 1 < n) return {char32_t(b & 0x1F) << 6 | (static_cast<uchar>(s[i + 1]) & 0x3F), 2};
  if ((b & 0xF0) == 0xE0 && i + 2 < n)
    return {char32_t(b & 0x0F) << 12 | char32_t(static_cast<uchar>(s[i + 1]) & 0x3F) << 6 |
                (static_cast<uchar>(s[i + 2]) & 0x3F),
            3};
  throw "a Russian literal must be UTF-8 of at most three bytes a character";
}

constexpr uchar cp866Of(char32_t cp) {
  if (cp < 0x80) return static_cast<uchar>(cp);
  if (cp >= 0x410 && cp <= 0x42F) return static_cast<uchar>(0x80 + (cp - 0x410));
  if (cp >= 0x430 && cp <= 0x43F) return static_cast<uchar>(0xA0 + (cp - 0x430));
  if (cp >= 0x440 && cp <= 0x44F) return static_cast<uchar>(0xE0 + (cp - 0x440));
  if (cp == 0x451) return 0xB5;  // "ё": the legacy stressed "ё"
  throw "a Russian literal holds a character outside the legacy code page";
}

constexpr uchar stressed(uchar base, bool primary) {
  for (size_t i = 0; i < sizeof kStressBase; ++i)
    if (kStressBase[i] == base) return primary ? kStressPrimary[i] : kStressSecondary[i];
  throw "a stress mark follows a letter that is no vowel";
}

// Converts the literal; with out == nullptr only counts the bytes.
template <size_t N>
constexpr size_t convert(const Utf8Literal<N>& lit, char* out) {
  size_t n = Utf8Literal<N>::size, o = 0;
  for (size_t i = 0; i < n;) {
    Decoded d = decodeUtf8(lit.s, i, n);
    i += d.len;
    uchar b = cp866Of(d.cp);
    if (i < n) {
      Decoded next = decodeUtf8(lit.s, i, n);
      if (next.cp == 0x301 || next.cp == 0x300) {
        b = stressed(b, next.cp == 0x301);
        i += next.len;
      }
    }
    if (out) out[o] = static_cast<char>(b);
    ++o;
  }
  return o;
}

template <Utf8Literal L>
struct LegacyLiteral {
  static constexpr size_t size = convert(L, nullptr);
  static constexpr std::array<char, size + 1> bytes = [] {
    std::array<char, size + 1> a{};
    convert(L, a.data());
    return a;
  }();
};

}  // namespace detail

inline namespace literals {
// "слово"_ru: the legacy bytes of a UTF-8 literal, made at compile time.
template <detail::Utf8Literal L>
constexpr LegacyView operator""_ru() {
  using Lit = detail::LegacyLiteral<L>;
  return LegacyView(Lit::bytes.data(), Lit::size);
}
}  // namespace literals

}  // namespace lang
