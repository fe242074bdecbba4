// Sound keys: a word reduced to the letters of its first sound classes (a
// Soundex-like key over classes the user may define), so that words can be
// compared by their consonant skeleton.
//
// A sound class is a string whose first character is the class letter and
// which holds every character of the class. The classes live in the
// configuration: slot 23 in the legacy encoding, slot 24 the same in UTF-8;
// INITSOUND fills both from a class file, or with the built-in classes.
//
// Class file "sound.dbf" (a DBF, read through the table driver):
//
//   field   type  meaning
//   SOUNDS  C     one class per record, legacy encoding: the class letter,
//                 then every character of the class; values are trimmed,
//                 empty ones skipped, the rest taken in record order
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lexmere::text {

// The built-in classes, in the legacy encoding.
const std::vector<std::string>& builtin_sound_classes();

constexpr std::string_view kDefaultVowelLetters = "JWH";
constexpr std::string_view kDefaultSoundStops = " -=";

// CSOUND: the key of legacy 8-bit text. The text counts from after its last
// "="; 0x1D and the byte after it are one character. The first class
// holding a character decides: a class whose letter is a vowel letter gives
// only the key's first letter. Once the key has begun, a stop character
// ends it; it ends too past 49 bytes, or, unless full, after three letters.
std::string csound(std::string_view text, bool full, const std::vector<std::string>& classes,
                   std::string_view vowels = kDefaultVowelLetters, std::string_view stops = kDefaultSoundStops);

// C_SOUND_UTF8: the key of UTF-8 text; an accented letter counts as its
// base (the first code point of its canonical decomposition). Every class
// holding a character adds its letter, except, once the key has begun, a
// class whose letter is a vowel letter (vowel letters beginning with "."
// make this hold for the last class only). A key of one letter gets "H".
std::string c_sound_utf8(std::string_view utf8, bool full, const std::vector<std::string>& classes,
                         std::string_view vowels = kDefaultVowelLetters, std::string_view stops = kDefaultSoundStops);

// The classes of slot 23 (legacy) or 24 (UTF-8); the built-in ones when the
// slot holds none.
std::vector<std::string> configured_sound_classes(bool utf8);
// TRIMSOUND: the key of a marked-up text (style codes dropped, converted to
// UTF-8) under the classes of slot 24; vowels and stops in the legacy
// encoding, nothing for the defaults.
std::string trimsound(std::string_view text, bool full, std::optional<std::string_view> vowels,
                      std::optional<std::string_view> stops);

// INITSOUND: loads the classes of a class file into slots 23 and 24.
void init_sound(const std::string& name = "sound.dbf");
// FIND_SOUND_FILE: the first that exists of the name, the program folder +
// name, the program folder + "../share/lexmere/" + name, the dictionary
// folder (slot 8) + "/" + name.
std::optional<std::string> find_sound_file(const std::string& name);
// Those places, in that order (none for an empty name).
std::vector<std::string> sound_file_candidates(const std::string& name);

}  // namespace lexmere::text
