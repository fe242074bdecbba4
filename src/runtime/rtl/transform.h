// TRANSFORM(value, picture): a value formatted through a picture.
//
// A picture is an optional function part, "@" and letters up to a blank,
// followed by a template:
//   functions  !  upper-case a string         R  insert the template's other
//              B  left-justify a number          characters (strings)
//              Z  blanks for a zero number    E  European: "," and "."
//                 (and any logical)              swapped, dates dd/mm/yy
//              (  negative numbers in ( )        with SET DATEFORMAT's
//                                                separator
//              C  " CR" after a positive      X  " DB" after a negative
//              L or 0  leading zeros          D  dates in SET DATEFORMAT
//   template   strings: 9 # A N X L Y ! take the next character (! upper-
//              cased); any other character is copied and, without @R,
//              stands in for the character at its place.
//              numbers: 9 # * $ are digit places ("*" and "$" fill the
//              unused ones), "." the decimal point, "," a thousands comma
//              shown only between digits, other characters copied; a value
//              too wide turns the digit places into asterisks.
//              logicals: the first Y (Y/N), L or # (T/F) shows the value,
//              other characters stand as they are; without @R only the
//              template's first character counts.
//   Without digit places a number prints as the `?` command prints it
//   (SET FIXED counts); dates print under SET DATEFORMAT.
#pragma once

#include <string>
#include <string_view>

#include "runtime/core/item.h"

namespace xb {

std::string transform(const Item& value, std::string_view picture);

}  // namespace xb
