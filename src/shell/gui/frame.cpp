/*
 * Builds and runs the program's top-level windows, which hold a menu bar, a toolbar rebar, one
 * view and a four-part status bar, and opens files into them. The frame's widgets are built in the
 * constructor. GTK signals come into static handlers that turn keys, closes, drops and resizes
 * into frame messages and commands, and handleMessage routes those to frameCommand or to the view.
 * Opening goes from frameOpenFile through frameNew and lxLoad, which pick a database or text view
 * through the installed openers. The frame's enabled-command list, numeric flag and text mode are
 * kept in step with its menu and toolbar by the state functions at the end.
 */
#include "shell/gui/frame.h"
#include "shell/gui/form_window.h"

#include <glib/gstdio.h>
#include <strings.h>

#include <algorithm>
#include <cstring>

#include "shell/gui/frame_commands.h"
#include "shell/gui/frame_table.h"
#include "shell/gui/hotkeys.h"
#include "shell/gui/menu_table.h"
#include "shell/gui/script_calls.h"
#include "shell/gui/shell_services.h"
#include "shell/keyboard_layouts.h"
#include "text/text_document.h"
#include "ui/colors.h"
#include "ui/event_loop.h"
#include "ui/keys.h"
#include "ui/message_box.h"

namespace lexmere::gui {

namespace {
using ui::kMsgKeyDown;  // offered to the view first
// Size used when a frame is made without a rectangle; it also seeds rect_ until the first
// configure event.
constexpr int kDefaultWidth = 800, kDefaultHeight = 600;

// The commands every frame offers from the start.
const int kInitialCommands[] = {1026, 1027, 1028, 2252, 1037, 1045, 2254, 2255, 2256, 2257, 2259, 2332,
                                2335, 2336, 2341, 2342, 2344, 2349, 2350, 2351, 2352, 2353, 2354, 2355,
                                2356, 2357, 2360, 2361, 2362, 2363, 2364, 2365, 2366, 2367, 2368, 2369,
                                2370, 2371, 2372, 2373, 2414, 2415, 2416, 2417, 2418, 2419, 2420};

// Compares the tail ignoring case, so "A.DBF" matches ".dbf". The size test comes first so the
// pointer arithmetic never runs before the start of a shorter string.
bool endsWithNoCase(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && strncasecmp(s.data() + s.size() - tail.size(), tail.data(), tail.size()) == 0;
}
}  // namespace

// ---------------------------------------------------------------- the window

LxFrame::LxFrame(const std::optional<Rect>& rect) : ui::Window(kFrameClass) {
  GtkWidget* win = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  attach(win);
  gtk_window_set_title(GTK_WINDOW(win), kFrameTitle);
  gtk_window_set_default_size(GTK_WINDOW(win), rect ? rect->width : kDefaultWidth,
                              rect ? rect->height : kDefaultHeight);
  if (rect) gtk_window_move(GTK_WINDOW(win), rect->x, rect->y);
  // rect_ is set here because onConfigure compares the first configure event's width against it.
  rect_ = rect.value_or(Rect{0, 0, kDefaultWidth, kDefaultHeight});

  vbox_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_add(GTK_CONTAINER(win), vbox_);
  menu_ = std::make_unique<MenuBar>([this](int id) { postCommand(id); });
  gtk_box_pack_start(GTK_BOX(vbox_), menu_->widget(), FALSE, FALSE, 0);
  rebarSlot_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(vbox_), rebarSlot_, FALSE, FALSE, 0);
  viewArea_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(vbox_), viewArea_, TRUE, TRUE, 0);
  GtkWidget* status = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 2);
  // Part 0 is packed to expand and takes the leftover width; layoutStatus gives the other parts
  // fixed widths.
  for (int i = 0; i < kStatusParts; ++i) {
    GtkWidget* frame = gtk_frame_new(nullptr);
    gtk_frame_set_shadow_type(GTK_FRAME(frame), GTK_SHADOW_IN);
    status_[i] = gtk_label_new(i == 0 ? kFrameTitle : "");
    gtk_label_set_xalign(GTK_LABEL(status_[i]), 0);
    gtk_label_set_ellipsize(GTK_LABEL(status_[i]), PANGO_ELLIPSIZE_END);
    gtk_container_add(GTK_CONTAINER(frame), status_[i]);
    gtk_box_pack_start(GTK_BOX(status), frame, i == 0, TRUE, 0);
  }
  gtk_box_pack_end(GTK_BOX(vbox_), status, FALSE, FALSE, 0);
  layoutStatus(rect_.width);

  // The hidden state the rebar was built with is kept, so a later configuration change can be
  // detected and the rebar rebuilt.
  toolbarHiddenBuiltWith = toolbarHiddenByConfig();
  rebar_ = std::make_unique<Rebar>(toolbarHiddenBuiltWith, [this](int id) { postCommand(id); });
  gtk_box_pack_start(GTK_BOX(rebarSlot_), rebar_->widget(), FALSE, FALSE, 0);
  menu_->check(ID_HIDE_TOOLBAR, toolbarHiddenBuiltWith);

  numericHidden = cfgFlag(SLOT_NUMERIC_HIDDEN);
  menu_->check(ID_HIDE_NUMERIC, numericHidden);
  if (Toolbar* t = rebar_->mainToolbar()) t->checkNumeric(numericHidden);
  // Command ids are recorded in enabledCommands as well as enabled in the menu. Record, Field,
  // Search and Format stay disabled until a file is loaded, and lxLoad enables only Search and
  // Format.
  for (int id : kInitialCommands) frameEnableCommand(*this, id, true);
  for (int top : {MENU_RECORD, MENU_FIELD, MENU_SEARCH, MENU_FORMAT}) menu_->enableTop(top, false);

  static const GtkTargetEntry uriTarget = {const_cast<gchar*>("text/uri-list"), 0, 0};
  // Only URI lists are accepted as drops, copied; GTK_DEST_DEFAULT_ALL lets GTK handle
  // highlighting and finishing the drop.
  gtk_drag_dest_set(win, GTK_DEST_DEFAULT_ALL, &uriTarget, 1, GDK_ACTION_COPY);
  g_signal_connect(win, "drag-data-received", G_CALLBACK(onDragReceived), this);
  g_signal_connect(win, "key-press-event", G_CALLBACK(onKeyPress), this);
  g_signal_connect(win, "key-release-event", G_CALLBACK(onKeyRelease), this);
  g_signal_connect(win, "delete-event", G_CALLBACK(onDelete), this);
  g_signal_connect(win, "notify::is-active", G_CALLBACK(onActiveChanged), this);
  g_signal_connect(win, "configure-event", G_CALLBACK(onConfigure), this);
  gtk_widget_show_all(vbox_);
}

LxFrame::~LxFrame() = default;

std::string LxFrame::title() const {
  if (!widget()) return {};
  const char* t = gtk_window_get_title(GTK_WINDOW(widget()));
  return t ? t : "";
}

void LxFrame::setTitle(const std::string& t) {
  if (widget()) gtk_window_set_title(GTK_WINDOW(widget()), ui::displayText(t).c_str());
}

Rect LxFrame::rect() const { return rect_; }

// rect_ is updated even without a widget. Sizes are clamped to at least 1 because
// gtk_window_resize needs sizes above zero.
void LxFrame::moveTo(const Rect& r) {
  rect_ = r;
  if (!widget()) return;
  gtk_window_move(GTK_WINDOW(widget()), r.x, r.y);
  gtk_window_resize(GTK_WINDOW(widget()), std::max(r.width, 1), std::max(r.height, 1));
}

// Any previous view is destroyed first, so viewArea_ holds at most the one view packed here; a
// null view just leaves the area empty.
void LxFrame::setView(const ui::WindowPtr& v) {
  destroyView();
  view = v;
  if (v && v->widget()) {
    gtk_box_pack_start(GTK_BOX(viewArea_), v->widget(), TRUE, TRUE, 0);
    gtk_widget_show_all(v->widget());
  }
}

void LxFrame::destroyView() {
  if (auto v = view.lock()) v->destroy();
  view.reset();
}

// Out-of-range parts and destroyed frames are ignored silently, so callers need no checks.
void LxFrame::setStatusPart(int part, const std::string& text) {
  if (part >= 0 && part < kStatusParts && status_[part] && !destroyed())
    gtk_label_set_text(GTK_LABEL(status_[part]), ui::displayText(text).c_str());
}

std::string LxFrame::statusPart(int part) const {
  if (part < 0 || part >= kStatusParts || !status_[part] || destroyed()) return {};
  return gtk_label_get_text(GTK_LABEL(status_[part]));
}

// Only parts 1 to 3 get size requests, each the gap between its right edge and the previous one.
// Part 3 is then refreshed with the current keyboard layout label.
void LxFrame::layoutStatus(int width) {
  // Parts end at w - 460, w - 210, w - 60 and the right edge.
  int edges[kStatusParts] = {width - kStatusEdges[0], width - kStatusEdges[1], width - kStatusEdges[2], width};
  for (int i = 1; i < kStatusParts; ++i) {
    GtkWidget* frame = gtk_widget_get_parent(status_[i]);
    gtk_widget_set_size_request(frame, edges[i] - edges[i - 1], -1);
  }
  setStatusPart(3, shell::kbd_current_label(false));
}

// Database toolbar buttons are added only for a loaded database frame outside print-options and
// structure modes.
void LxFrame::rebuildRebar(bool hidden) {
  bool database = isDatabase() && mode != MODE_PRINT_OPTIONS && mode != MODE_STRUCTURE;
  rebar_ = std::make_unique<Rebar>(hidden, [this](int id) { postCommand(id); });
  // Every child of the slot is destroyed, including the previous rebar's widget, before the new
  // one is packed. The new rebar then gets the frame's numeric and text-mode states again.
  gtk_container_foreach(GTK_CONTAINER(rebarSlot_), [](GtkWidget* w, gpointer) { gtk_widget_destroy(w); }, nullptr);
  gtk_box_pack_start(GTK_BOX(rebarSlot_), rebar_->widget(), FALSE, FALSE, 0);
  if (!empty() && database) rebar_->addToolbar(databaseToolButtons(), BAND_DATABASE);
  if (Toolbar* t = rebar_->mainToolbar()) {
    t->checkNumeric(numericHidden);
    t->setTextModeImage(textMode);
  }
  toolbarHiddenBuiltWith = hidden;
}

// Commands are posted, not sent, so a menu or toolbar callback returns before the command runs.
void LxFrame::postCommand(int id, int code) { ui::post(ref(), ui::kMsgCommand, ui::commandParam(id, code), 0); }

// The table is released before the view is destroyed. Clearing enabledCommands and removing the
// frame from the frames list ends the frame's presence in menus and lookups.
void LxFrame::onDestroy() {
  // Final destruction: the view, the table object and the texts go.
  if (table) table->release(false);
  table.reset();
  destroyView();
  file.clear();
  directory.clear();
  information.clear();
  enabledCommands.clear();
  frames::remove(this);
}

// ---------------------------------------------------------------- messages

ui::Result LxFrame::handleMessage(unsigned msg, ui::WParam w, ui::LParam l) {
  switch (msg) {
    // Both the id and the notification code are unpacked from w; l is passed through unchanged.
    case ui::kMsgCommand: {
      ui::Result r = frameCommand(*this, ui::commandId(w), ui::commandCode(w), l);
      return r;
    }
    case ui::kMsgClose: return frameCommand(*this, ID_EXIT, 1, 0);
    case ui::kMsgTimer: return 0;
    case ui::kMsgChar:
    // Characters and app messages are sent to the view synchronously, so its result becomes the
    // frame's result.
    case ui::kMsgApp: return ui::send(view, msg, w, l);
    // l is either zero or the address of a std::string; zero gives childClosed an empty text.
    case ui::kMsgAppChildClosed: return childClosed(*this, int(w), l ? *reinterpret_cast<const std::string*>(l) : "");
    case ui::kMsgAppPosted2:
    case ui::kMsgAppPosted7:
    // These are posted to the view rather than sent, so the frame's handler returns before the
    // view handles them.
    case ui::kMsgMouseWheel: ui::post(view, msg, w, l); return 0;
    case ui::kMsgAppRefresh:
      // The table is refreshed before the view, so the view redraws from current table state.
      if (table) table->refresh();
      return ui::send(view, msg, w, l);
    default: return ui::kNotHandled;
  }
}

// Key resolution order is the view, then the database table (loaded non-text frames only), then
// the common table (any loaded frame), then the global table. The first non-zero command wins.
ui::Result LxFrame::keyDown(GdkEventKey* e) {
  int key = ui::virtualKeyOf(e);
  unsigned mask = ui::modifierMaskOf(e);
  if (key == 0) return ui::kNotHandled;
  // A view that handles the key itself (a text editor) keeps it.
  if (ui::Result r = ui::send(view, kMsgKeyDown, ui::WParam(key), ui::LParam(mask)); r != ui::kNotHandled) return r;
  int cmd = 0;
  if (!empty() && !isText()) cmd = hotkeyLookup(databaseKeyTable(), mask, key);
  if (!cmd && !empty()) cmd = hotkeyLookup(commonKeyTable(), mask, key);
  if (!cmd) cmd = hotkeyLookup(globalKeyTable(), mask, key);
  if (!cmd) return ui::kNotHandled;
  // Holding a strong reference keeps this object alive until the method returns even if the
  // command destroys the frame.
  auto self = ref().lock();  // the command may close this frame
  frameCommand(*this, cmd, 0, 0);
  return 1;
}

gboolean LxFrame::onKeyPress(GtkWidget*, GdkEventKey* e, gpointer self) {
  // TRUE stops GTK from handling the key further, which is what happens whenever the frame or its
  // view used it.
  return static_cast<LxFrame*>(self)->keyDown(e) != ui::kNotHandled;
}

gboolean LxFrame::onKeyRelease(GtkWidget*, GdkEventKey* e, gpointer) {
  // F10 stays with the program: it never opens the menu bar.
  return ui::virtualKeyOf(e) == ui::vkF(10);
}

// Returning TRUE cancels GTK's default destroy, so a close request always goes through the ID_EXIT
// command, which may refuse or ask first.
gboolean LxFrame::onDelete(GtkWidget*, GdkEvent*, gpointer self) {
  auto* f = static_cast<LxFrame*>(self);
  auto keep = f->ref().lock();
  f->handleMessage(ui::kMsgClose, 0, 0);
  return TRUE;  // the close sequence destroys the window itself
}

// Fired on every change of the is-active property, so activation and deactivation hooks run in
// pairs as focus moves.
void LxFrame::onActiveChanged(GObject*, GParamSpec*, gpointer self) {
  auto* f = static_cast<LxFrame*>(self);
  auto keep = f->ref().lock();
  if (gtk_window_is_active(GTK_WINDOW(f->widget())))
    frameActivated(*f);
  else
    frameDeactivated(*f);
}

gboolean LxFrame::onConfigure(GtkWidget*, GdkEventConfigure* e, gpointer self) {
  auto* f = static_cast<LxFrame*>(self);
  // Runs before rect_ is overwritten, because the width check compares against the previous size.
  if (e->width != f->rect_.width) f->layoutStatus(e->width);
  // The event gives the client area's place and size; the rectangle kept
  // is the one placement takes (moveTo): the window's position and size as
  // GTK reads them back for gtk_window_move and gtk_window_resize.
  // Otherwise the window manager's frame would be added each session.
  int x = 0, y = 0, width = 0, height = 0;
  gtk_window_get_position(GTK_WINDOW(f->widget()), &x, &y);
  gtk_window_get_size(GTK_WINDOW(f->widget()), &width, &height);
  f->rect_ = Rect{x, y, width, height};
  return FALSE;
}

void LxFrame::onDragReceived(GtkWidget*, GdkDragContext*, int, int, GtkSelectionData* d, guint, guint,
                             gpointer self) {
  auto* f = static_cast<LxFrame*>(self);
  auto keep = f->ref().lock();
  // Only URIs that GLib can turn into local file names are kept; others are dropped without a
  // message.
  gchar** uris = gtk_selection_data_get_uris(d);
  std::vector<std::string> paths;
  for (gchar** u = uris; u && *u; ++u) {
    if (gchar* p = g_filename_from_uri(*u, nullptr, nullptr)) {
      paths.push_back(p);
      g_free(p);
    }
  }
  g_strfreev(uris);
  // GTK finishes the drop itself (GTK_DEST_DEFAULT_ALL).
  openDroppedFiles(*f, paths);
}

// Each path opens on its own. For example, "notes.txt" opens as text with its kind decided later,
// and "DATA.DBF" opens in browse mode.
void openDroppedFiles(LxFrame& frame, const std::vector<std::string>& paths) {
  for (const std::string& p : paths) {
    if (endsWithNoCase(p, ".dbf"))
      frameOpenFile(&frame, p, MODE_BROWSE, 0, 0);
    else  // a text as its name and content say
      frameOpenFile(&frame, p, MODE_TEXT, text::kKindDecide, 0);
  }
}

// ---------------------------------------------------------------- opening

Rect desktopArea() {
  // The primary monitor is preferred, then the first monitor. With no display, a fixed 1024 by 768
  // area at the origin is returned.
  GdkDisplay* d = gdk_display_get_default();
  GdkMonitor* m = d ? gdk_display_get_primary_monitor(d) : nullptr;
  if (!m && d) m = gdk_display_get_monitor(d, 0);
  if (!m) return Rect{0, 0, 1024, 768};
  GdkRectangle r;
  gdk_monitor_get_workarea(m, &r);
  return Rect{r.x, r.y, r.width, r.height};
}

// Caps the width at W/2, makes the height at least H/2 and keeps the bottom below H-31. The window
// is then pushed against the right edge, or against the left edge when it already reaches W.
// Example: {100,100,800,600} with W=1920, H=1080 gives right 900, bottom 700, so the result is
// {1120,100,800,600}.
Rect tileAdjust(Rect r, int W, int H) {
  int left = r.x, top = r.y, right = r.right(), bottom = r.bottom();
  right = std::min(right, left + W / 2);
  bottom = std::max(top + H / 2, bottom);
  if (bottom >= H - 31) bottom = H - 32;
  if (right < W) {
    left += W - right;
    right = W;
  } else {
    right -= left;
    left = 0;
  }
  return Rect{left, top, right - left, bottom - top};
}

FramePtr frameNew(const std::optional<Rect>& rect, bool tile) {
  // Returns null once the frame limit is reached; callers must check for that.
  if (frames::count() >= frames::kMaxFrames) return nullptr;
  std::optional<Rect> r = rect;
  if (r && tile) {
    Rect desk = desktopArea();
    r = tileAdjust(*r, desk.width, desk.height);
  }
  auto f = ui::createWindow<LxFrame>(r);
  frames::add(f);
  frames::setCurrent(f.get());
  // Only the first frame becomes active automatically; later frames become active through focus
  // changes.
  if (!frames::active()) frames::setActive(f.get());
  gtk_widget_show(f->widget());
  frames::rebuildMenus();
  return f;
}

// The directory always keeps a trailing slash without doubling it: "/a/b.txt" gives "/a/", and
// "/x" gives "/".
void frameSetFileName(LxFrame& frame, const std::string& path) {
  frame.file = path;
  gchar* dir = g_path_get_dirname(path.c_str());
  frame.directory = std::string(dir) + (g_str_has_suffix(dir, "/") ? "" : "/");
  g_free(dir);
}

// Loading is refused with a logged critical message when the path is empty or the frame already
// holds a file; the frame is then left unchanged.
bool lxLoad(LxFrame& frame, const std::string& path, unsigned mode, int textKind, long record) {
  if (path.empty()) {
    g_critical("lx_load: assertion 'filename != NULL && filename[0] != '\\0'' failed");
    return false;
  }
  if (!frame.empty()) {
    g_critical("lx_load: assertion 'lx->mode == LX_MODE_NONE' failed");
    return false;
  }
  // The full path keeps its case: file names are case-sensitive here.
  gchar* full = g_canonicalize_filename(path.c_str(), nullptr);
  std::string file = full;
  g_free(full);
  // Every way of opening a text comes here: the kind asked for gives way to
  // the one the file's name calls for (its content is read by the editor).
  frame.textKind = mode & MODE_TEXT ? text::text_kind_for_name(file, textKind) : textKind;
  frame.mode = mode;
  frame.numericHidden = cfgFlag(SLOT_NUMERIC_HIDDEN);
  for (int id : {ID_SAVE_AS, ID_PRINT}) frameEnableCommand(frame, id, true);
  // Every id in the range is enabled, except that ID_PINYIN stays off while the frame is in text
  // mode.
  for (int id = 2284; id <= ID_FORMAT_LAST; ++id)
    if (id != ID_PINYIN || !frame.textMode) frameEnableCommand(frame, id, true);
  frame.menu().enableTop(MENU_SEARCH, true);
  frame.menu().enableTop(MENU_FORMAT, true);
  frame.setTitle("");
  frameSetFileName(frame, file);

  bool opened = false;
  // Table files go to the database opener. Anything else is added to history (unless it is an
  // information view) and opened through the text view factory.
  if (isTableFile(file)) {
    if (auto& open = viewOpeners().openDatabaseView) opened = open(frame, mode, record);
  } else {
    if (mode != MODE_INFORMATION && shellServices().historyAddPath) shellServices().historyAddPath(file);
    if (auto& create = viewOpeners().createTextView) {
      if (auto v = create(frame)) {
        frame.setView(v);
        opened = true;
      }
    }
    // ID_FILE_INFO is enabled for every non-table file, even when no text view could be created.
    frameEnableCommand(frame, ID_FILE_INFO, true);
  }
  if (!opened) {
    // No view of this kind exists yet: the frame shows the file's name.
    gchar* base = g_path_get_basename(file.c_str());
    frame.setTitle(base);
    g_free(base);
  }
  // Menus are rebuilt whether or not the view opened, so frame lists and enabled states match the
  // new mode.
  frames::rebuildMenus();
  return opened;
}

LxFrame* frameOpenFile(LxFrame* frame, std::string path, unsigned mode, int textKind, long record,
                       const std::string& information) {
  // For non-text modes a base name without a dot gets ".dbf" appended; for example "sales" becomes
  // "sales.dbf". An open is refused while a table operation is busy or when the path isn't a table
  // file.
  if (!(mode & MODE_TEXT)) {
    gchar* base = g_path_get_basename(path.c_str());
    bool hasExtension = std::strchr(base, '.') != nullptr;
    g_free(base);
    if (!hasExtension) path += ".dbf";
    if (tableOperationBusy() || !isTableFile(path)) {
      ui::lxErrorMessage(kCannotOpenFile, path.c_str());
      return nullptr;
    }
  }
  // With no frame given, the first frame is used, and a new one is made when there is none.
  if (!frame) frame = frames::at(0);
  FramePtr target = frame ? std::static_pointer_cast<LxFrame>(frame->shared_from_this()) : nullptr;
  if (!target) target = frameNew(std::nullopt, false);
  if (!target) return nullptr;
  // A frame already holding a file is never reused. A tiled frame offset by 30 pixels is made
  // instead, copying text mode and the numeric flag.
  if (!target->empty()) {
    Rect r = target->rect();
    r.x += 30;
    r.y += 30;
    FramePtr fresh = frameNew(r, true);
    if (!fresh) return nullptr;
    fresh->textMode = target->textMode;
    fresh->numericHidden = target->numericHidden;
    target = fresh;
  }
  bool opened;
  if (mode == MODE_INFORMATION) {
    target->information = information;
    opened = lxLoad(*target, path, mode, textKind, record);
    // The "info" property is set after loading even when the load fails.
    target->setProp("info", 1);
  } else {
    opened = lxLoad(*target, path, mode, textKind, record);
  }
  // A table the view could not open (its message shown) is a failed open.
  return opened ? target.get() : nullptr;
}

// The copy opens at the source's current record (0 without a table). lxLoad's result is ignored,
// so a frame is returned even if its view did not open.
LxFrame* frameDuplicate(LxFrame& frame, bool offset, unsigned mode) {
  Rect r = frame.rect();
  if (offset) {
    r.x += 30;
    r.y += 30;
  }
  FramePtr fresh = frameNew(r, offset);
  if (!fresh) return nullptr;
  fresh->numericHidden = frame.numericHidden;
  fresh->textMode = frame.textMode;
  long record = frame.table ? frame.table->recno() : 0;
  lxLoad(*fresh, frame.file, mode, frame.textKind, record);
  if (viewOpeners().databaseDuplicated && frame.isDatabase()) viewOpeners().databaseDuplicated(frame, *fresh);
  return fresh.get();
}

// ---------------------------------------------------------------- state

void frameEnableCommand(LxFrame& frame, int id, bool on) {
  // The list holds each id at most once; the menu is updated on every call even when the list does
  // not change.
  auto& list = frame.enabledCommands;
  auto it = std::find(list.begin(), list.end(), id);
  if (on && it == list.end()) list.push_back(id);
  if (!on && it != list.end()) list.erase(it);
  frame.menu().enable(id, on);
}

void frameSetNumericHidden(LxFrame& frame, bool on, bool toggle) {
  bool state = toggle ? !frame.numericHidden : on;
  // When a table exists its answer replaces the locally computed state, and menu and toolbar show
  // that answer.
  if (frame.table) state = frame.table->setNumericHidden(on, toggle);
  frame.numericHidden = state;
  frame.menu().check(ID_HIDE_NUMERIC, state);
  if (Rebar* r = frame.rebar())
    if (Toolbar* t = r->mainToolbar()) t->checkNumeric(state);
}

void frameSetTextMode(LxFrame& frame, bool on) {
  frame.textMode = on;
  // The forms' text-mode flag is shared, so switching any frame changes how every later form is
  // displayed.
  setFormsTextMode(on);
  if (Rebar* r = frame.rebar())
    if (Toolbar* t = r->mainToolbar()) t->setTextModeImage(on);
  // Pinyin and hyperlink commands are switched only for a loaded frame; empty frames keep their
  // command list unchanged.
  if (!frame.empty()) {
    frameEnableCommand(frame, ID_PINYIN, !on);
    frameEnableCommand(frame, ID_HYPERLINK, !on);
  }
  ui::send(frame.view, ui::kMsgAppRefresh, 0, 0);
}

// Returns true for non-database frames, frames without a table and tables in use. Otherwise the
// frame is removed and destroyed and false is returned, with a reference held until destroy
// finishes.
bool frameCheckUsed(LxFrame& frame) {
  if (!frame.isDatabase() || !frame.table || frame.table->used()) return true;
  auto keep = frame.ref().lock();
  frames::remove(&frame);
  frame.destroy();
  return false;
}

void frameShowPosition(LxFrame& frame, const std::string& text, long record) {
  if (!text.empty()) {
    frame.setStatusPart(1, text);
    return;
  }
  // Example: record 5 of 120, not deleted, shows "Record       5/120 ", the number padded to seven
  // places.
  if (frame.isDatabase() && frame.table) {
    long rec = record ? record : frame.table->recno();
    char buf[96];
    std::snprintf(buf, sizeof buf, "Record %7lu/%lu %s", (unsigned long)rec, (unsigned long)frame.table->lastrec(),
                  frame.table->deleted() ? "[Deleted]" : "");
    frame.setStatusPart(1, buf);
  }
}

// Writes to the current frame; statusShow below writes to the active frame instead.
void frameStatusText0(const std::string& text) {
  if (LxFrame* f = frames::current()) f->setStatusPart(0, text);
}

void statusShow(const std::string& text) {
  if (LxFrame* f = frames::active()) {
    f->setStatusPart(0, text);
    // Unlike frameStatusText0, pending events are dispatched here after the label is set.
    ui::dispatchPending();
  }
}

}  // namespace lexmere::gui
