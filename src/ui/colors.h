// The fourteen colour indexes shared by all windows.
//
// 1/2 cell text and background, 3/4 deleted records, 5/6 current cell,
// 7 field editor background, 8/9 frozen cells, 10 area without cells (also
// trees and graphs), 11 frame and grid background, 12/13 headers, 14
// selection. With SYSCOLORS on (configuration slot 28, the default) each
// index takes a colour of the desktop theme; otherwise the configured
// GUICOLORS value (slot 14). Colours are 0x00BBGGRR numbers as stored in
// configuration files. They change the program's own windows only, through
// a style provider of the program; the desktop is never touched.
#pragma once

#include <gdk/gdk.h>

#include <cstdint>
#include <string>

namespace ui {

constexpr int kColorCount = 14;
using ColorRef = uint32_t;  // 0x00BBGGRR

// The configured default of an index (1-14).
ColorRef defaultGuiColor(int index);
// The colour of an index in force: theme colour or configured value.
ColorRef guiColor(int index);
GdkRGBA guiColorRgba(int index);
// Every channel halfway to white.
ColorRef colorLighten(ColorRef c);
// "#RRGGBB".
std::string cssColor(ColorRef c);
ColorRef colorOfRgba(const GdkRGBA& c);

// Re-reads the configuration and applies the colours to the program's
// windows (frame backgrounds, text colour); the views then get the colour
// change message through the frames (their owner sends it).
void applyColors();
// Removes the program's colours again (shutdown).
void restoreColors();
// The style rules in force (tests).
std::string appliedColorCss();

}  // namespace ui
