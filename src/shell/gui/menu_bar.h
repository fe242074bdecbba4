// A frame's menu bar, built from the menu table. Items carry their command
// identifier; choosing one hands the identifier to the frame once the menu
// has closed.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace lexmere::gui {

// "&File" as the GTK mnemonic label "_File" ("&&" is a literal "&", "_"
// doubles), and back.
std::string mnemonicOf(std::string_view text);
std::string accessTextOf(std::string_view mnemonic);

class MenuBar {
 public:
  using Issue = std::function<void(int command)>;
  explicit MenuBar(Issue issue);
  GtkWidget* widget() const { return bar_; }

  // The popup of top-level position `pos` (its GtkMenu), and its item.
  GtkMenuShell* popup(int pos) const;
  GtkWidget* topItem(int pos) const;
  // The Plugins submenu of the Assist menu.
  GtkMenuShell* pluginsMenu() const;

  // Every item that issues the command (an identifier may appear twice).
  std::vector<GtkWidget*> itemsFor(int id) const;
  void enable(int id, bool on);
  bool enabled(int id) const;
  void check(int id, bool on);
  bool checked(int id) const;
  void enableTop(int pos, bool on);

  // The item's text as the menu resource writes it ("E&xit\tEsc, Alt-F4").
  static std::string itemText(GtkWidget* item);
  // Changes the text of an item made without a key hint.
  static void setItemText(GtkWidget* item, std::string_view text);
  static int itemId(GtkWidget* item);

  // A copy of the top-level popup at `pos` appended to `menu` as a
  // submenu, items enabled and checked as they are here; its items issue
  // through `issue` (the context menus of the views).
  void appendPopupCopy(GtkMenuShell* menu, int pos, Issue issue) const;
  // Appends one item issuing `id` through `issue`, enabled as the menu
  // bar's own items of that command are.
  void appendCommandCopy(GtkMenuShell* menu, int id, std::string_view text, Issue issue) const;

  // Appends an item (check item when `checkable`) or a submenu to a popup.
  GtkWidget* append(GtkMenuShell* menu, int id, std::string_view text, bool checkable = false);
  GtkMenuShell* appendSubmenu(GtkMenuShell* menu, std::string_view text);
  // Removes the item and forgets its identifier.
  void remove(GtkWidget* item);

 private:
  GtkWidget* makeItem(int id, std::string_view text, bool checkable);
  void forget(GtkWidget* item);

  GtkWidget* bar_;
  Issue issue_;
  std::vector<GtkWidget*> tops_;
  GtkMenuShell* plugins_ = nullptr;
  std::multimap<int, GtkWidget*> byId_;
};

}  // namespace lexmere::gui
