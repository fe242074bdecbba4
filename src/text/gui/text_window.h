// The text view of a frame (window class "lxText"): one rich-edit control
// filling the frame's view area, editing the frame's file. It saves with a
// backup copy ("name~") through a temporary file, autosaves into "#name#"
// on a timer, and keeps footnotes in the note list of its RTF context.
//
// Footnotes are edited in a notes editor: another frame whose text view
// shows the notes document ("_notes_.rtf" in a folder of the editor's own).
// The two talk through messages: the editor tells the notes editor who its
// partner is (kMsgSetPartner) and which note to show (kMsgGoToNote); the
// notes editor, on exit, tells its partner whether it saved (kMsgNotesDone),
// and the partner then reads the notes back.
//
// A frame whose file is a table edits one memo of the table's current
// record instead: the database view hands the field over (textSetField,
// or kMsgNotesDone without a window), the text comes from and goes back to
// the field through the database windows' field editing, kMsgReloadMemo
// follows the current record, and Exit saves without asking and tells the
// partner view (field, record).
#pragma once

#include <memory>
#include <string>

#include "shell/gui/frame.h"
#include "text/gui/rich_edit.h"
#include "text/text_document.h"
#include "text/text_pages.h"

namespace lexmere::textgui {

constexpr const char* kTextClass = "lxText";
constexpr unsigned kAutosaveTimer = 0;
constexpr unsigned kMsgNotesDone = 0x8001;   // w = the notes editor saved, l = its TextWindow (compared only)
constexpr unsigned kMsgGoToNote = 0x8002;    // w = the note's number (0: none)
constexpr unsigned kMsgSetPartner = 0x8007;  // l = the view to tell on exit (a TextWindow: whose notes are shown)
constexpr unsigned kMsgReloadMemo = 0x8009;  // a memo editor saves and reloads from the current record
constexpr const char* kNotesFileName = "_notes_.rtf";
// Horizontal scrolling in steps of 10 pixels, 0 to 100 steps (w = the
// request, l = the thumb's step for kScrollThumbTrack).
constexpr unsigned kMsgHScroll = 0x0114;
enum ScrollRequest : int {
  kScrollLineLeft = 0,
  kScrollLineRight = 1,
  kScrollPageLeft = 2,
  kScrollPageRight = 3,
  kScrollThumbPosition = 4,
  kScrollThumbTrack = 5,
  kScrollLeft = 6,
  kScrollRight = 7,
  kScrollEnd = 8,
};
constexpr int kHScrollStepPixels = 10;
constexpr int kHScrollSteps = 100;

class EditorFolder;

class TextWindow : public ui::Window {
 public:
  explicit TextWindow(gui::LxFrame& frame);
  // Takes the keys of its control and loads the frame's file (a table's
  // memo is bound later).
  void start();
  ui::Result handleMessage(unsigned msg, ui::WParam w, ui::LParam l) override;

  RichEdit& control() { return *control_; }
  // text_set_field: binds the editor to memo field n of the frame's table
  // and loads it; 0 binds it to the frame's file.
  void textSetField(int n);
  int memoField() const { return memoField_; }
  const text::rtf_out& document() const { return doc_; }
  // Unsaved: modified, or autosaved after the last save.
  bool unsaved() const;
  // text_save: false when nothing could be written (flag, file, backup
  // and autosave copy are then as they were).
  bool save(bool forced);
  void autosave();
  void setAutosave(int seconds);
  std::string autosavePath() const;
  // Exit: false when the user cancelled.
  bool exit();
  bool saveAs();

  // Footnotes: opens the notes editor (a new note at the selection unless
  // editOnly or the selection ends on a footnote number); false when none
  // was opened.
  bool footnotesEdit(bool editOnly);
  // Numbers the footnotes afresh in the order of their references.
  void renumberFootnotes();
  // The footnote number shown at a position, or 0.
  long footnoteNumberAt(long position);
  // The frame of the open notes editor, or nothing.
  gui::LxFrame* notesFrame() const;
  bool isNotesEditor() const { return notesEditor_; }

  // A text tool of the Format menu on the selection; false when nothing
  // changed.
  bool textTool(int command);
  // The context menu (at the caret without an event).
  void contextMenu(const GdkEvent* event);
  // Scrolls the control horizontally as the request asks (kMsgHScroll).
  void hScroll(int request, int thumb);

  // text_search: Continue (forward or backward) with the Find dialog's
  // settings; without a search text the frame's Find dialog opens. False
  // without a hit.
  bool search(bool continuing, bool backward);
  // Replace from the Find dialog (the selection must be a hit) and Replace
  // All (every hit of the text; the user is told when there is none).
  void replace(bool all);

  // Pagination on the default page: the page count.
  long paginate();
  // Prints through the print dialog, or into a PDF file without one (pages
  // firstPage to lastPage when firstPage > 0). False when nothing was printed.
  bool print(const std::string& exportPdf = {}, int firstPage = 0, int lastPage = 0);
  void pageSetup();
  const text::text_pages& pages() const { return pages_; }
  text::text_pages& pages() { return pages_; }

 protected:
  void onDestroy() override;

 private:
  gui::LxFrame* frame() const;
  void load();
  void loadMemo();
  bool saveMemo();
  bool openFile(const std::string& path, int& kind);
  void setTitle();
  void switchRawFormatted();
  void switchGraphicText();
  void reloadMarkup(const std::string& text, unsigned loadFlags);
  bool keyDown(int key, unsigned mask);
  bool selectionEndsInTableRow();
  // The editor's own folder, made on first use.
  bool ensureFolder(std::string* error);
  bool selectionMatchesSearch();
  void replaceAll();
  void keepDialogOffHit(GtkWidget* dialog);
  // "Page n/count" in the status bar once the text was paginated.
  void showPage();
  void toggleHorizontalScrollbar();
  bool notesDone(bool saved, ui::LParam from);
  // Closes the notes editor as its Exit does; false when it stays open.
  bool closeNotesEditor();
  // A notes editor's last word to its partner; false when the partner
  // could not take the notes.
  bool tellPartner(bool saved);

  ui::WindowRef frame_;
  std::shared_ptr<RichEdit> control_;
  text::rtf_out doc_;
  bool mustSaveAs_ = false;  // the file could not be read, or was converted
  bool converted_ = false;   // the text came from a word-processor or OpenDocument file
  std::string lineEnd_ = "\r\n";  // the file's own, kept by a save as text
  long long lastSave_ = 0, lastAutosave_ = 0;
  bool saved_ = false;                   // a save was made since loading
  std::shared_ptr<EditorFolder> folder_; // shared with the notes editor
  ui::WindowRef notesFrame_;             // the frame of the notes editor
  size_t notesShown_ = 0;                // the notes it shows; those after them were pasted meanwhile
  ui::WindowRef partner_;                // a notes editor: the editor whose notes it shows
  bool notesEditor_ = false;
  bool hScroll_ = false;
  const bool memoEditor_;    // the frame's file is a table: a memo is edited
  int memoField_ = 0;        // the memo edited (0: the frame's file)
  bool memoLoaded_ = false;  // the field gave its text: it may be stored
  text::text_pages pages_;
};

// Installs the text view as the frames' text view opener.
void installTextEditor();

}  // namespace lexmere::textgui
