// Frame windows: every open document lives in its own top-level frame of
// class "Lexmere", titled "Lexmere for Windows", with a menu bar, a rebar of
// tool bars, at most one view and a status bar of four parts (messages,
// position, character information, keyboard indicator).
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/gui/command_ids.h"
#include "shell/gui/frame_menus.h"
#include "shell/gui/menu_bar.h"
#include "shell/gui/toolbar.h"
#include "shell/gui/view_links.h"
#include "ui/window.h"

namespace lexmere::gui {

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
  int right() const { return x + width; }
  int bottom() const { return y + height; }
  bool operator==(const Rect&) const = default;
};

constexpr const char* kFrameClass = "Lexmere";
constexpr const char* kFrameTitle = "Lexmere for Windows";
constexpr int kStatusParts = 4;
// Right edges of the status parts, measured from the client width.
constexpr int kStatusEdges[kStatusParts - 1] = {460, 210, 60};

class LxFrame : public ui::Window {
 public:
  // Use frameNew(): it registers the frame in the frame table.
  explicit LxFrame(const std::optional<Rect>& rect);
  ~LxFrame() override;

  ui::Result handleMessage(unsigned msg, ui::WParam w, ui::LParam l) override;

  // ---- the frame's state ----
  MenuBar& menu() { return *menu_; }
  Rebar* rebar() { return rebar_.get(); }
  ui::WindowRef view;          // the child view; empty while the frame is empty
  ui::WindowRef owner;         // the frame to tell when this one closes
  ui::WindowRef findDialog;    // the frame's modeless Find dialog
  unsigned mode = MODE_EMPTY;  // bit 1 record view, 2 grid, 4 text view
  std::string file;            // full path, lower-cased
  std::string directory;       // with the final "/"
  std::string information;     // text of an information frame (mode 36)
  bool textMode = false;       // text instead of graphic display (2254)
  int textKind = 0;            // text frames: 1 RTF ... 8 open document
  bool numericHidden = false;
  std::vector<int> enabledCommands;
  std::shared_ptr<DatabaseAccess> table;  // database frames
  bool toolbarHiddenBuiltWith = false;
  BuiltMenus builtMenus;

  bool empty() const { return mode == MODE_EMPTY; }
  bool isDatabase() const { return (mode & (MODE_RECORD | MODE_BROWSE)) != 0 && !(mode & MODE_TEXT); }
  bool isText() const { return (mode & MODE_TEXT) != 0; }
  std::string title() const;
  void setTitle(const std::string& t);
  Rect rect() const;
  void moveTo(const Rect& r);

  // Installs the view (its widget fills the area below the rebar).
  void setView(const ui::WindowPtr& v);
  void destroyView();
  GtkWidget* viewArea() const { return viewArea_; }

  void setStatusPart(int part, const std::string& text);
  std::string statusPart(int part) const;
  // Sizes the status parts for a client width.
  void layoutStatus(int width);

  // Rebuilds the rebar when the tool bar setting changed.
  void rebuildRebar(bool hidden);

  // Issues a command as a menu choice or button would (after the current
  // handler returns).
  void postCommand(int id, int code = 0);

 protected:
  void onDestroy() override;

 private:
  static gboolean onKeyPress(GtkWidget*, GdkEventKey* e, gpointer self);
  static gboolean onKeyRelease(GtkWidget*, GdkEventKey* e, gpointer self);
  static gboolean onDelete(GtkWidget*, GdkEvent*, gpointer self);
  static void onActiveChanged(GObject*, GParamSpec*, gpointer self);
  static gboolean onConfigure(GtkWidget*, GdkEventConfigure* e, gpointer self);
  static void onDragReceived(GtkWidget*, GdkDragContext* ctx, int, int, GtkSelectionData* d, guint, guint t,
                             gpointer self);
  ui::Result keyDown(GdkEventKey* e);

  std::unique_ptr<MenuBar> menu_;
  std::unique_ptr<Rebar> rebar_;
  GtkWidget* vbox_ = nullptr;
  GtkWidget* rebarSlot_ = nullptr;
  GtkWidget* viewArea_ = nullptr;
  std::array<GtkWidget*, kStatusParts> status_{};
  Rect rect_;
};

using FramePtr = std::shared_ptr<LxFrame>;

// ---- opening and loading ----
// A new empty frame at the rectangle (the default place when none); with
// `tile` the rectangle is first moved to the right half of the desktop.
// Nothing when 128 frames exist.
FramePtr frameNew(const std::optional<Rect>& rect, bool tile);
// The tile adjustment for a desktop of width W and height H.
Rect tileAdjust(Rect r, int desktopWidth, int desktopHeight);
// Loads a file into an empty frame; false when no view could show it (the
// frame then shows the file's name).
bool lxLoad(LxFrame& frame, const std::string& path, unsigned mode, int textKind, long record);
// Opens a file: into `frame` (the first frame when null) when it is empty,
// else into a new frame 30 pixels right of and below it. Nothing on failure
// (reported to the user).
LxFrame* frameOpenFile(LxFrame* frame, std::string path, unsigned mode, int textKind, long record,
                       const std::string& information = {});
// Dropped files: tables open for browsing, other files as text (".rtf" as
// RTF, ".doc" as a word-processor document, others raw).
void openDroppedFiles(LxFrame& frame, const std::vector<std::string>& paths);
// The frame's file again in a new frame (command 2421).
LxFrame* frameDuplicate(LxFrame& frame, bool offset, unsigned mode);

// ---- state changes ----
void frameEnableCommand(LxFrame& frame, int id, bool on);
void frameSetNumericHidden(LxFrame& frame, bool on, bool toggle);
void frameSetTextMode(LxFrame& frame, bool on);
void frameSetFileName(LxFrame& frame, const std::string& path);
// False when the frame's table was closed: the frame is then removed and
// destroyed.
bool frameCheckUsed(LxFrame& frame);
void frameShowPosition(LxFrame& frame, const std::string& text, long record);
void frameStatusText0(const std::string& text);
void statusShow(const std::string& text);

// The desktop's work area.
Rect desktopArea();

// "Cannot open file %s" and the like.
constexpr const char* kCannotOpenFile = "Cannot open file %s";

}  // namespace lexmere::gui
