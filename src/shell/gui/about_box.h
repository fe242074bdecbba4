// The About box (command 2414): the banner, the notice lines and, while it
// is open, the answer of the update check (update_check.h), loaded
// asynchronously with GIO.
#pragma once

#include <functional>
#include <string>

namespace lexmere::gui {

// Shows the box modally; returns when the user closes it. Closing cancels
// the load; an answer that still arrives touches nothing.
void aboutBoxShow();

// Installs the About command's handler in the frames' table.
void installAboutCommand();

// Opens a clicked link of the box: only the installer address that the
// answer offered, through the desktop's default handler (replaceable by
// tests). Answers whether it was opened.
bool aboutLinkActivate(const std::string& uri, const std::string& offered);
void setAboutLinkOpener(std::function<bool(const std::string& uri)> opener);

// Update checks whose answer has not arrived yet (tests wait for it).
int aboutChecksPending();

}  // namespace lexmere::gui
