// The items of the glottochronology settings that the comparative forms
// share (method, rate, list length, rank limit, number limit, random
// generator), and the storing of what the user chose in them.
#pragma once

#include <string>
#include <vector>

#include "shell/dialog_model.h"

namespace lexmere::compar {

// Which methods the method item offers besides Standard and Swadesh.
struct MethodChoice {
  bool experimental = true;
  bool root = true;
};
// The default offer: Experimental and Root while AUTO is off.
MethodChoice defaultMethodChoice();

// Appends the five items method, rate, list length, rank limit and number
// limit (only the first two without limits); answers the index of the
// method item.
size_t addSettingsItems(std::vector<shell::DialogItem>& items, MethodChoice methods, bool limits = true);
// The random-generator drop-down.
shell::DialogItem generatorItem();

// Stores the values of the items that start at index first
// (GLOTTOCHRONOLOGY_METHOD); without limits, method and rate only.
void storeSettings(const std::vector<shell::ValueCell>& values, size_t first, bool limits = true);

// The table of the main window: the active frame's table with windows,
// else the table of work area 1; "" when none.
std::string mainWindowTable();

}  // namespace lexmere::compar
