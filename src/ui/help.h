// Help: topics are HTML pages, looked for in the help folder (configuration
// slot 15), then in the "help" folder beside the program; a topic that
// neither holds shows the main page "main.htm" of the first that has one.
// The compiled help file "lxm32.chm" of the program folder is the last
// resort. Pages open with the desktop's viewer for HTML.
#pragma once

#include <string>

namespace ui {

// The file that shows a topic ("main.htm" when empty); empty when there
// is none. programDir ends in "/" (or is empty: no program folder).
std::string helpFileFor(const std::string& topic, const std::string& helpDir, const std::string& programDir);
// Opens the topic; false when no help file exists or nothing could open it.
bool showHelp(const std::string& topic, const std::string& helpDir, const std::string& programDir);

// What opens a help file: the desktop's default application for it unless
// a test puts another in; false when there is none or it failed.
using HelpViewer = bool (*)(const std::string& file);
void setHelpViewer(HelpViewer viewer);
bool openHelpFile(const std::string& file);

}  // namespace ui
