// The results console: one modeless window with a read-only text field
// into which procedures print their reports. It opens over the active
// window at the rectangle the user last gave it (first 200, 200, 500, 400);
// Esc hides it (its handle is 0 then, and the next print opens a new one:
// the text of the hidden one is not kept); each print shows at once, the
// pending events handled.
#pragma once

#include <gtk/gtk.h>

#include <string>

namespace lexmere::gui {

struct ConsoleRect {
  int left = 200, top = 200, right = 500, bottom = 400;
};

void consoleOpen(const std::string& title);
// Appends marked-up text; opens a console titled "Results" when none is
// shown. Text printed to a console closed meanwhile goes nowhere.
void consolePrint(const std::string& text);
void consoleDestroy();
// Non-zero while the console is shown.
long consoleHandle();

// For tests: the window (null when there is none), its text, and the
// remembered rectangle.
GtkWidget* consoleWindow();
std::string consoleText();
ConsoleRect& consoleRememberedRect();

// The whole text of a text buffer.
std::string bufferText(GtkTextBuffer* buffer);

// A modal box showing one text (Esc or Cancel ends it).
void richTextBox(const std::string& text, const std::string& title);

// Routes the host's console and forms to these windows.
void installHostWindows();

}  // namespace lexmere::gui
