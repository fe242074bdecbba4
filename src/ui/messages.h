// Message numbers of the window layer.
//
// Windows and views talk through numbered messages with two parameters, as
// the program always has: the numbers below keep their historic values so
// that views, frames and plug-ins written against them agree.
#pragma once

#include <cstdint>

namespace ui {

using WParam = uintptr_t;
using LParam = intptr_t;
using Result = intptr_t;

// The answer of a handler that did not handle a message; the caller then
// does its default processing.
constexpr Result kNotHandled = 1234567;

constexpr unsigned kMsgClose = 0x0010;           // close box; frames turn it into command 1045
constexpr unsigned kMsgSysColorChange = 0x0015;  // the colours changed (Part of the colour service)
constexpr unsigned kMsgKeyDown = 0x0100;        // a key pressed, w = virtual key, l = modifier mask
constexpr unsigned kMsgChar = 0x0102;            // a typed character, w = the character
constexpr unsigned kMsgCommand = 0x0111;         // w = identifier | code << 16, l = the sending window (or 0)
constexpr unsigned kMsgTimer = 0x0113;           // w = timer identifier
constexpr unsigned kMsgMouseWheel = 0x020A;

// Private messages: the application range and the text editors' range.
constexpr unsigned kMsgApp = 0x8000;
constexpr unsigned appMessage(unsigned n) { return kMsgApp + n; }
constexpr unsigned kMsgAppChildClosed = kMsgApp + 1;  // w = 10 print options, 18 structure; l = const std::string* path
constexpr unsigned kMsgAppPosted2 = kMsgApp + 2;
constexpr unsigned kMsgAppZoom = kMsgApp + 3;          // w = zoom level
constexpr unsigned kMsgAppTableChanged = kMsgApp + 4;
constexpr unsigned kMsgAppPosted7 = kMsgApp + 7;
constexpr unsigned kMsgAppRefresh = kMsgApp + 9;

// The command message's parameter: identifier in the low word, the
// notification code in the high word.
constexpr WParam commandParam(unsigned id, unsigned code) { return (WParam(code & 0xFFFF) << 16) | (id & 0xFFFF); }
constexpr unsigned commandId(WParam w) { return unsigned(w & 0xFFFF); }
constexpr unsigned commandCode(WParam w) { return unsigned((w >> 16) & 0xFFFF); }

}  // namespace ui
