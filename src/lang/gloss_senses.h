// Whether two English glosses may share a meaning: each gloss is cut into
// parts, the parts' words are looked up in the thesaurus, and the sense
// classes found are compared.
#pragma once

#include <string>
#include <string_view>

namespace lang {

enum class SenseMode { Intersection, Union };

// The classes of a gloss, each followed by ";": in union mode of all its
// parts, in intersection mode those of the first part found in every other
// part. "" when nothing is found (or no thesaurus exists). Sets the
// explanation to the result.
std::string glossClasses(std::string_view gloss, SenseMode mode);

// Check mode: true as soon as a record found for the gloss has a class of
// the cached second gloss; with explain, the explanation says which.
bool glossSharesCachedClass(std::string_view gloss, bool explain);

// COMPATIBLE: the glosses (cut to 50 characters at a blank) share a class;
// lax mode caches the second gloss's classes, strict mode intersects both.
bool glossesCompatible(std::string_view gloss1, std::string_view gloss2, bool explain);

// COMMON: false when a gloss is empty; else the shared classes: with
// intersect, the classes of gloss2 found among those of gloss1, otherwise
// the intersection of the parts of both.
bool commonClasses(std::string_view gloss1, std::string_view gloss2, bool intersect, std::string& classes);

// The lax flag (on at start); setLax answers the former one.
bool laxMode();
bool setLax(bool lax);

// The explanation of the last semantic match, also kept in the public
// variable WHY when it exists.
const std::string& explanation();
void setExplanation(std::string text);

}  // namespace lang
