// The small prompts of the comparative commands: a file name, a choice
// from a list, a text, and the validators of language lists and of new
// file names.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/dialog_model.h"

namespace lexmere::compar {

// ASKFNAME: a form titled with the prompt holding one existing-file item
// (initial value: the main window's table); "" on Cancel.
std::string askFileName(const std::string& prompt, const std::string& help = "", const std::string& filter = "*.dbf",
                        shell::Validator validator = {});
// CHOOSEFROM: one drop-down, its first choice preselected; nothing on Cancel.
std::optional<std::string> chooseFrom(const std::string& title, const std::string& prompt,
                                      const std::vector<std::string>& choices);
// AREQUEST: one text item; "" on Cancel.
std::string askText(const std::string& prompt, const std::string& help = "");
// VALIDLANGLIST: parts at commas, each exactly three letters.
bool validLanguageList(std::string_view text);
// BOVEREXIST: accepts a non-empty name when neither it nor it + ".dbf"
// exists, or when the user agrees to overwrite.
bool acceptNewFileName(const std::string& name);
bool acceptNewFile(shell::ValueCell& cell, shell::Dialog& d, size_t index);

// Registers ASKFNAME, CHOOSEFROM, SCREENMENU, AREQUEST, VALIDLANGLIST and
// BOVEREXIST.
void registerPromptFunctions();

}  // namespace lexmere::compar
