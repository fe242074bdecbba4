// The pinyin input band ("lxm32_ime", band 1 of a frame's rebar while the
// frame has rich-edit controls): an input field whose drop-down list holds
// candidate characters, and a mode list of the keyboard layouts and CJK
// modes. A reading ("zhong1", "zhong") or a decimal code point typed in
// the field is turned into a character typed into the rich-edit control
// that last had the focus, in the font of the current CJK mode; characters
// typed this way are counted, and the most frequent are the candidates of
// an empty field.
//
// Idle, the field is disabled and shows the character information of the
// focused control; ime_activate (the control's command 2318, message
// 0x8009) enables it until it loses the focus.
#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/window.h"

namespace lexmere::gui {
class LxFrame;
}

namespace lexmere::textgui {

class RichEdit;

constexpr const char* kInputBandClass = "lxm32_ime";
constexpr int kImeWidth = 215;
constexpr int kImeCandidateSize = 22;

// Messages to the band.
constexpr unsigned kMsgImeFocusTarget = 0x8001;  // focus back to the target
constexpr unsigned kMsgImeSetTarget = 0x8007;    // l: the new target (RichEdit*)
constexpr unsigned kMsgImeStart = 0x8009;

class InputBand : public ui::Window {
 public:
  // ime_create: the band of a frame.
  static std::shared_ptr<InputBand> create(gui::LxFrame& frame);
  // The band of a frame, or nullptr.
  static InputBand* of(gui::LxFrame& frame);

  ui::Result handleMessage(unsigned msg, ui::WParam w, ui::LParam l) override;

  // ime_activate: the field enabled, empty and focused; the mode list shows
  // the CJK mode.
  void activate();
  // ime_stop: the field disabled, the mode list back at the layout, the
  // target focused with its selection (Esc, message 0x8001, a layout
  // chosen, the field losing the focus).
  void stop();
  bool active() const;
  // ime_fill_candidates: the candidates of the field's text.
  void fillCandidates();
  // ime_choose: the character of the field's text (from_text) or the
  // selected candidate.
  void choose(bool fromText);
  // ime_insert_char: types c into the target in the CJK mode's font and
  // counts it.
  void insertChar(char32_t c);
  // ime_show_info: the character information while idle.
  void showInfo(const std::string& text);
  // ime_select_mode: the mode list shows the CJK mode's label (cjk) or the
  // current layout's.
  void selectMode(bool cjk);
  // A key pressed in the field (virtual key, modifier mask): true when the
  // band took it (Enter, Esc, F1-F7).
  bool fieldKey(int key, unsigned mask);

  GtkComboBox* field() const { return field_; }
  GtkEntry* fieldEntry() const;
  // The button that opens the candidate list.
  GtkWidget* listButton() const;
  GtkComboBoxText* modeList() const { return modes_; }
  std::string fieldText() const;
  // The candidates of the last filling, as code points.
  const std::vector<char32_t>& candidates() const { return candidates_; }
  RichEdit* target() const;
  void setTarget(RichEdit* control);

 protected:
  void onDestroy() override;

 private:
  explicit InputBand(gui::LxFrame& frame);
  void fillModeList();
  void focusTarget();
  void clearCandidates();

  static gboolean onOpenButton(GtkWidget*, GdkEvent*, gpointer self);
  static void onOpenKey(GtkComboBox*, gpointer self);
  static void onFieldChanged(GtkComboBox*, gpointer self);
  static void onEntryChanged(GtkEditable*, gpointer self);
  static void onModeChanged(GtkComboBox*, gpointer self);
  static gboolean onFieldFocusIn(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean onFieldFocusOut(GtkWidget*, GdkEvent*, gpointer self);

  ui::WindowRef frame_;
  ui::WindowRef target_;
  GtkComboBox* field_ = nullptr;
  GtkComboBoxText* modes_ = nullptr;
  GtkListStore* store_ = nullptr;
  std::vector<char32_t> candidates_;
  std::string typed_;      // the field's text when the list was filled
  bool quiet_ = false;     // the band itself is changing the widgets
  bool stopping_ = false;
  int filledMode_ = 0;     // the CJK mode seen at the last filling
  template <class T, class... A>
  friend std::shared_ptr<T> ui::createWindow(A&&... a);
};

// Installs the band's maker as the rich-edit layer's input band, its start
// for command 2318, the character information line and the keyboard's mode
// list update.
void installInputBand();

// The frequency list of characters typed through the bands (process-wide).
std::vector<char32_t> imeFrequentCharacters();
void imeResetFrequencies();

}  // namespace lexmere::textgui
