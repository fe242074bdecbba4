// The keyboard remapping on GTK: the key state machine sits in the window
// layer's key filter, which sees every key event of every window of the
// program before GTK does. Nothing system-wide is installed and the
// desktop's layout is never switched: a key's US character comes from its
// hardware key code.
//
// A mapped text goes into the focused widget of the key's window: a rich
// field through the rich-edit layer's typing entry, any other editable
// (entry, text view) as UTF-8 at the cursor, replacing the selection. A
// widget that takes no text but opens an editor on a typed key (the
// database views) has the editor opened first and the text typed into it;
// over any other widget the key passes on.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string_view>

#include "shell/keyboard_keys.h"

namespace lexmere::gui {

// kbd_install_hooks: the key filter, the focus watch (a toplevel losing the
// focus forgets the last key pressed, as Alt+Tab does), the status-bar
// indicator of every frame, and the table freed at shutdown.
void kbdInstallHooks();

// The abstract key event of a GDK key event.
shell::KbdKeyEvent kbdEventOf(const GdkEventKey* e);

// Types an lxm_text into a widget; false when the widget takes no text.
bool kbdTypeInto(GtkWidget* target, std::string_view lxmText);

// The widget opens its editor for a typed key: start answers whether an
// editor took the focus.
using TypingStarter = std::function<bool()>;
void kbdSetTypingStarter(GtkWidget* widget, TypingStarter start);

// The rich-edit layer's typing entry: answers true when the widget is a
// rich field and the text was typed into it.
using RichTyping = std::function<bool(GtkWidget* target, std::string_view lxmText)>;
void kbdSetRichTyping(RichTyping typing);

}  // namespace lexmere::gui
