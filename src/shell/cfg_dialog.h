// The configuration dialog framework, without windows: pages of controls
// bound by key paths to a working copy of the edited data, the
// configuration array CFG (target "cfg") or a .inf working array (any
// other target: an expression naming {lines, path, ...}). The window layer
// shows the pages and keeps each control's shown value up to date; nothing
// reaches CFG or the .inf file before apply().
//
// Key paths:
//   "_NAME"       the whole slot (the configuration file name, slot 34)
//   "_CONTENT"    the whole data as text: the configuration file's lines
//                 (cfg_content_text) or the .inf lines joined by LF (its
//                 box shows a field alias as its UTF-8; a line left as it
//                 was keeps its bytes)
//   "key"         configuration: the value of the content pair whose key
//                 matches without case; .inf: INF_GET(lines, key)
//   "key[i][j]"   an element inside that value; in a .inf the list kept
//                 under "key[]" is indexed
// Writing follows the old value's type (a text for a number through VAL).
// A configuration key the content lacks has the value in effect, its
// default: its control shows that, and it is appended as {KEY, value} only
// when a different value is written, so that Apply without a change changes
// nothing and Save writes only the keys the file had and those the user
// changed.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/core/item.h"

namespace lexmere::shell {

enum class CfgClass { Button, Edit, Static, FontBox, RichBox, WinFonts, Lookups, Aliases };
constexpr int kCfgStyleCheck = 3;
constexpr int kCfgStyleColor = 11;
constexpr int kCfgPageListId = 3999;
constexpr int kCfgApplyId = 6;
constexpr int kCfgCloseId = 2;
constexpr int kCfgFirstPageId = 4000;
constexpr int kCfgFirstControlId = 4100;

class CfgDialog;
using CfgCallback = std::function<void(CfgDialog&, struct CfgControl&)>;

// One entry of a page: a control, or (rowBreak) the end of a row.
struct CfgControl {
  bool rowBreak = false;
  std::string key;  // "" for labels and plain buttons
  int slot = 0;
  CfgClass cls = CfgClass::Static;
  std::string text;  // without the heading's "@"
  bool heading = false;
  int style = 0;  // kCfgStyleCheck, kCfgStyleColor or 0
  CfgCallback callback;
  std::string callbackName;  // named in error messages
  std::string filter;        // "..." buttons: the file dialog's filter
  xb::Item shown;            // what the control shows: text, logical or number
  // An edit whose value is marked-up text (a field alias): it shows and
  // takes the text's UTF-8.
  bool markedUp = false;
  int id = 0;                // kCfgFirstControlId + n
  // List controls: the rows made from the list value, rebuilt on refresh.
  std::vector<CfgControl> children;
};

struct CfgPage {
  std::string title;
  std::vector<CfgControl> controls;
};

class CfgDialog {
 public:
  // title: the window's; target: "cfg" or the .inf working array's name.
  CfgDialog(std::string title, std::string target);

  const std::string& title() const { return title_; }
  bool isConfiguration() const { return isCfg_; }
  bool hasCopy() const { return !copy_.isNil(); }
  // A .inf target's file (item 2 of the working array); "" otherwise.
  std::string infPath() const;
  std::vector<CfgPage>& pages() { return pages_; }
  size_t currentPage() const { return current_; }

  // Page builders (each appends to the page).
  static void addLabel(CfgPage& p, const std::string& text);
  static void addHeading(CfgPage& p, const std::string& text);
  static void addRowBreak(CfgPage& p);
  static void addEdit(CfgPage& p, const std::string& key, int slot);
  static void addCheck(CfgPage& p, const std::string& text, const std::string& key, int slot);
  static void addColor(CfgPage& p, const std::string& key, int slot);
  static void addButton(CfgPage& p, const std::string& text, const std::string& name, CfgCallback cb);
  static void addFile(CfgPage& p, const std::string& text, const std::string& key, int slot,
                      const std::string& filter);
  static void addFont(CfgPage& p, const std::string& text, const std::string& key, int slot);
  static void addRichBox(CfgPage& p, const std::string& key, int slot);
  static void addList(CfgPage& p, CfgClass cls, const std::string& key, int slot);
  // Adds the page and numbers its controls; then shows every value.
  void addPage(CfgPage page);

  // The value of a key path in the working copy (NIL when there is none).
  xb::Item value(const std::string& key) const;
  // Stores a value at a key path of the working copy.
  void store(const std::string& key, const xb::Item& v);
  // "_CONTENT" of the configuration: the content as file text.
  std::string contentText() const;

  // control <- copy, and copy <- control (list controls: their rows).
  void refresh(CfgControl& c);
  void flush(CfgControl& c);
  void refreshAll();
  void flushPage(size_t page);

  // The user's actions.
  void apply();
  void selectPage(size_t page);
  bool load();
  bool save();

  // The window layer's part: called after values changed (rebuilt: list
  // rows were made anew), after apply (to notify the data window), and to
  // choose a font face (nothing when cancelled or without windows).
  std::function<void(bool rebuilt)> onRefreshed;
  std::function<void()> onApplied;
  std::function<void()> onCloseRequest;
  std::function<std::optional<std::string>(const std::string& current)> chooseFont;
  // A .inf dialog's buttons that leave the framework.
  std::function<void()> editInfAsText;
  std::function<void()> editDescription;

  // A click on a button (its callback).
  void click(int id);
  // The control of an id (children included), or nullptr.
  CfgControl* controlById(int id);
  // A control by its key path (first match), or nullptr.
  CfgControl* controlByKey(const std::string& key);

 private:
  // Whether every edit among the controls (list rows too) that is bound to
  // a number holds one; the first that does not is named in a box.
  bool numbersHoldNumbers(const std::vector<CfgControl>& controls) const;
  void numberControls();
  xb::Item listValue(const std::string& name) const;
  void storeList(const std::string& name, const xb::Item& list);
  void rebuildList(CfgControl& c);
  CfgControl* listControl(const std::string& key);
  void addListEntry(const std::string& listKey, xb::Item entry);
  void removeListEntry(const std::string& entryKey);
  void chooseFile(CfgControl& button, CfgControl* edit);
  xb::Item* pairOf(const std::string& name) const;
  // The default of a configuration key (NIL for a key without one).
  xb::Item defaultOf(const std::string& name) const;
  xb::Item& infLines() const;

  std::string title_, target_;
  bool isCfg_;
  xb::Item copy_;
  xb::Item defaults_;  // the default configuration content
  std::vector<CfgPage> pages_;
  size_t current_ = 0;
  // The rows of list controls are numbered apart from the pages' controls
  // and never again: a rebuilt row gets a new id.
  int nextChildId_ = 10000;
};

// The configuration dialog's model: the built-in page and the pages
// "General", "Fonts", "Keyboard" and "Lookup databases".
std::unique_ptr<CfgDialog> configuration_dialog_model();

// Pixel sizes of the layout, given how wide a text is and how tall a line.
struct CfgSize {
  int width;   // -1: to the right edge of the page
  int height;
};
using CfgTextWidth = std::function<int(const std::string& text)>;
// shortValue: the control is bound to a number or a logical.
CfgSize cfg_control_preferred_size(const CfgControl& c, bool shortValue, const CfgTextWidth& width, int lineHeight);

}  // namespace lexmere::shell
