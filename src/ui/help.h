// Help: topics are HTML pages of the help folder (configuration slot 15),
// opened with the desktop's default application; the compiled help file
// "lxm32.chm" of the program folder is opened when the folder lacks the page.
#pragma once

#include <string>

namespace ui {

// The file that shows a topic ("main.htm" when empty); empty when there
// is none. programDir ends in "/".
std::string helpFileFor(const std::string& topic, const std::string& helpDir, const std::string& programDir);
// Opens the topic; false when no help file exists or nothing could open it.
bool showHelp(const std::string& topic, const std::string& helpDir, const std::string& programDir);

}  // namespace ui
