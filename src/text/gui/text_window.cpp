#include "text/gui/text_window.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "shell/cfg_slots.h"
#include "shell/gui/config_reactions.h"
#include "shell/gui/frame_table.h"
#include "shell/gui/menu_table.h"
#include "shell/gui/script_calls.h"
#include "shell/gui/shell_services.h"
#include "text/gui/editor_folder.h"
#include "text/gui/font_map_assistant.h"
#include "text/gui/input_band.h"
#include "text/gui/rich_edit_hooks.h"
#include "text/office_convert.h"
#include "ui/file_dialog.h"
#include "ui/help.h"
#include "ui/keys.h"
#include "ui/message_box.h"

namespace lexmere::textgui {

using gui::LxFrame;

namespace {

constexpr long kDefaultLimit = 0x20000;
constexpr int kDefaultAutosaveSeconds = 300;
constexpr unsigned kFindNotifyCode = 4108;
constexpr unsigned kFindReplace = 4122, kFindReplaceAll = 4123;
constexpr const char* kSaveAsFilters =
    "*.rtf;*.txt;Raw / All files:*;*.html;UTF-8 text file:*;UTF-8 text file with BOM:*";

// Save and autosave moments, in order (a clock could give two the same).
long long nextTick() {
  static long long tick = 0;
  return ++tick;
}

// The editor's tool bar band in the frame's rebar: one for files, one for
// memos.
constexpr int kFileBand = 5;
constexpr gui::ToolButton kFileButtons[] = {
    {19, 2413, "Switch between RAW/FORMATTED modes"},
    {0, 0, nullptr},
    {14, 2408, "Print"},
    {0, 0, nullptr},
    {34, 2324, "Enter footnotes"},
};
constexpr int kMemoBand = 6;
constexpr gui::ToolButton kMemoButtons[] = {{14, 2408, "Print"}};

struct EditorKey {
  int key;
  unsigned mods;  // kModCtrl / kModShift / kModAlt
  int command;
};
constexpr EditorKey kEditorKeys[] = {
    {ui::vkF(5), ui::kModCtrl, 2319},
    {ui::vkF(6), ui::kModCtrl, 2320},
    {ui::vkF(7), ui::kModCtrl | ui::kModShift, 2323},
    {ui::vkF(7), ui::kModCtrl, 2322},
    {ui::vkF(8), ui::kModCtrl, 2321},
    {ui::vkF(10), ui::kModCtrl, 2413},
    {'N', ui::kModCtrl | ui::kModShift, 2325},
    {'N', ui::kModCtrl, 2324},
    {'Q', ui::kModCtrl, gui::ID_SAVE},
};

// The AUTOSAVE setting (seconds; 0 or less: none).
int autosaveSeconds() {
  if (!shell::cfg_get_item(shell::CFG_AUTOSAVE)) return kDefaultAutosaveSeconds;
  return int(shell::cfg_get_int(shell::CFG_AUTOSAVE));
}

// Reads a whole file; false with the reason when it exists but cannot be
// read, false with an empty reason when it does not exist.
bool readFile(const std::string& path, std::string& content, std::string& reason) {
  reason.clear();
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    if (errno != ENOENT) reason = std::strerror(errno);
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    reason = std::strerror(errno ? errno : EACCES);
    return false;
  }
  std::ostringstream s;
  s << in.rdbuf();
  if (in.bad()) {
    reason = std::strerror(EIO);
    return false;
  }
  content = s.str();
  return true;
}

// The view of some frame that is the window at that address, or nullptr.
ui::Window* liveView(ui::LParam l) {
  if (l == 0) return nullptr;
  for (const auto& f : gui::frames::all())
    if (auto v = f->view.lock(); v && reinterpret_cast<ui::LParam>(v.get()) == l && !v->destroyed()) return v.get();
  return nullptr;
}

std::string baseName(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The name with its extension replaced (or added).
std::string withExtension(const std::string& path, const char* ext) {
  size_t slash = path.rfind('/');
  size_t dot = path.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) return path.substr(0, dot) + ext;
  return path + ext;
}

// Gives the keyboard to a text view once it is placed in a window: a view
// made before its frame takes it in would otherwise leave the keys to the
// first tool bar button.
void focusWhenPlaced(GtkWidget* view, GtkWidget*, gpointer) {
  if (!gtk_widget_is_toplevel(gtk_widget_get_toplevel(view))) return;
  g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(focusWhenPlaced), nullptr);
  gtk_widget_grab_focus(view);
}

}  // namespace

TextWindow::TextWindow(LxFrame& frame)
    : ui::Window(kTextClass), frame_(frame.ref()), doc_(frame.textMode, true), memoEditor_(gui::isTableFile(frame.file)) {
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  attach(box);
  control_ = RichEdit::create(RE_MULTILINE | RE_VSCROLL, 1, frame.textMode);
  gtk_widget_set_hexpand(control_->widget(), TRUE);
  gtk_widget_set_vexpand(control_->widget(), TRUE);
  gtk_box_pack_start(GTK_BOX(box), control_->widget(), TRUE, TRUE, 0);
  control_->setProp("bigText", 1);
  control_->notifyEvents(RE_ENM_SELCHANGE | RE_ENM_LINK | RE_ENM_PROTECTED);
  control_->onSelectionChange = [this](RichEdit& c) {
    c.showCharInfo();
    showPage();
  };
  control_->onMaxText = [](RichEdit&) { ui::lxErrorMessage("The maximum text length limit is reached"); };
  // A memo has no footnotes.
  if (!memoEditor_) control_->noteDocument = &doc_;
  g_signal_connect(control_->view(), "button-press-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEventButton* e, gpointer self) -> gboolean {
                     if (e->type != GDK_BUTTON_PRESS || e->button != 3) return FALSE;
                     static_cast<TextWindow*>(self)->contextMenu(reinterpret_cast<GdkEvent*>(e));
                     return TRUE;
                   }),
                   this);
  g_signal_connect(control_->view(), "popup-menu", G_CALLBACK(+[](GtkWidget*, gpointer self) -> gboolean {
                     static_cast<TextWindow*>(self)->contextMenu(nullptr);
                     return TRUE;
                   }),
                   this);
  for (int id : {int(gui::ID_SAVE), int(gui::ID_SAVE_AS), 1041, 1042, 2413, 2408}) gui::frameEnableCommand(frame, id, true);
  for (int id = 2319; id <= 2328; ++id) gui::frameEnableCommand(frame, id, true);
  // The context menu's own item.
  gui::frameEnableCommand(frame, 2407, true);
  // The Format menu is the editor's; Record and Field are the database
  // view's, greyed here (a memo editor's frame has had them enabled for
  // its table).
  frame.menu().enableTop(gui::MENU_RECORD, false);
  frame.menu().enableTop(gui::MENU_FIELD, false);
  frame.menu().enableTop(gui::MENU_FORMAT, true);
  if (gui::Rebar* r = frame.rebar()) {
    const int band = memoEditor_ ? kMemoBand : kFileBand;
    if (!r->hasBand(band)) memoEditor_ ? r->addToolbar(kMemoButtons, band) : r->addToolbar(kFileButtons, band);
  }
  gtk_widget_show_all(box);
}

void TextWindow::onDestroy() {
  if (LxFrame* f = frame())
    if (gui::Rebar* r = f->rebar())
      for (int band : {kFileBand, kMemoBand})
        if (r->hasBand(band)) r->removeBand(band);
}

LxFrame* TextWindow::frame() const {
  auto f = frame_.lock();
  return f && !f->destroyed() ? static_cast<LxFrame*>(f.get()) : nullptr;
}

void TextWindow::start() {
  control_->setOwner(ref());
  LxFrame* f = frame();
  // A table's memo is loaded when the database view binds it.
  if (!f || memoEditor_) return;
  textSetField(0);
}

void TextWindow::setTitle() {
  LxFrame* f = frame();
  if (!f) return;
  if (memoField_ != 0) {
    const std::string field = f->table ? f->table->fieldName(memoField_) : std::string();
    const long record = f->table ? f->table->recno() : 0;
    f->setTitle(field + " : " + std::to_string(record) + " : " + baseName(f->file) + " - Editing");
  } else {
    f->setTitle(baseName(f->file) + " in " + f->directory + " - Editing");
  }
  gui::frames::rebuildMenus();
}

void TextWindow::textSetField(int n) {
  LxFrame* f = frame();
  if (!f) return;
  // A frame's file that is a table is never loaded as text, nor a file
  // editor turned into a memo editor.
  if ((n != 0) != memoEditor_) return;
  memoField_ = n;
  if (n != 0)
    for (int id : {int(gui::ID_SAVE), int(gui::ID_SAVE_AS), 1041}) gui::frameEnableCommand(*f, id, false);
  setTitle();
  if (n != 0)
    loadMemo();
  else
    load();
  GtkWidget* view = GTK_WIDGET(control_->view());
  if (gtk_widget_is_toplevel(gtk_widget_get_toplevel(view)))
    gtk_widget_grab_focus(view);
  else
    g_signal_connect(view, "hierarchy-changed", G_CALLBACK(focusWhenPlaced), nullptr);
}

void TextWindow::loadMemo() {
  LxFrame* f = frame();
  if (!f) return;
  f->textKind = text::kKindRaw;
  for (int id = 2324; id <= 2326; ++id) gui::frameEnableCommand(*f, id, false);
  // A field that gives no text for editing leaves the editor empty and
  // read-only: nothing may be stored over it.
  memoLoaded_ = reHooks().fieldEditBegin && reHooks().fieldEditBegin(*control_, *f, memoField_);
  if (!memoLoaded_) {
    control_->setMarkup("");
    control_->setModified(false);
  }
  control_->setReadOnly(!memoLoaded_);
  // A field that keeps notes shows them after its text: Enter footnote
  // adds one there (the field's editor set that up as it loaded it).
  gui::frameEnableCommand(*f, 2324, memoLoaded_ && control_->takesNewNotes());
  saved_ = false;
  lastSave_ = lastAutosave_ = 0;
}

bool TextWindow::saveMemo() {
  if (!memoLoaded_ || !reHooks().fieldEditCommit) return false;
  if (!reHooks().fieldEditCommit(*control_)) return false;
  control_->setModified(false);
  lastSave_ = nextTick();
  saved_ = true;
  return true;
}

void TextWindow::load() {
  LxFrame* f = frame();
  if (!f) return;
  doc_ = text::rtf_out(f->textMode, true);
  saved_ = false;
  int kind = f->textKind;
  if (!openFile(f->file, kind)) {
    text::text_document_empty(doc_);
    kind = text::kKindMarkup;
    control_->setLimit(kDefaultLimit);
    control_->setRtf(doc_.buffer);
  }
  f->textKind = kind;
  // A converted document is unchanged until it is edited: closing it asks
  // nothing (a save of it goes through Save as).
  control_->setModified(false);
  lastSave_ = lastAutosave_ = 0;
  setAutosave(autosaveSeconds());
}

bool TextWindow::openFile(const std::string& path, int& kind) {
  std::string readPath = path;
  converted_ = false;
  if (kind == text::kKindWord || kind == text::kKindOpenDocument) {
    // The file itself is never written back: a save goes through Save as.
    mustSaveAs_ = true;
    std::string error, detail;
    if (!ensureFolder(&error)) {
      ui::lxErrorMessage("Cannot make a folder for the converted document: %s", error.c_str());
      return false;
    }
    readPath = folder_->file(baseName(withExtension(path, ".rtf")));
    if (text::office_convert_to_rtf(path, readPath, &detail) != text::office_result::converted) {
      ui::messageBox(kind == text::kKindWord
                         ? "Could not open Word document. Check if you have Word installed."
                         : "Could not open Open Document Format document. Check if you have LibreOffice / OpenOffice "
                           "installed.",
                     "Error", xb::Buttons::Ok, xb::Icon::Error);
      return false;
    }
    kind = text::kKindRtf;
    converted_ = true;
  }
  std::string content, reason;
  if (!readFile(readPath, content, reason)) {
    if (!reason.empty()) {
      // The file exists: a save must not silently put an empty text over it.
      mustSaveAs_ = true;
      ui::lxErrorMessage("Cannot read %s: %s", path.c_str(), reason.c_str());
    }
    return false;
  }
  bool notUtf8 = false;
  kind = text::text_kind_for_load(readPath, content, kind, &notUtf8);
  if (const std::string why = kind == text::kKindRtf ? "" : text::text_refusal(content); !why.empty()) {
    mustSaveAs_ = true;  // an empty text must not go over the file
    ui::lxErrorMessage("Cannot read %s: %s", path.c_str(), why.c_str());
    return false;
  }
  if (notUtf8)
    ui::messageBox(path + " is not a valid UTF-8 text: it is read, and will be saved, as a legacy text.", "Warning",
                   xb::Buttons::Ok, xb::Icon::Warning);
  control_->setLimit(std::max<long>(kDefaultLimit, long(content.size() + content.size() / 2)));
  lineEnd_ = text::text_line_end(content);
  text::text_document_load(content, kind, doc_);
  control_->setRtf(doc_.buffer);
  return true;
}

void TextWindow::showPage() {
  LxFrame* f = frame();
  if (!f || pages_.count == 0) return;
  f->setStatusPart(1, "Page " + std::to_string(text::text_page_of_pos(pages_, control_->selection().second)) + "/" +
                          std::to_string(pages_.count));
}

bool TextWindow::unsaved() const { return control_->modified() || lastAutosave_ > lastSave_; }

std::string TextWindow::autosavePath() const {
  LxFrame* f = frame();
  if (!f) return {};
  // The copy holds RTF: one of a word-processor or OpenDocument file is
  // named as such, never like the file beside it.
  const int kind = text::text_kind_for_name(f->file, text::kKindDecide);
  const bool office = kind == text::kKindWord || kind == text::kKindOpenDocument;
  return f->directory + "#" + baseName(f->file) + (office ? ".rtf#" : "#");
}

bool TextWindow::save(bool forced) {
  LxFrame* f = frame();
  if (!f) return false;
  if (!unsaved() && !forced) return true;
  if (memoField_ != 0) return saveMemo();
  if (mustSaveAs_) return saveAs();
  const std::string path = f->file;
  std::string bytes = text::text_save_bytes(path, control_->rtf(), doc_, f->textKind, f->textMode, lineEnd_);
  std::string error;
  bool backupFailed = false;
  if (!text::text_file_replace(path, bytes, path + "~", &error, &backupFailed)) {
    const char* what = "%s: Error creating file (%s)";
    switch (text::save_format_for(path)) {
      case text::save_format::Html: what = "%s: Error creating HTML file (%s)"; break;
      case text::save_format::Rtf: what = "%s: Error creating RTF file (%s)"; break;
      case text::save_format::Text: break;
    }
    ui::lxErrorMessage(what, path.c_str(), error.c_str());
    return false;
  }
  if (backupFailed)
    ui::messageBox("Error creating backup file.\nTry backing your file up manually before proceeding.", "Error",
                   xb::Buttons::Ok, xb::Icon::Warning);
  control_->setModified(false);
  ::unlink(autosavePath().c_str());
  lastSave_ = nextTick();
  saved_ = true;
  // The information text of a table goes back into the table's metadata.
  if (f->hasProp("info"))
    if (auto owner = std::static_pointer_cast<LxFrame>(f->owner.lock()); owner && !owner->destroyed())
      gui::callScript("INFWRITE", {xb::Item::string(owner->file), xb::Item::string("DBINFO"), xb::Item::string(bytes)});
  return true;
}

void TextWindow::setAutosave(int seconds) {
  // The moments of the last save and autosave stay: an autosaved text must
  // still count as unsaved when only the interval changed.
  if (seconds < 1)
    killTimer(kAutosaveTimer);
  else
    setTimer(kAutosaveTimer, unsigned(seconds) * 1000u);
}

void TextWindow::autosave() {
  LxFrame* f = frame();
  if (!f || !control_->modified() || memoField_ != 0) return;
  f->setStatusPart(0, "Please wait... Autosave in progress");
  std::string bytes = text::text_save_bytes(".rtf", control_->rtf(), doc_, text::kKindRtf, f->textMode);
  std::string error;
  bool ok = text::text_file_replace(autosavePath(), bytes, "", &error);
  f->setStatusPart(0, "");
  // A failed autosave leaves the text marked as changed.
  if (!ok) return;
  lastAutosave_ = nextTick();
  control_->setModified(false);
}

bool TextWindow::exit() {
  if (memoField_ != 0) {
    // A memo is stored without asking; the view it came from learns where
    // the editor was.
    if (unsaved() && !save(false)) return false;
    LxFrame* f = frame();
    if (auto partner = partner_.lock())
      ui::post(partner, kMsgNotesDone, ui::WParam(memoField_), ui::LParam(f && f->table ? f->table->recno() : 0));
    return true;
  }
  // The notes being edited belong to this text: they come back first.
  if (!closeNotesEditor()) return false;
  bool result = saved_;
  if (unsaved()) {
    int answer = ui::messageBox("Your file is not saved. Save it now?", "Exit", xb::Buttons::YesNoCancel,
                                xb::Icon::Question);
    if (answer == xb::ID_YES) {
      if (!save(true)) return false;
      result = true;
    } else if (answer == xb::ID_NO) {
      result = false;
    } else {
      return false;
    }
  }
  if (!tellPartner(result)) {
    // The partner kept its notes; what was typed stays on screen, and a
    // second Exit without a new save leaves.
    saved_ = false;
    return false;
  }
  if (unsaved()) ::unlink(autosavePath().c_str());
  return true;
}

bool TextWindow::saveAs() {
  LxFrame* f = frame();
  if (!f || memoField_ != 0) return false;
  std::string path = converted_ ? withExtension(f->file, ".rtf") : f->file;
  const int offered = converted_ ? int(text::kKindRtf) : std::clamp(f->textKind, 1, 6);
  ui::FileDialog dialog("Save file as...", true);
  for (ui::FileFilter& filter : ui::parseFilterSpec(kSaveAsFilters)) dialog.addFilter(std::move(filter));
  // A kind without an extension of its own gets none back: its name is
  // offered whole.
  dialog.setKeepExtension(text::text_kind_extension(offered).empty());
  int chosen = dialog.show(path, offered, f->directory);
  if (chosen == 0 || path.empty()) return false;
  // The name typed decides the kind; the filter only where the name does not.
  chosen = text::text_save_as_kind(path, chosen);
  path = text::path_for_save_as(path, chosen);
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) {
    std::string question = "File " + path + " exists. Overwrite it?";
    if (ui::messageBox(question, "Warning", xb::Buttons::OkCancel, xb::Icon::Warning) != xb::ID_OK) return false;
  }
  f = frame();
  if (!f) return false;
  // The autosave copy under the old name goes once the text is saved under
  // the new one.
  const std::string oldAutosave = autosavePath();
  gui::frameSetFileName(*f, path);
  f->textKind = chosen;
  mustSaveAs_ = false;
  converted_ = false;
  setTitle();
  control_->setModified(true);
  if (gui::shellServices().historyAddPath) gui::shellServices().historyAddPath(path);
  if (!save(true)) return false;
  if (oldAutosave != autosavePath()) ::unlink(oldAutosave.c_str());
  return true;
}

void TextWindow::reloadMarkup(const std::string& text, unsigned loadFlags) {
  // The notes are not part of the text: they stay as they are.
  auto notes = doc_.notes;
  bool modified = control_->modified();
  text::text_document_from_markup(text, loadFlags, doc_);
  doc_.notes = std::move(notes);
  control_->setRtf(doc_.buffer);
  control_->setModified(modified);
}

void TextWindow::switchRawFormatted() {
  LxFrame* f = frame();
  if (!f || f->textMode) return;
  int old = f->textKind;
  // A UTF-8 text is read line by line already, and raw or formatted text
  // would be saved in the legacy code page: it stays as it is.
  if (old == text::kKindUtf8 || old == text::kKindUtf8Bom) return;
  int fresh = old == text::kKindRaw ? text::kKindMarkup : text::kKindRaw;
  std::string markup = control_->markup(old != text::kKindRaw ? unsigned(text::kReadWrap) : 0u);
  f->textKind = fresh;
  reloadMarkup(markup, fresh == text::kKindRaw ? unsigned(text::kRtfEveryLineEndIsParagraph) : 0u);
}

void TextWindow::switchGraphicText() {
  LxFrame* f = frame();
  if (!f) return;
  bool toText = !f->textMode;
  unsigned flags = 0x10 | (f->textMode ? unsigned(text::kReadTextMode) : 0u) | (f->textKind != text::kKindRaw ? unsigned(text::kReadWrap) : 0u);
  std::string markup = control_->markup(flags);
  control_->setTextMode(toText);
  doc_.text_mode = toText;
  reloadMarkup(markup, f->textKind == text::kKindRaw ? unsigned(text::kRtfEveryLineEndIsParagraph) : 0u);
}

bool TextWindow::keyDown(int key, unsigned mask) {
  unsigned mods = mask & (ui::kModCtrl | ui::kModShift | ui::kModAlt);
  // A memo's control passes Ctrl+Home and Ctrl+End on, as every field's
  // editor does; here, with no rows or records to go to, they take the
  // caret to the start and the end of the text.
  if (mods == ui::kModCtrl && (key == ui::VK_HOME || key == ui::VK_END)) {
    control_->setCaretInView(key == ui::VK_HOME ? 0 : control_->length());
    return true;
  }
  for (const auto& k : kEditorKeys) {
    if (k.key != key || k.mods != mods) continue;
    if (LxFrame* f = frame()) f->postCommand(k.command);
    return true;
  }
  return false;
}

ui::Result TextWindow::handleMessage(unsigned msg, ui::WParam w, ui::LParam l) {
  auto keep = shared_from_this();
  switch (msg) {
    case kMsgReKeyDown: return keyDown(int(w), unsigned(l)) ? 1 : ui::kNotHandled;
    case ui::kMsgTimer:
      if (w == kAutosaveTimer) autosave();
      return 0;
    case ui::kMsgAppZoom: control_->setZoom(int(w)); return 0;
    case kMsgHScroll: hScroll(int(w), int(l)); return 0;
    case kMsgSetPartner: {
      // The message may come posted: the window is taken only while it is
      // some frame's view still.
      ui::Window* partner = liveView(l);
      partner_ = partner ? partner->ref() : ui::WindowRef();
      if (partner && partner->className() == kTextClass) folder_ = static_cast<TextWindow*>(partner)->folder_;
      return 0;
    }
    case kMsgReloadMemo:
      if (memoField_ != 0) {
        save(false);
        setTitle();
        loadMemo();
      }
      return 0;
    case kMsgGoToNote:
      notesEditor_ = true;
      // The notes document's own text holds no footnotes.
      control_->noteDocument = nullptr;
      if (w != 0) control_->findAndPlaceCaret("**" + std::to_string(w) + "**");
      return 0;
    case kMsgNotesDone:
      // Without a window: the database view hands over its current field.
      if (l == 0) {
        if (w != 0) textSetField(int(w));
        return 0;
      }
      return notesDone(w != 0, l) ? 1 : 0;
    case ui::kMsgCommand:
      // Replace and Replace All of the Find dialog.
      if (ui::commandCode(w) == kFindNotifyCode &&
          (ui::commandId(w) == kFindReplace || ui::commandId(w) == kFindReplaceAll)) {
        replace(ui::commandId(w) == kFindReplaceAll);
        return 1;
      }
      break;
    default: return ui::kNotHandled;
  }
  switch (int(ui::commandId(w))) {
    case gui::ID_SAVE:
      control_->setModified(true);
      save(true);
      return 1;
    case gui::ID_SAVE_AS: saveAs(); return 1;
    case gui::ID_EXIT: return exit() ? 0 : 1;
    case 2413: switchRawFormatted(); return 1;
    case gui::ID_TOGGLE_TEXT_MODE: switchGraphicText(); return 0;
    case 2324:
    case 2325:
    case 2326:
      // A memo's notes follow its text in the control itself.
      if (memoField_ != 0) {
        if (ui::commandId(w) == 2324) control_->enterNote();
        return 1;
      }
      if (ui::commandId(w) == 2326)
        renumberFootnotes();
      else
        footnotesEdit(ui::commandId(w) == 2325);
      return 1;
    case 2319:
      if (LxFrame* f = frame(); f && !f->textMode) control_->command(2319);
      return 1;
    case 2320:
    case 2321:
    case 2322:
    case 2323:
    case 2327:
    case 2328: textTool(int(ui::commandId(w))); return 1;
    case 2407: toggleHorizontalScrollbar(); return 1;
    case 2284: return 0;  // the frame opens its Find dialog
    case 2287: search(true, false); return 1;
    case 2288: search(true, true); return 1;
    case 1041: pageSetup(); return 1;
    case 1042: paginate(); showPage(); return 1;
    case 1043:
    case 2408: print(); return 1;
    case 2416: ui::showHelp("textedit.htm", gui::cfgText(gui::SLOT_HELPPATH), ""); return 1;
    default: return 0;
  }
}

void installTextEditor() {
  // A new autosave interval restarts every editor's timer.
  static const bool reacting = [] {
    gui::addConfigReaction(shell::CFG_AUTOSAVE, [] {
      for (const auto& f : gui::frames::all())
        if (auto v = f->view.lock(); v && v->className() == kTextClass)
          static_cast<TextWindow*>(v.get())->setAutosave(autosaveSeconds());
    });
    return true;
  }();
  (void)reacting;
  installInputBand();
  installFontMapCommands();
  gui::viewOpeners().createTextView = [](LxFrame& frame) -> ui::WindowPtr {
    auto w = ui::createWindow<TextWindow>(frame);
    w->start();
    return w;
  };
}

}  // namespace lexmere::textgui
