// Tool bars and the rebar of a frame.
//
// A rebar is the strip of bands at the top of a frame; each band holds a
// tool bar. Band identifiers: 1 pinyin input band, 2 main tool bar,
// 3 formatting tool bar of text views, 4 database tool bar. A button
// issues its command identifier to the frame; a separator issues nothing.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <span>
#include <vector>

namespace lexmere::gui {

struct ToolButton {
  int image;    // index in the image strip
  int command;  // 0 for a separator
  const char* tooltip;
  bool separator() const { return command == 0; }
};

enum BandId : int { BAND_INPUT = 1, BAND_MAIN = 2, BAND_FORMAT = 3, BAND_DATABASE = 4 };

std::span<const ToolButton> mainToolButtons();
std::span<const ToolButton> databaseToolButtons();
// Image of button 2254 in text mode and in graphic mode.
constexpr int kTextModeImage = 19;
constexpr int kGraphicModeImage = 16;

class Toolbar {
 public:
  using Issue = std::function<void(int command)>;
  Toolbar(std::span<const ToolButton> buttons, Issue issue);
  GtkWidget* widget() const { return bar_; }
  std::span<const ToolButton> buttons() const { return buttons_; }
  // The button of a command, or nullptr.
  GtkToolItem* buttonFor(int command) const;
  // Presses or releases button 2259 (numeric fields hidden).
  void checkNumeric(bool on);
  // Button 2254 shows the text-mode image (on) or the graphic one.
  void setTextModeImage(bool on);
  // Issues a button's command as a click would.
  void click(int command);

 private:
  GtkWidget* bar_;
  std::span<const ToolButton> buttons_;
  std::vector<GtkToolItem*> items_;
  Issue issue_;
  bool settingState_ = false;
};

class Rebar {
 public:
  // `hidden`: the tool bars are hidden by the configuration (slot 29).
  Rebar(bool hidden, Toolbar::Issue issue);
  ~Rebar();
  GtkWidget* widget() const { return box_; }
  bool hidden() const { return hidden_; }
  // Adds a tool bar as the last band.
  Toolbar* addToolbar(std::span<const ToolButton> buttons, int band);
  // Adds a band with any widget (the input band, the formatting bar).
  void addBand(GtkWidget* w, int band);
  void removeBand(int band);
  bool hasBand(int band) const;
  Toolbar* toolbar(int band) const;
  Toolbar* mainToolbar() const { return toolbar(BAND_MAIN); }

 private:
  struct Band {
    int id;
    GtkWidget* widget;
    Toolbar* toolbar;  // owned; null for other bands
  };
  GtkWidget* box_;
  bool hidden_;
  Toolbar::Issue issue_;
  std::vector<Band> bands_;
};

}  // namespace lexmere::gui
