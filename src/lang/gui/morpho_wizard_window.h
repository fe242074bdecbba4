// The "Word not in dictionary" window: a modeless window over the frame
// where F9 was pressed, with the title line, the three choice lists (their
// rows drawn as marked-up text) and the buttons Back, Next and Save. What
// it shows comes from MorphoWizard; the window lays it out and forwards the
// user's actions.
#pragma once

#include <gtk/gtk.h>

#include <array>
#include <memory>

#include "lang/legacy_text.h"
#include "lang/morpho_wizard.h"
#include "ui/window.h"

namespace lexmere::gui {
class LxFrame;
}

namespace lang::gui {

inline constexpr const char* kMorphoWizardClass = "lxMorphoWizard";
inline constexpr const char* kMorphoWizardTitle = "Word not in dictionary";

// Place and size of the window on a desktop area: 2/3 of its width, 1/6
// of the width from the left; as high as (rows + 3) list rows but at most
// 2/3 of the area's height, centred vertically.
GdkRectangle morphoWizardPlace(const GdkRectangle& desktop, size_t rows, int rowHeight);

class MorphoWizardWindow : public ui::Window {
 public:
  // Opens the wizard for an unknown Russian word over the frame.
  static std::shared_ptr<MorphoWizardWindow> open(LegacyText word, lexmere::gui::LxFrame* owner);
  // Use open().
  MorphoWizardWindow(LegacyText word, lexmere::gui::LxFrame* owner);

  const MorphoWizard& wizard() const { return wizard_; }
  // The control with the id (lists 20-22, buttons 30-32), the title line.
  GtkWidget* control(int id) const;
  GtkWidget* titleLine() const { return titleLabel_; }

  // The user's actions, as the buttons, Enter, Esc and a double click do
  // them.
  void next();
  void back();
  void cancel();
  void save();

 private:
  void build();
  void fillList(int i);
  void showStage();
  void close();
  bool handleKey(const GdkEventKey& key);
  void onDestroy() override;
  int rowHeight() const;

  MorphoWizard wizard_;
  ui::WindowRef owner_;
  GtkWidget* titleLabel_ = nullptr;
  std::array<GtkWidget*, 3> lists_{};     // the list boxes
  std::array<GtkWidget*, 3> scrollers_{};  // their scrolled windows
  std::array<GtkWidget*, 3> buttons_{};    // Back, Next, Save
  int filterId_ = 0;
  bool filling_ = false;
};

}  // namespace lang::gui
