// The rich-edit control: every place where the user edits marked-up text
// (text editor, grid cell editor, record-view fields, rich items of forms,
// search and link dialogs) uses it. A GtkTextView whose buffer is filled
// and read as marked-up text (text_format_tags.h); its state lives in the
// window's named properties ("text_mode", "bigText", "combo", "fno",
// "limit", "lastKey", ...), removed when the control is destroyed.
//
// Positions are character offsets of the buffer, hidden text (link
// targets) included; -1 stands for the end of the text. Keys the control
// does not handle go to its owner: the owner window gets kMsgKeyDown
// (w = virtual key, l = modifier mask), or, without an owner window, the
// key goes on to the toplevel's own key handling.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "text/rtf_writer.h"
#include "ui/window.h"

namespace lexmere::textgui {

// Style bits of the classic control that callers pass to create().
enum re_style : unsigned {
  RE_MULTILINE = 0x4,
  RE_AUTOHSCROLL = 0x80,
  RE_READONLY = 0x800,
  RE_HSCROLL = 0x100000,
  RE_VSCROLL = 0x200000,
};

// Notification events (the event mask).
enum re_event : unsigned { RE_ENM_CHANGE = 0x1, RE_ENM_SELCHANGE = 0x80000, RE_ENM_PROTECTED = 0x200000, RE_ENM_LINK = 0x4000000 };

// The key-down message sent to the owner (the classic WM_KEYDOWN number).
constexpr unsigned kMsgReKeyDown = 0x0100;
// The link notice code, and the message that carries a notice to the
// owner when the control has no onLink (l = const re_link_notice*; an
// answer other than 0 consumes the click).
constexpr unsigned kReLinkNotice = 0x70B;
constexpr unsigned kMsgReNotify = 0x004E;

class RichEdit;

// A click on a link: the mouse button (1 left, 3 right), the modifier
// mask, and the link's range [start, end).
struct re_link_notice {
  RichEdit* control;
  int id;
  unsigned code = kReLinkNotice;
  int button;
  unsigned mask;
  long start, end;
};

class RichEdit : public ui::Window {
 public:
  // re_create: the control, its text limit 0x20000, the zoom of the View
  // menu (setZoom changes it), link and protected notices on. The widget (a scrolled window
  // holding the text view) is for the caller to place.
  static std::shared_ptr<RichEdit> create(unsigned style, int id, bool text_mode);
  // The control a widget belongs to (the text view, its scrolled window or
  // any child), or nullptr.
  static RichEdit* fromWidget(GtkWidget* w);
  ~RichEdit() override;

  GtkTextView* view() const { return view_; }
  GtkTextBuffer* buffer() const { return buffer_; }
  int id() const { return id_; }
  unsigned style() const { return style_; }

  // Where keys, link clicks and changes go.
  void setOwner(ui::WindowRef owner) { owner_ = std::move(owner); }
  ui::WindowRef owner() const { return owner_; }
  std::function<bool(const re_link_notice&)> onLink;  // true: the click is consumed
  std::function<void(RichEdit&)> onChange;            // with RE_ENM_CHANGE
  std::function<void(RichEdit&)> onSelectionChange;   // with RE_ENM_SELCHANGE
  std::function<void(RichEdit&)> onMaxText;           // typing refused at the limit (EN_MAXTEXT)
  // The document the control edits, with its note list (the text
  // editor's): a copy carries the note of each footnote number it holds as
  // an RTF footnote, and a paste adds the notes it brings after these.
  text::rtf_out* noteDocument = nullptr;

  // ---- text as marked-up text ----
  // The whole text (or the selection). Conversion flags are the RTF
  // reader's read flags; the control's text mode is added unless 0x10 is
  // given.
  std::string markup(unsigned conversionFlags = 0, std::string_view lineEnd = "\n", bool selectionOnly = false);
  // A range opens with the codes in force at its first character; (0, -1)
  // is the whole text.
  std::string rangeMarkup(long start, long end, std::string_view lineEnd = "\n");
  // Replaces the whole text, or the selection.
  void setMarkup(std::string_view text, bool utf8Input = false, bool replaceSelection = false);
  // Adds text at the end, the caret after it, scrolled into view once the
  // next frame is drawn (a long report is not laid out per line). Not
  // recorded for undo.
  void appendMarkup(std::string_view text);
  // Replaces [start, end] and selects from start - 1 to the end of what
  // was inserted.
  void replaceRangeMarkup(std::string_view text, long start, long end);
  // A field's notes ("\N<n> ..." after its main text) shown in the
  // control: after the main text, each note headed by its number as a
  // footnote number is drawn (protected), its text editable. With it on,
  // setMarkup of the whole text shows them and markup of the whole text
  // gives the main text and the notes; notes left as they were come back
  // byte for byte. Set before the text (rich_edit_notes.cpp). takesNew:
  // Enter footnote and a paste may add notes (a field that keeps them).
  void setShowsNotes(bool on, bool takesNew = true);
  bool showsNotes() const;
  // Whether Enter footnote and a paste may add notes here.
  bool takesNewNotes() const;
  // Enter footnote, in a control that shows its notes: the next footnote
  // number (and a blank) in place of the selection in the main text, and
  // a new empty note with that number after the notes, where the caret
  // goes. False (nothing changes) when the control shows no notes, takes
  // no new ones, is read-only or the selection is inside the notes.
  bool enterNote();
  // A paste of RTF with footnotes into a control that shows its notes: the
  // text in place of the selection, its footnote numbers following the
  // notes shown, and its notes after them. False (nothing changes) as for
  // enterNote, or when the control takes no new notes.
  bool pasteNotedRtf(std::string_view rtf);
  // RTF for files and the clipboard.
  std::string rtf(bool selectionOnly = false);
  void setRtf(std::string_view rtf, bool replaceSelection = false);
  // The characters as shown (UTF-8), hidden ones included.
  std::string chars(long start, long end) const;
  long length() const;

  // ---- selection ----
  std::pair<long, long> selection() const;
  void setSelection(long start, long end);
  void setCaret(long position) { setSelection(position, position); }
  // The caret at `position`, the text scrolled to show it.
  void setCaretInView(long position);
  // The text scrolled to show the caret (once it is laid out).
  void scrollToCaret();
  bool selectBetween(std::string_view opening, std::string_view closing, bool include);
  void selectWord();
  void selectLine();
  std::string wordAtCaret();
  std::string selectionOrBetween(std::string_view opening, std::string_view closing);
  // The code point before the caret (0 at the start).
  char32_t charBeforeCaret() const;
  // Puts the caret at the first place, from the start, that shows the
  // (UTF-8) text; nothing changes without one.
  bool findAndPlaceCaret(std::string_view text);
  // The pixel position of a character in the control's widget.
  std::pair<int, int> posFromChar(long index) const;
  // The link around the selection start, [start, end), or nothing.
  std::optional<std::pair<long, long>> linkRange();
  // A plain left click at a point of the control's widget, made for the
  // user: the caret goes there, and a link there is followed.
  void clickAt(int x, int y);

  // ---- state ----
  bool textMode() const { return prop("text_mode") != 0; }
  void setTextMode(bool on);
  bool modified() const;
  // Clearing the flag keeps the text as the one Undo all returns to.
  void setModified(bool on);
  long limit() const { return prop("limit"); }
  void setLimit(long characters) { setProp("limit", characters); }
  void setReadOnly(bool on);
  void setZoom(int factor);
  // re_fit_size: a cell editor's resize request. The width becomes the
  // "width" property less one pixel, the height reaches the requested
  // bottom but not past the parent's bottom edge.
  void fitSize(const GdkRectangle& request, GtkWidget* parent);
  // The validation callback: (whole text, control) answers whether the
  // text may be left.
  using Validator = std::function<bool(const std::string& text, RichEdit& control)>;
  void setValidator(Validator v);
  bool validate();
  void notifyEvents(unsigned events) { eventMask_ |= events; }
  unsigned eventMask() const { return eventMask_; }
  void eventMaskPush();
  void eventMaskPop();
  void freeze();
  void thaw(bool repaint);
  void focusMarkStolen();
  void focusRestore();
  // The text the control returns to with Undo all.
  const std::string& original() const { return original_; }

  // ---- editing ----
  // The editing commands 2277-2319 of the menus; false for any other.
  bool command(int id, bool selectWordFirst = false);
  // Types one character at the caret in the insertion point's format.
  void typeChar(char32_t c);
  // Types marked-up text at the caret (the keyboard remapping's entry).
  void typeMarkup(std::string_view lxm);
  // Sets the insertion point's font (message 0x8000).
  void setTypingFont(int font);
  bool undo();
  bool redo();
  bool canUndo() const;
  bool canRedo() const;

  // ---- the frame ----
  // The character information line of the selection ("* Begin of text *",
  // "* 3 characters selected *", "  223 U+00DF 223s ß", ...), and showing
  // it with the insertion point's face in the frame's status bar.
  std::string charInfo();
  void showCharInfo();
  // re_recreate_with_hscroll: the control with or without a horizontal
  // scroll bar (the same control, its state kept).
  std::shared_ptr<RichEdit> recreateWithHScroll(bool on);
  // re_print_window: a control for formatted printing, with no notices.
  static std::shared_ptr<RichEdit> createForPrinting(int version);

  // ---- formatted search ----
  // Finds a marked-up needle in [start, end] (end -1: the end of the text)
  // and selects the hit; the needle text is kept for the next search. A
  // hit counts only where its leading style codes agree with the needle's.
  bool search(std::string_view needle, bool wildcards, bool matchCase, bool backward, long start, long end);
  // The same with the needle of another control.
  bool search(RichEdit& needle, bool wildcards, bool matchCase, bool backward, long start, long end);
  bool compareFormats(long start, long end, RichEdit& needle, bool wildcards);

  // The key-down of the layer for a virtual key and modifier mask: runs a
  // binding, or routes the key. Answers true when the key was consumed.
  bool keyDown(int key, unsigned mask);

  struct Impl;
  Impl& impl() { return *impl_; }

 protected:
  void onDestroy() override;

 private:
  RichEdit(unsigned style, int id, bool textMode);
  // Puts a text in place of the selection or of the whole text: insert
  // puts it at a position and answers its length.
  void replaceText(bool replaceSelection, const std::function<long(long at)>& insert);

  GtkWidget* scroller_ = nullptr;
  GtkTextView* view_ = nullptr;
  GtkTextBuffer* buffer_ = nullptr;
  int id_;
  unsigned style_;
  unsigned eventMask_ = 0;
  ui::WindowRef owner_;
  std::string original_;
  std::unique_ptr<Impl> impl_;
  friend struct Impl;
  template <class T, class... A>
  friend std::shared_ptr<T> ui::createWindow(A&&... a);
};

// Process-wide: the control that last had the focus. Controls start at
// the View menu's zoom level (shell/gui/frame_commands.h zoomLevel()).
RichEdit* reLastFocused();

}  // namespace lexmere::textgui
