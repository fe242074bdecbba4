/*
 * Carries out the frames' commands. frameCommand keeps the frame alive, re-checks after each step
 * that may close it, and routes Find dialog commands to their hook before checking that the frame
 * offers the command. It then offers the command to the focused-editor test and to the view, and
 * calls frameLevelCommand only when neither consumed it. frameLevelCommand tries registered
 * handlers, then the recent-file, Window-list, plug-in and COMPAR identifier ranges, then a switch
 * of handlers. The zoom level, the last text filter and the editor test are process-wide.
 * Activation and deactivation make a record frame validate its pending edits.
 */
#include "shell/gui/frame_commands.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "shell/gui/frame_menus.h"
#include "shell/gui/frame_table.h"
#include "shell/gui/gui_startup.h"
#include "shell/gui/menu_table.h"
#include "shell/gui/script_calls.h"
#include "shell/gui/shell_services.h"
#include "text/text_document.h"
#include "ui/event_loop.h"
#include "ui/file_dialog.h"
#include "ui/help.h"
#include "ui/message_box.h"

namespace lexmere::gui {

namespace {

// Empty until setFocusedEditorCommand installs it; frameCommand skips it while empty.
std::function<bool(LxFrame&, int)> g_focusedEditorCommand;
// Zoom in has no upper bound; zoom out stops at 2.
int g_zoom = 10;
int g_textFilterIndex = 1;  // the text file dialog's filter chosen last
// A command with this code counts as a Find dialog command only when its control is the frame's
// own findDialog.
constexpr int kFindDialogCode = 4108;
// The dialog returns the position of the chosen entry, and editTextFile's kinds table is indexed
// by that position. Reordering the entries therefore changes which text kind each one opens.
constexpr const char* kTextFileFilters =
    "*.rtf;*.txt;Raw / All files:*;UTF-8 text files:*;Word documents:*.doc,*.docx;Open Document files:*.odt";

// Commands that the frame's view carries out; the frame itself does
// nothing with them.
bool isViewCommand(int id) {
  // Only the default branch of frameLevelCommand uses this list, so that commands the view owns do
  // not raise the not-available box.
  switch (id) {
    case ID_SAVE: case ID_PAGE_SETUP: case ID_PAGINATE: case 2264: case 2273: case 2274: case 2277: case 2278:
    case 2280: case 2297: case ID_CONTEXT_HELP: case ID_VALIDATE: case ID_VIEW_PREVIOUS: case ID_VIEW_NEXT:
    case ID_VIEW_TOP: case ID_VIEW_BOTTOM:
      return true;
    default: return id >= ID_FORMAT_FIRST && id <= ID_FORMAT_LAST;
  }
}

bool endsWithNoCase(std::string_view s, std::string_view tail) {
  // The size test keeps the pointer arithmetic inside the string. "NOTES.RTF" matches ".rtf".
  return s.size() >= tail.size() && strncasecmp(s.data() + s.size() - tail.size(), tail.data(), tail.size()) == 0;
}

void notAvailable() { ui::messageBox(kNotAvailableText, kFrameTitle, xb::Buttons::Ok, xb::Icon::Information); }

// Calls a script-level function of a later subsystem, or says it is not
// there yet.
std::optional<xb::Item> callOrNotAvailable(std::string_view name, std::initializer_list<xb::Item> args = {}) {
  // The caller gets nullopt both when the function is missing and when callScript gives no result.
  if (!scriptFunctionExists(name)) {
    notAvailable();
    return std::nullopt;
  }
  return callScript(name, args);
}

std::string programDir() {
  // A string from the script function LXMPATH wins. Otherwise the executable's directory is used,
  // or "." when the link cannot be read, so the result always ends in "/".
  if (auto r = callScript("LXMPATH"); r && r->isString()) return r->asString();
  gchar* exe = g_file_read_link("/proc/self/exe", nullptr);
  gchar* dir = exe ? g_path_get_dirname(exe) : g_strdup(".");
  std::string out = std::string(dir) + "/";
  g_free(dir);
  g_free(exe);
  return out;
}

void present(LxFrame* f) {
  if (f && f->widget()) gtk_window_present(GTK_WINDOW(f->widget()));
}

// ---------------------------------------------------------------- handlers

void useDatabase(LxFrame& frame, unsigned mode) {
  std::string path;
  // The dialog answers 0 on cancel.
  if (ui::fileDialogRun("Use database", "*.dbf;*", path, false, 0, frame.directory) == 0) return;
  frameOpenFile(&frame, path, mode, 0, 0);
}

void editTextFile(LxFrame& frame) {
  std::string path;
  // The dialog opens on the filter chosen last time.
  int chosen = ui::fileDialogRun("Text file edit", kTextFileFilters, path, false, g_textFilterIndex, frame.directory);
  if (chosen == 0) return;
  g_textFilterIndex = chosen;
  static const int kinds[] = {0, 1, 2, 3, 5, 7, 8};
  // The clamp keeps the index in 1..6, so entry 0 of the table is never used. For example,
  // choosing the third entry (Raw) gives kind 3.
  int kind = kinds[std::clamp(chosen, 1, 6)];
  if (g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR)) {
    // The file named is opened as it is (its name and its content decide
    // its kind): the filter chooses only between formatted, raw and UTF-8
    // text for a plain text. A ".txt" is read as formatted text only when
    // that kind is chosen: read so, a plain text's line ends become blanks
    // and a save would join its lines.
    if (kind != text::kKindMarkup && kind != text::kKindRaw && kind != text::kKindUtf8) kind = text::kKindDecide;
  } else if (!endsWithNoCase(path, ".rtf")) {
    // A new file named without ".rtf" gets an extension from the filter. Typing "notes" with
    // filter 1 gives "notes.rtf"; with filter 2 it gives "notes.txt". Other filters leave the name
    // unchanged.
    if (chosen == 1) path += ".rtf";
    if (chosen == 2 && !endsWithNoCase(path, ".txt")) path += ".txt";
  }
  frameOpenFile(&frame, path, MODE_TEXT, kind, 0);
}

void saveDatabaseAs(LxFrame& frame) {
  // Availability is checked before the dialog, so the user is not asked for a name that cannot be
  // used.
  if (!scriptFunctionExists("LXDBSAVEAS")) return notAvailable();
  std::string path = frame.file;
  if (ui::fileDialogRun("Save as", "*.dbf;*", path, true, 0, frame.directory) == 0) return;
  // The table is saved from its work area: the frame's table first.
  if (frame.table) frame.table->refresh();
  auto ok = callScript("LXDBSAVEAS", {xb::Item::string(path)});
  if (!ok) return;  // the error handler has said why
  if (!ok->asLogical()) {
    ui::lxErrorMessage("The table was not saved as %s", path.c_str());
    return;
  }
  // Only the base name is checked for a dot, so a dot in a directory does not count:
  // "/data.v2/sales" becomes "/data.v2/sales.dbf".
  gchar* base = g_path_get_basename(path.c_str());
  if (!std::strchr(base, '.')) path += ".dbf";
  g_free(base);
  frameSetFileName(frame, path);
  if (frame.table) frame.table->refresh();  // the view follows the new file
  // The view is told after the frame's name and table have followed the new file.
  ui::send(frame.view, ui::kMsgAppTableChanged, 0, 0);
  if (shellServices().historyAddPath) shellServices().historyAddPath(path);
}

void registryCommand(LxFrame& frame, int id) {
  // Any identifier other than add or remove calls DBREG_BACKUP.
  const char* fn = id == ID_REGISTRY_ADD ? "DBREG_ADD" : id == ID_REGISTRY_REMOVE ? "DBREG_REMOVE" : "DBREG_BACKUP";
  auto r = callOrNotAvailable(fn, {xb::Item::string(frame.file)});
  // A backup changes no registration, and a missing or false answer leaves the menu state as it
  // was.
  if (!r || id == ID_REGISTRY_BACKUP || !r->asLogical()) return;
  // After an add, Add is disabled and Remove and Backup are enabled; a remove does the reverse.
  bool registered = id == ID_REGISTRY_ADD;
  frameEnableCommand(frame, ID_REGISTRY_ADD, !registered);
  frameEnableCommand(frame, ID_REGISTRY_REMOVE, registered);
  frameEnableCommand(frame, ID_REGISTRY_BACKUP, registered);
  ui::send(frame.view, ui::kMsgAppTableChanged, 0, 0);
}

void browseRegistry(LxFrame& frame) {
  std::string dir = cfgText(SLOT_DBREG_PATH);
  // The configured directory may use backslashes; they become "/" before "/bases.dbf" is appended,
  // and the table opens for browsing at record 1.
  std::replace(dir.begin(), dir.end(), '\\', '/');
  frameOpenFile(&frame, dir + "/bases.dbf", MODE_BROWSE, 0, 1);
}

// The help's main page with the desktop's viewer; where there is no
// viewer the user is told where the page is, to open it some other way.
void showHelpIndex() {
  std::string file = ui::helpFileFor("", cfgText(SLOT_HELPPATH), programDir());
  // When no help file is found, the message names the expected main page under the program
  // directory.
  if (file.empty()) {
    ui::lxErrorMessage(kCannotOpenFile, (programDir() + "help/main.htm").c_str());
  } else if (!ui::openHelpFile(file)) {
    ui::lxErrorMessage("No program to show HTML pages was found. The help is the file %s", file.c_str());
  }
}

void loadPlugin() {
  if (!scriptFunctionExists("LXPLUGINLOAD")) return notAvailable();
  std::string path;
  // The file dialog starts in the program directory.
  if (ui::fileDialogRun("Load a plugin", "Lexmere modules (made by PRG_COMPILE):*.hrb", path, false, 0, programDir()) == 0) return;
  callScript("LXPLUGINLOAD", {xb::Item::string(path)});
}

void tileFrames() {
  auto all = frames::all();
  if (all.empty()) return;
  Rect desk = desktopArea();
  int n = int(all.size());
  // The grid has ceil(sqrt n) columns and ceil(n/cols) rows and is filled column by column. For n
  // = 5 there are 3 columns and 2 rows, and frame 4 goes to column 2, row 0, leaving the last cell
  // empty.
  int cols = int(std::ceil(std::sqrt(double(n))));
  int rows = (n + cols - 1) / cols;
  for (int i = 0; i < n; ++i) {
    // Minimized frames are restored so that every frame shows in its cell.
    if (GtkWidget* w = all[i]->widget()) gtk_window_deiconify(GTK_WINDOW(w));
    int c = i / rows, r = i % rows;
    all[i]->moveTo(Rect{desk.x + c * desk.width / cols, desk.y + r * desk.height / rows, desk.width / cols,
                        desk.height / rows});
  }
}

void cascadeFrames() {
  Rect desk = desktopArea();
  int w = desk.width * 2 / 3, h = desk.height * 2 / 3;
  // The cascade steps are the 30-pixel offsets that fit, plus one. On a 1200×900 area the frames
  // are 800×600, with min(13, 10) + 1 = 11 steps, so the twelfth frame starts again at the corner.
  // The max keeps the modulus at least 1.
  int steps = std::max(1, std::min((desk.width - w) / 30, (desk.height - h) / 30) + 1);
  auto all = frames::all();
  for (size_t i = 0; i < all.size(); ++i) {
    int k = int(i) % steps;
    all[i]->moveTo(Rect{desk.x + 30 * k, desk.y + 30 * k, w, h});
    present(all[i].get());
  }
}

void switchFrame(bool toLast) {
  size_t n = frames::count();
  int a = frames::indexOf(frames::active());
  // Nothing happens with fewer than two frames or when the active frame is not in the table.
  if (n < 2 || a < 0) return;
  size_t target;
  if (toLast)
    target = size_t(a) + 1 < n ? size_t(a) + 1 : size_t(a) - 1;
  else
    target = (size_t(a) + 1) % n;
  present(frames::at(target));
  frames::setActive(frames::at(target));
}

void recentCommand(LxFrame& frame, const RecentCommand& rc) {
  std::string path = recentPath(rc.entry);
  // An entry beyond the cached history list gives an empty path and nothing happens.
  if (path.empty()) return;
  if (rc.action == RECENT_REMOVE) {
    if (shellServices().historyRemove) shellServices().historyRemove(path);
    frames::rebuildMenus();
  } else if (rc.action == RECENT_EDIT || rc.action == RECENT_BROWSE) {
    // The action value itself is passed as the frame mode.
    frameOpenFile(&frame, path, unsigned(rc.action), 0, 0);
  } else {
    // Other actions are text kinds offset by 3. The Open entry of an RTF file (action 4 in
    // recentItemsFor) opens kind 1.
    frameOpenFile(&frame, path, MODE_TEXT, rc.action - 3, 0);
  }
}

// The close sequence (command 1045; code 1 when it came from the close box).
void closeFrame(LxFrame& frame, int code) {
  // A close request is ignored while a table operation runs.
  if (tableOperationBusy()) return;
  bool viewMode = shellServices().viewMode && shellServices().viewMode();
  // Closing the last frame asks before quitting, except for a structure frame or in view mode.
  if (frames::count() == 1 && frame.mode != MODE_STRUCTURE && !viewMode &&
      ui::messageBox(kQuitText, kQuitCaption, xb::Buttons::OkCancel, xb::Icon::Question) != xb::ID_OK)
    return;
  // Without the confirmation hook, a structure frame closes without asking.
  if (frame.mode == MODE_STRUCTURE && viewOpeners().confirmStructureClose &&
      !viewOpeners().confirmStructureClose(frame))
    return;
  // This reference holds the frame alive through destroy() and removal from the frame table.
  auto keep = frame.ref().lock();
  frame.destroyView();
  // The release flag is true only for a non-structure frame closed by command (code 0), not by the
  // close box.
  if (frame.table) frame.table->release(frame.mode != MODE_STRUCTURE && code == 0);
  frame.table.reset();
  callScript("ALLOW_LASTNUMSAVE", {xb::Item::logical(false)});
  if (frame.mode == MODE_PRINT_OPTIONS) {
    std::string path = frame.file;
    // The owner gets the address of a local string, which lives only until closeFrame returns.
    ui::send(frame.owner, ui::kMsgAppChildClosed, MODE_PRINT_OPTIONS, reinterpret_cast<ui::LParam>(&path));
  }
  frames::remove(&frame);
  // The frame is removed before counting, so last means no frame remains. Its rectangle and the
  // history are saved before destroy(), and the quit is posted after it.
  bool last = frames::count() == 0;
  if (last) noteClosingFrameRect(frame.rect());  // the history records it
  if (last && shellServices().historyWrite) shellServices().historyWrite();
  frame.destroy();
  if (last) ui::postQuit(0);
}

ui::Result frameLevelCommand(LxFrame& frame, int id, int code) {
  // A registered handler takes precedence over every range and case below.
  if (const CommandHandler* h = commandHandler(id)) return (*h)(frame, id, code);
  if (auto rc = decodeRecent(id)) {
    recentCommand(frame, *rc);
    return 0;
  }
  if (id >= kWindowFirst && id < kWindowFirst + int(frames::windowListLength())) {
    // The identifier's offset from kWindowFirst is the frame's index in the frame table.
    LxFrame* target = frames::at(size_t(id - kWindowFirst));
    present(target);
    if (target) frames::setActive(target);
    return 0;
  }
  if (id > kPluginBase && id <= kAlwaysEnabledAbove) {
    // Plug-in numbers start at 1, matching the menu entries built as kPluginBase + n.
    callOrNotAvailable("LXPLUGINRUN", {xb::Item::integer(id - kPluginBase)});
    return 0;
  }
  if (id >= ID_COMPAR_FIRST && id <= ID_COMPAR_LAST) {
    callOrNotAvailable("COMPAR", {xb::Item::integer(id)});
    return 0;
  }
  switch (id) {
    case ID_USE_BROWSE: useDatabase(frame, MODE_BROWSE); break;
    case ID_USE_EDIT: useDatabase(frame, MODE_RECORD); break;
    case ID_EDIT_TEXT_FILE: editTextFile(frame); break;
    case ID_SAVE_AS:
      if (frame.isDatabase()) saveDatabaseAs(frame);
      break;
    case ID_EXIT: closeFrame(frame, code); break;
    case ID_CLEAR_HISTORY:
      if (shellServices().historyClearFiles) shellServices().historyClearFiles();
      frames::rebuildMenus();
      break;
    case ID_REGISTRY_ADD:
    case ID_REGISTRY_REMOVE:
    case ID_REGISTRY_BACKUP: registryCommand(frame, id); break;
    case ID_REGISTRY_BROWSE: browseRegistry(frame); break;
    case ID_TOGGLE_TEXT_MODE: frameSetTextMode(frame, !frame.textMode); break;
    case ID_HIDE_TOOLBAR:
      setCfgSlot(SLOT_TOOLBAR, xb::Item::logical(toolbarHiddenByConfig()));
      // rebuildMenus rebuilds a frame's rebar when the setting differs from the one it was built
      // with.
      frames::rebuildMenus();
      break;
    // The level is incremented before sending, so the view receives the new value.
    case ID_ZOOM_IN: ui::send(frame.view, ui::kMsgAppZoom, ++g_zoom, 0); break;
    case ID_ZOOM_OUT:
      // From 3 the level goes to 2; at 2 the command does nothing.
      if (g_zoom > 2) ui::send(frame.view, ui::kMsgAppZoom, --g_zoom, 0);
      break;
    case ID_HIDE_NUMERIC: frameSetNumericHidden(frame, false, true); break;
    case ID_PRINT_RECORD:
      if (frame.mode == MODE_PRINT_OPTIONS)
        closeFrame(frame, 0);
      else
        notAvailable();
      break;
    case ID_PLUGIN_LOAD: loadPlugin(); break;
    case ID_PROCEDURES:
      // The frame is refreshed only when PROCEDURES existed and returned a result.
      if (callOrNotAvailable("PROCEDURES")) ui::send(&frame, ui::kMsgAppRefresh, 0, 0);
      break;
    case ID_HELP_INDEX: showHelpIndex(); break;
    case ID_TILE: tileFrames(); break;
    case ID_CASCADE: cascadeFrames(); break;
    case ID_SWITCH_LAST: switchFrame(true); break;
    case ID_SWITCH_NEXT: switchFrame(false); break;
    case ID_DUPLICATE:
      if (frame.isDatabase()) frameDuplicate(frame, true, frame.mode);
      break;
    default:
      // Commands of subsystems whose handlers are not installed yet.
      if (!isViewCommand(id) && id != ID_CLEAR_HISTORY) notAvailable();
      break;
  }
  // Every path through this function returns 0.
  return 0;
}
}  // namespace

int zoomLevel() { return g_zoom; }

void setFocusedEditorCommand(std::function<bool(LxFrame& frame, int id)> f) { g_focusedEditorCommand = std::move(f); }

// Identifiers above kAlwaysEnabledAbove are always offered; all others up to it, plug-in entries
// included, must be in the frame's enabledCommands list.
bool frameCommandEnabled(const LxFrame& frame, int id) {
  if (decodeRecent(id)) return true;
  if (id >= kWindowFirst && id < kWindowFirst + int(frames::windowListLength())) return true;
  if (id > kAlwaysEnabledAbove) return true;
  const auto& list = frame.enabledCommands;
  return std::find(list.begin(), list.end(), id) != list.end();
}

ui::Result frameCommand(LxFrame& frame, int id, int code, ui::LParam control) {
  auto keep = frame.ref().lock();  // the frame may close while its command runs
  // frameCheckUsed may remove and destroy the frame.
  if (frame.destroyed() || !frameCheckUsed(frame)) return 0;
  // Dispatching pending events can close the frame, so destroyed() is checked again right after.
  if (tableOperationBusy()) ui::dispatchPending();
  if (frame.destroyed()) return 0;
  // Saving the last number is allowed while a command runs; closeFrame turns it off again.
  callScript("ALLOW_LASTNUMSAVE", {xb::Item::logical(true)});
  // Find dialog commands skip the enabled-command check.
  if (code == kFindDialogCode && control != 0 &&
      reinterpret_cast<ui::Window*>(control) == frame.findDialog.lock().get()) {
    if (viewOpeners().findDialogCommand) viewOpeners().findDialogCommand(frame, id);
    return 0;
  }
  if (!frameCommandEnabled(frame, id)) return 0;
  if (g_focusedEditorCommand && g_focusedEditorCommand(frame, id)) return 0;
  if (frame.destroyed()) return 0;
  if (auto v = frame.view.lock()) {
    ui::Result r = ui::send(v, ui::kMsgCommand, ui::commandParam(unsigned(id), unsigned(code)), control);
    // A nonzero answer other than kNotHandled means the view consumed the command. An answer of 0
    // or kNotHandled still lets the frame level run.
    if (r != 0 && r != ui::kNotHandled) return 0;
  }
  if (frame.destroyed()) return 0;
  ui::Result r = frameLevelCommand(frame, id, code);
  // kNotHandled becomes 0, so callers never see it.
  return r == ui::kNotHandled ? 0 : r;
}

ui::Result childClosed(LxFrame& frame, int kind, const std::string& path) {
  if (kind == MODE_PRINT_OPTIONS || kind == MODE_STRUCTURE) {
    if (viewOpeners().childFrameClosed) viewOpeners().childFrameClosed(frame, kind, path);
    return 0;
  }
  // Other kinds are posted, not sent, and neither the kind nor the path reaches the view.
  ui::post(frame.view, ui::kMsgAppChildClosed, 0, 0);
  return 0;
}

void frameActivated(LxFrame& frame) {
  LxFrame* previous = frames::active();
  // Leaving a record frame makes it validate its edits first.
  if (previous && previous != &frame && previous->mode == MODE_RECORD) {
    ui::Result r = ui::send(previous->view, ui::kMsgCommand, ui::commandParam(ID_VALIDATE, 0), 0);
    // If validation fails, the previous frame is brought forward again and this frame becomes
    // neither current nor active.
    if (r != 0 && r != ui::kNotHandled) {
      // Pending edits there are not valid: that frame stays active.
      present(previous);
      return;
    }
  }
  if (!frame.empty()) {
    // SETPREVREC runs only when the script's current table is this frame's file.
    if (auto cur = callScript("LXDBFNAMEEXT"); cur && cur->isString() && cur->asString() == frame.file)
      callScript("SETPREVREC");
    // A false answer means the frame was destroyed, so nothing more may touch it.
    if (!frameCheckUsed(frame)) return;
  }
  frames::setCurrent(&frame);
  frames::setActive(&frame);
}

void frameDeactivated(LxFrame& frame) {
  // Validation runs only for a record frame with a table, and its answer is ignored here.
  if (frame.mode == MODE_RECORD && frame.table)
    ui::send(frame.view, ui::kMsgCommand, ui::commandParam(ID_VALIDATE, 0), 0);
}

}  // namespace lexmere::gui
