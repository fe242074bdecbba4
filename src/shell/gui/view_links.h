// How the frames reach the views and commands of later subsystems.
//
// A frame holds at most one view: the record view or browse grid of the
// database windows, or the text view of the text editor. Those subsystems
// install their openers here; commands they handle at frame level go to
// the handler table. A command whose handler is not installed tells the
// user "Not available yet" and does nothing else.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "shell/not_available.h"
#include "ui/messages.h"
#include "ui/window.h"

namespace lexmere::gui {

class LxFrame;

// The table-access object of a database frame, as the frame sees it.
class DatabaseAccess {
 public:
  virtual ~DatabaseAccess() = default;
  // False once the table was closed (by a script, say).
  virtual bool used() = 0;
  virtual void refresh() {}
  virtual long recno() = 0;
  virtual long lastrec() = 0;
  virtual bool deleted() = 0;
  // Switches numeric fields off (on) or back; answers the resulting state.
  virtual bool setNumericHidden(bool on, bool toggle) { return on; }
  // The frame closes: keepState when the close came from a menu or a key.
  virtual void release(bool keepState) {}
  // The name of a field (1-based) of the table; empty when there is none.
  virtual std::string fieldName(int field) { return {}; }
};

struct ViewOpeners {
  // Opens the database view of the frame's file (mode 1 or 2) at a record;
  // installs the view and the table object in the frame. False on failure.
  std::function<bool(LxFrame& frame, unsigned mode, long record)> openDatabaseView;
  // Creates the text view of the frame's file (the frame's text kind).
  std::function<ui::WindowPtr(LxFrame& frame)> createTextView;
  // Commands from the frame's own Find dialog (notification code 4108):
  // 1 find, 2 close, 4122 and 4123 replace.
  std::function<void(LxFrame& frame, int id)> findDialogCommand;
  // A structure editor (mode 18) is closing: asks about and applies its
  // changes; false keeps the frame open.
  std::function<bool(LxFrame& frame)> confirmStructureClose;
  // A child frame closed and told its owner (application message +1):
  // 10 print options (the print dialog follows), 18 an edited structure.
  std::function<void(LxFrame& owner, int kind, const std::string& path)> childFrameClosed;
  // A database frame was duplicated (command 2421): the new frame's table
  // takes over the old one's change count, index, filter and search.
  std::function<void(LxFrame& from, LxFrame& to)> databaseDuplicated;
};
ViewOpeners& viewOpeners();

// A frame-level command handler; its answer is the command's result.
using CommandHandler = std::function<ui::Result(LxFrame& frame, int id, int code)>;
void setCommandHandler(int id, CommandHandler h);
const CommandHandler* commandHandler(int id);

using shell::kNotAvailableText;

}  // namespace lexmere::gui
