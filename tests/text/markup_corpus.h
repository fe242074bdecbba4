// Marked-up texts with every code that RTF carries, shared by the tests
// that write and read them through RTF and through the rich-edit control.
#pragma once

namespace lexmere::text::testing {

// Every code of the marked-up text that RTF carries, in the form the reader
// writes it (one selector per font run, 0x7F only where a font run ends
// before a font-0 high byte, non-last table cells ending in two blanks).
inline const char* const kCorpus[] = {
    "plain ASCII text, with punctuation: (a+b)*c = 100% ~ 'quoted' \"too\" {braces} ok",
    "\\Bbold\\b, \\Iitalic\\i, \\Uunderlined\\u, \\Kcaps\\k and \\B\\Iboth\\i\\b",
    "x\\Hsuper\\h y\\Lsub\\l z",
    "\\Csmall\\c normal",
    "\\Zcentred paragraph",
    "soft\\-hyphen and a\\\\backslash and \\\\B that is no code",
    "\\X1Smith\\x and \\X<12.345>Jones\\x and \\XA<t 1>text\\x end",
    "word\x1E" "12\x1F and \x1E" "3\x1F",
    "\x80\xA0\xE0 \x9F\xAF\xEF",
    "\x01\x80\x81 ipa \x01\x84" "A\x84" "B",
    "\x01\x80\x7F\x80 font run ends before a font-0 high byte",
    "\x01\xB0\xA1\xB0\xA2 CJK run",
    "\x01\x80\xB0\xA1 a symbol then CJK under one selector",
    "escapes {U+2603} and {U+D83D}{U+DE00} stay escapes",
    "special codes \x02\x90\x41 and \x02\x90\x41\x90\x42 in a row",
    "\xDE\xDF multi-character entry",
    "non-breaking\xCDhyphen",
    "tab\tseparated\tcells",
    "first paragraph\n\nsecond paragraph\n indented line",
    "before\n\n\x14" "ab  \x14" "cd\n\x14" "ef   \x14" "gh\nafter the table",
    "\x14" "one  \x14" "two  \x14" "three\n",
    "\\Bbold \x01\x80\x81\\b \\X2\x80\xA0\\x",
};

}  // namespace lexmere::text::testing
