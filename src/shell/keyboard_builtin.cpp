// The built-in keyboard layout, used when there is no layout file: for each
// US character 33-126 its four replacements (states LS, RS, AL, CT), one
// byte each in font 0's 8-bit code.
//
//   LS  the character itself.
//   RS  the character on the same key of the Russian keyboard, Cyrillic
//       letters at their CP866 places (capitals 0x80-0x9F, small letters
//       0xA0-0xAF and 0xE0-0xEF, Ё 0xF0 and ё 0xF1), the numero sign at
//       0xFC.
//   AL  the accented letters and diacritics of font 0 (0xB0-0xDF,
//       0xF0-0xFF). The default collation order files each accented letter
//       under its base letter: the capital key types the first of the
//       letter's group, the small key the second (the first again when the
//       group has one). The diacritics and signs, then the rest of the
//       larger groups, lie on the digit and punctuation keys in character
//       order. Keys left over keep their own character.
//   CT  the character itself, letters in lower case.
#include "shell/keyboard_builtin.h"

namespace lexmere::shell {

const unsigned char kKbdBuiltinLayout[kKbdBuiltinSize] = {
    // LS  RS    AL    CT
    '!', '!', 0xFD, '!',          // AL diacritic or sign
    '"', 0x9D, 0xFE, '"',         // RS Э, AL diacritic or sign
    '#', 0xFC, 0xBE, '#',         // RS №, AL diacritic or sign
    '$', ';', 0xB1, '$',          // AL diacritic or sign
    '%', '%', 0xDF, '%',          // AL diacritic or sign
    '&', '?', 0xB3, '&',          // AL diacritic or sign
    '\'', 0xED, 0xBB, '\'',       // RS э, AL diacritic or sign
    '(', '(', 0xBC, '(',          // AL diacritic or sign
    ')', ')', 0xBF, ')',          // AL diacritic or sign
    '*', '*', 0xC4, '*',          // AL diacritic or sign
    '+', '+', 0xC8, '+',          // AL diacritic or sign
    ',', 0xA1, 0xC9, ',',         // RS б, AL diacritic or sign
    '-', '-', 0xDA, '-',          // AL diacritic or sign
    '.', 0xEE, 0xDB, '.',         // RS ю, AL diacritic or sign
    '/', '.', 0xDC, '/',          // AL diacritic or sign
    '0', '0', 0xF6, '0',          // AL diacritic or sign
    '1', '1', 0xF7, '1',          // AL diacritic or sign
    '2', '2', 0xCD, '2',          // AL diacritic or sign
    '3', '3', 0xBA, '3',          // AL diacritic or sign
    '4', '4', 0xFF, '4',          // AL diacritic or sign
    '5', '5', 0xB4, '5',          // AL a-group 3
    '6', '6', 0xB5, '6',          // AL c-group 3
    '7', '7', 0xB7, '7',          // AL c-group 4
    '8', '8', 0xF4, '8',          // AL e-group 3
    '9', '9', 0xF5, '9',          // AL e-group 4
    ':', 0x86, 0xC7, ':',         // RS Ж, AL i-group 3
    ';', 0xA6, 0xCC, ';',         // RS ж, AL l-group 3
    '<', 0x81, 0xCE, '<',         // RS Б, AL l-group 4
    '=', '=', 0xD0, '=',          // AL l-group 5
    '>', 0x9E, 0xD4, '>',         // RS Ю, AL o-group 3
    '?', ',', 0xD5, '?',          // AL o-group 4
    '@', '"', 0xD6, '@',          // AL o-group 5
    'A', 0x94, 0xB0, 'a',         // RS Ф, AL a-group 1
    'B', 0x88, 'B', 'b',          // RS И
    'C', 0x91, 0xC0, 'c',         // RS С, AL c-group 1
    'D', 0x82, 0xB8, 'd',         // RS В, AL d-group 1
    'E', 0x93, 0xB9, 'e',         // RS У, AL e-group 1
    'F', 0x80, 'F', 'f',          // RS А
    'G', 0x8F, 0xC1, 'g',         // RS П, AL g-group 1
    'H', 0x90, 0xC3, 'h',         // RS Р, AL h-group 1
    'I', 0x98, 0xC5, 'i',         // RS Ш, AL i-group 1
    'J', 0x8E, 'J', 'j',          // RS О
    'K', 0x8B, 0xCA, 'k',         // RS Л, AL k-group 1
    'L', 0x84, 0xCF, 'l',         // RS Д, AL l-group 1
    'M', 0x9C, 'M', 'm',          // RS Ь
    'N', 0x92, 0xD1, 'n',         // RS Т, AL n-group 1
    'O', 0x99, 0xD2, 'o',         // RS Щ, AL o-group 1
    'P', 0x87, 0xD7, 'p',         // RS З, AL p-group 1
    'Q', 0x89, 0xD8, 'q',         // RS Й, AL q-group 1
    'R', 0x8A, 'R', 'r',          // RS К
    'S', 0x9B, 0xD9, 's',         // RS Ы, AL s-group 1
    'T', 0x85, 0xDE, 't',         // RS Е, AL t-group 1
    'U', 0x83, 0xF1, 'u',         // RS Г, AL u-group 1
    'V', 0x8C, 'V', 'v',          // RS М
    'W', 0x96, 'W', 'w',          // RS Ц
    'X', 0x97, 0xF9, 'x',         // RS Ч, AL x-group 1
    'Y', 0x8D, 'Y', 'y',          // RS Н
    'Z', 0x9F, 0xFA, 'z',         // RS Я, AL z-group 1
    '[', 0xE5, 0xF3, '[',         // RS х, AL u-group 3
    '\\', '\\', 0xFB, '\\',       // AL z-group 3
    ']', 0xEA, ']', ']',          // RS ъ
    '^', ':', '^', '^',
    '_', '_', '_', '_',
    '`', 0xF1, '`', '`',          // RS ё
    'a', 0xE4, 0xB2, 'a',         // RS ф, AL a-group 2
    'b', 0xA8, 'b', 'b',          // RS и
    'c', 0xE1, 0xB6, 'c',         // RS с, AL c-group 2
    'd', 0xA2, 0xB8, 'd',         // RS в, AL d-group 1
    'e', 0xE3, 0xBD, 'e',         // RS у, AL e-group 2
    'f', 0xA0, 'f', 'f',          // RS а
    'g', 0xAF, 0xC2, 'g',         // RS п, AL g-group 2
    'h', 0xE0, 0xF8, 'h',         // RS р, AL h-group 2
    'i', 0xE8, 0xC6, 'i',         // RS ш, AL i-group 2
    'j', 0xAE, 'j', 'j',          // RS о
    'k', 0xAB, 0xCA, 'k',         // RS л, AL k-group 1
    'l', 0xA4, 0xCB, 'l',         // RS д, AL l-group 2
    'm', 0xEC, 'm', 'm',          // RS ь
    'n', 0xE2, 0xD1, 'n',         // RS т, AL n-group 1
    'o', 0xE9, 0xD3, 'o',         // RS щ, AL o-group 2
    'p', 0xA7, 0xD7, 'p',         // RS з, AL p-group 1
    'q', 0xA9, 0xD8, 'q',         // RS й, AL q-group 1
    'r', 0xAA, 'r', 'r',          // RS к
    's', 0xEB, 0xDD, 's',         // RS ы, AL s-group 2
    't', 0xA5, 0xF0, 't',         // RS е, AL t-group 2
    'u', 0xA3, 0xF2, 'u',         // RS г, AL u-group 2
    'v', 0xAC, 'v', 'v',          // RS м
    'w', 0xE6, 'w', 'w',          // RS ц
    'x', 0xE7, 0xF9, 'x',         // RS ч, AL x-group 1
    'y', 0xAD, 'y', 'y',          // RS н
    'z', 0xEF, 0xFC, 'z',         // RS я, AL z-group 2
    '{', 0x95, '{', '{',          // RS Х
    '|', '/', '|', '|',
    '}', 0x9A, '}', '}',          // RS Ъ
    '~', 0xF0, '~', '~',          // RS Ё
};

}  // namespace lexmere::shell
