// The frames' tables and rules that need no display: identifier ranges,
// hot keys, the menu table, recent-file submenus, placement.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "shell/gui/command_ids.h"
#include "shell/gui/frame.h"
#include "shell/gui/frame_menus.h"
#include "shell/gui/gui_startup.h"
#include "shell/gui/hotkeys.h"
#include "shell/gui/menu_bar.h"
#include "shell/gui/menu_table.h"
#include "shell/gui/toolbar.h"
#include "ui/keys.h"

using namespace lexmere::gui;
using ui::vkF;

TEST(RecentFileIds, EntryAndActionFromIdentifier) {
  struct Case {
    int id;
    int entry, action;
  } cases[] = {{1047, 0, 0}, {1047 + 12 + 2, 1, 2}, {1058, 0, 11}, {1059, 1, 0}, {2246, 99, 11}};
  for (const auto& c : cases) {
    auto rc = decodeRecent(c.id);
    ASSERT_TRUE(rc) << c.id;
    EXPECT_EQ(rc->entry, c.entry) << c.id;
    EXPECT_EQ(rc->action, c.action) << c.id;
    // Encoding is the exact inverse of decoding for every case.
    EXPECT_EQ(recentCommandId(c.entry, c.action), c.id);
  }
  // 1045 and 1046 lie just below the range and 2247 just above it.
  for (int outside : {1045, 1046, 2247, 2423}) EXPECT_FALSE(decodeRecent(outside)) << outside;
}

TEST(Hotkeys, LeftAndRightShiftAreToldApart) {
  // By the variable names the five flags are Shift, Ctrl, Alt, left Shift and right Shift; the
  // "Shift-Alt-F6" item text further down fits the same order.
  const unsigned leftShift = ui::modifierMask(true, false, false, true, false);
  const unsigned rightShift = ui::modifierMask(true, false, false, false, true);
  auto db = databaseKeyTable();
  // F11 and F12 have separate bindings for each Shift key.
  EXPECT_EQ(hotkeyLookup(db, rightShift, vkF(11)), 2293);
  EXPECT_EQ(hotkeyLookup(db, leftShift, vkF(11)), 2292);
  EXPECT_EQ(hotkeyLookup(db, rightShift, vkF(12)), 2295);
  EXPECT_EQ(hotkeyLookup(db, leftShift, vkF(12)), 2294);
  // The left-Shift entry does not match a press with the right Shift.
  EXPECT_FALSE(hotkeyModifiersMatch(ui::kModLeftShift, rightShift));
  // Without knowing which Shift, neither matches.
  EXPECT_EQ(hotkeyLookup(db, ui::kModShift, vkF(11)), 0);
}

TEST(Hotkeys, ShiftEntriesMatchEitherShiftKey) {
  const unsigned ctrlLeftShift = ui::modifierMask(true, true, false, true, false);
  const unsigned ctrlRightShift = ui::modifierMask(true, true, false, false, true);
  auto db = databaseKeyTable();
  // Ctrl+Shift+F finds 2281 with either Shift key, and plain Ctrl+F finds a different binding.
  EXPECT_EQ(hotkeyLookup(db, ctrlLeftShift, 'F'), 2281);
  EXPECT_EQ(hotkeyLookup(db, ctrlRightShift, 'F'), 2281);
  EXPECT_EQ(hotkeyLookup(db, ui::kModCtrl, 'F'), 2283);
  // 2289 is the "Maximum word number" item, whose menu text shows Ctrl-Shift-N.
  EXPECT_EQ(hotkeyLookup(db, ctrlLeftShift, 'N'), 2289);
  EXPECT_EQ(hotkeyLookup(db, ui::kModCtrl, 'N'), 2259);
  EXPECT_EQ(hotkeyLookup(db, ctrlLeftShift, ui::VK_OEM_4), 2317);
  EXPECT_EQ(hotkeyLookup(db, ui::kModCtrl, ui::VK_OEM_4), 2316);
  auto global = globalKeyTable();
  // Right Shift+Tab finds 2420, the item "Switch to the next window".
  EXPECT_EQ(hotkeyLookup(global, ui::modifierMask(true, false, false, false, true), ui::VK_TAB), 2420);
  EXPECT_EQ(hotkeyLookup(global, ui::kModNone, ui::VK_TAB), 2419);
  // Shift+Alt+F6 with the left Shift finds the same command as Shift+Tab.
  EXPECT_EQ(hotkeyLookup(global, ui::modifierMask(true, false, true, true, false), vkF(6)), 2420);
  EXPECT_EQ(hotkeyLookup(global, ui::kModAlt, vkF(6)), 2419);
  EXPECT_EQ(hotkeyLookup(global, ui::kModNone, vkF(10)), 2349);
  // A key that no table lists gives 0.
  EXPECT_EQ(hotkeyLookup(global, ui::kModNone, 'Q'), 0);
}

TEST(Hotkeys, TableSizesAndOrder) {
  // These counts pin the tables' sizes, so adding or removing a binding must also change them
  // here.
  EXPECT_EQ(databaseKeyTable().size(), 30u);
  EXPECT_EQ(commonKeyTable().size(), 4u);
  EXPECT_EQ(globalKeyTable().size(), 13u);
  // F1: the common table (view's context help) is looked up before the
  // global one (help index).
  EXPECT_EQ(hotkeyLookup(commonKeyTable(), ui::kModNone, vkF(1)), 2416);
  // The global table maps F1 without modifiers to a different command than the common table does.
  EXPECT_EQ(hotkeyLookup(globalKeyTable(), ui::kModNone, vkF(1)), 2415);
}

TEST(MenuTable, TopLevelMenusAndTheirAccessKeys) {
  std::string letters;
  int depth = 0;
  for (const MenuEntry& e : mainMenuTable()) {
    // Every popup raises depth and every End lowers it; the && short-circuit means depth only
    // moves on popups, and just a popup found at depth 0 records a top-level letter.
    if (e.kind == MenuKind::Popup && depth++ == 0) {
      const char* amp = std::strchr(e.text, '&');
      ASSERT_NE(amp, nullptr) << e.text;
      // The access key is the character after the first "&", upper-cased.
      letters += char(std::toupper(static_cast<unsigned char>(amp[1])));
    }
    if (e.kind == MenuKind::End) --depth;
  }
  // Ten top-level menus, in table order.
  EXPECT_EQ(letters, "FVRISOACWH");
  for (char c : letters) EXPECT_TRUE(isMenuAccessKey(c));
  // The access-key check ignores case.
  EXPECT_TRUE(isMenuAccessKey('f'));
  EXPECT_FALSE(isMenuAccessKey('X'));
}

TEST(MenuTable, IdentifiersAndPositions) {
  std::map<int, int> seen;
  std::map<int, std::string> text;
  int depth = 0, top = -1, position = 0, assistPosition = 0;
  int fileItems = 0;
  for (const MenuEntry& e : mainMenuTable()) {
    if (e.kind == MenuKind::End) {
      --depth;
      continue;
    }
    // Any entry at depth 0 is taken as a top-level popup: it starts a new menu, restarts the
    // position count and enters it without checking its kind.
    if (depth == 0) {
      ++top;
      position = 0;
      ++depth;
      continue;
    }
    // Only direct items of the File menu are counted; nested submenu items sit at depth 2 or more.
    if (depth == 1 && top == MENU_FILE) ++fileItems;
    // The last popup among the Assist menu's direct items wins, since the value is overwritten.
    if (depth == 1 && top == MENU_ASSIST && e.kind == MenuKind::Popup) assistPosition = position;
    if (depth == 1) ++position;
    if (e.kind == MenuKind::Popup) ++depth;
    if (e.id) {
      ++seen[e.id];
      text[e.id] = e.text;
    }
  }
  // The recent-file history goes in after the File menu's fixed items.
  EXPECT_EQ(fileItems, kFileHistoryPosition);
  EXPECT_EQ(assistPosition, kPluginsPosition);
  // ID_ABOUT is the only identifier allowed twice in the table.
  for (auto& [id, n] : seen) EXPECT_EQ(n, id == ID_ABOUT ? 2 : 1) << id;
  // Every command of the frames' ranges that has a menu item.
  for (int id : {1026, 1027, 1028, 1031, 1032, 1033, 1034, 1035, 1037, 1038, 1039, 1041, 1042, 1043, 1045})
    EXPECT_EQ(seen.count(id), 1u) << id;
  // Every identifier from 2249 through 2373 has exactly one menu item, except the eight listed.
  for (int id = 2249; id <= 2373; ++id) {
    bool absent = id == 2253 || id == 2260 || id == 2285 || id == 2286 || id == 2325 || id == 2340 ||
                  id == 2358 || id == 2359;
    EXPECT_EQ(seen.count(id), absent ? 0u : 1u) << id;
  }
  // Texts that are easy to get wrong.
  EXPECT_EQ(text[2290], "Fil&ter\t^\\,^|");
  // "&&" is a literal ampersand, while "&?" makes "?" the access key.
  EXPECT_EQ(text[2349], "&? &&...\tF10");
  EXPECT_EQ(text[1045], "E&xit\tEsc, Alt-F4");
  EXPECT_EQ(text[2263], "Pa&ste from clipboard\tF12, Alt-F12; Ctrl-V in BROWSE");
  EXPECT_EQ(text[2303], "Cut\t^&X, Shift-Del");
  EXPECT_EQ(text[2326], "&# Renumber footnotes");
  EXPECT_EQ(text[2289], "Maximum word number\t^-Shift-N");
  EXPECT_EQ(text[2420], "&Switch to the next window\tShift-Tab, Shift-Alt-F6");
  EXPECT_EQ(text[2366], "Reconstructions -> secondary etymological files");
}

TEST(MenuText, AccessKeysBecomeMnemonicsAndBack) {
  struct Case {
    const char* win;
    const char* gtk;
  } cases[] = {{"&File", "_File"}, {"&? &&...", "_? &..."}, {"a_b", "a__b"}, {"Paginate", "Paginate"}};
  for (const auto& c : cases) {
    EXPECT_EQ(mnemonicOf(c.win), c.gtk);
    // Each conversion reverses the other.
    EXPECT_EQ(accessTextOf(c.gtk), c.win);
  }
}

TEST(RecentMenu, SubmenusByFileKind) {
  auto actions = [](std::string_view path, bool table) {
    std::string out;
    for (const auto& it : recentItemsFor(path, table)) out += std::string(it.text) + "=" + std::to_string(it.action) + ";";
    return out;
  };
  // The extension match ignores case: ".RTF" and ".DOCX" behave like their lower-case forms.
  EXPECT_EQ(actions("/d/notes.RTF", false), "&Open=4;&Remove file from history=0;");
  EXPECT_EQ(actions("/d/a.doc", false), "&Import=10;&Remove file from history=0;");
  EXPECT_EQ(actions("/d/a.DOCX", false), "&Import=10;&Remove file from history=0;");
  EXPECT_EQ(actions("/d/a.odt", false), "&Import=11;&Remove file from history=0;");
  // Only with the table flag does a ".dbf" offer Browse and Edit; "Remove file from history",
  // action 0, always comes last.
  EXPECT_EQ(actions("/d/words.dbf", true), "&Browse=2;&Edit=1;&Remove file from history=0;");
  EXPECT_EQ(actions("/d/a.txt", false), "&Raw=6;&Formatted=5;&Remove file from history=0;");
  // Entries 0 to 8 get "&1" to "&9" as access keys.
  EXPECT_EQ(recentCaption(0, "a.dbf in /d/"), "&1 a.dbf in /d/");
  EXPECT_EQ(recentCaption(8, "x"), "&9 x");
  // Index 9 has no single digit left, so its number carries no "&".
  EXPECT_EQ(recentCaption(9, "x"), "10 x");
}

TEST(Placement, TileAdjustMovesToTheRightHalf) {
  // Desktop 1000 x 800: at most half the width, at least half the height,
  // right edge on the desktop's right edge.
  EXPECT_EQ(tileAdjust(Rect{30, 30, 800, 600}, 1000, 800), (Rect{500, 30, 500, 600}));
  // Width 200 fits within 500, so x = 1000 - 200 = 800; height 100 grows to 400.
  EXPECT_EQ(tileAdjust(Rect{30, 30, 200, 100}, 1000, 800), (Rect{800, 30, 200, 400}));
  // A bottom reaching H - 31 is pulled up to H - 32.
  EXPECT_EQ(tileAdjust(Rect{60, 500, 300, 290}, 1000, 800), (Rect{700, 500, 300, 268}));
  // A rectangle already reaching the right edge moves to the left edge.
  EXPECT_EQ(tileAdjust(Rect{990, 30, 400, 500}, 1000, 800), (Rect{0, 30, 400, 500}));
}

TEST(Placement, FirstFrameUsesTheSavedRectangleOnlyOnTheDesktop) {
  Rect desk{0, 0, 1024, 768};
  EXPECT_EQ(firstFrameRect(Rect{10, 20, 300, 200}, desk), (Rect{10, 20, 300, 200}));
  EXPECT_FALSE(firstFrameRect(std::nullopt, desk));
  // A zero width rejects the saved rectangle.
  EXPECT_FALSE(firstFrameRect(Rect{10, 20, 0, 200}, desk));
  // A left edge at x = 1024 lies off a 1024-wide desktop.
  EXPECT_FALSE(firstFrameRect(Rect{1024, 20, 300, 200}, desk));
  // A top at y = -1 lies above the desktop.
  EXPECT_FALSE(firstFrameRect(Rect{10, -1, 300, 200}, desk));
}

TEST(ToolButtons, TablesAsTheBandsShowThem) {
  auto main = mainToolButtons();
  // The main band holds no separators, four buttons in all.
  ASSERT_EQ(main.size(), 4u);
  EXPECT_EQ(main[0].command, 2254);
  EXPECT_EQ(main[0].image, kGraphicModeImage);
  EXPECT_STREQ(main[1].tooltip, "Hide or show all numeric fields");
  auto db = databaseToolButtons();
  ASSERT_EQ(db.size(), 8u);
  // Separators take slots in the database band's list, so button 5 counts them.
  EXPECT_TRUE(db[1].separator());
  EXPECT_TRUE(db[3].separator());
  EXPECT_EQ(db[5].command, 2409);
  EXPECT_STREQ(db[7].tooltip, "Go to the database bottom");
}
