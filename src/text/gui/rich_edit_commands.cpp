// The editing commands of the rich-edit controls (re_command, the menu
// identifiers 2277-2319), the formatting toggles and the clipboard.
#include <algorithm>

#include "shell/bridge.h"
#include "text/encoding_registry.h"
#include "text/gui/rich_edit.h"
#include "text/gui/rich_edit_hooks.h"
#include "text/gui/rich_edit_impl.h"
#include "text/lxm_plain.h"
#include "text/re_edit_rules.h"
#include "text/re_search.h"
#include "text/rtf_notes.h"
#include "text/rtf_writer.h"
#include "text/text_writer.h"
#include "ui/clipboard.h"

namespace lexmere::textgui {

using namespace text;

namespace {

constexpr unsigned kToggleStyles = kStyleBold | kStyleItalic | kStyleUnderline | kStyleSmallCaps | kStyleSuper | kStyleSub;

unsigned styleOf(re_effect e) {
  switch (e) {
    case re_effect::bold: return kStyleBold;
    case re_effect::italic: return kStyleItalic;
    case re_effect::underline: return kStyleUnderline;
    case re_effect::small_caps: return kStyleSmallCaps;
    case re_effect::superscript: return kStyleSuper;
    case re_effect::subscript: return kStyleSub;
  }
  return 0;
}

// The effects of the classic character format, from the style bits.
unsigned effectsOf(unsigned styles) {
  unsigned e = 0;
  for (re_effect x : {re_effect::bold, re_effect::italic, re_effect::underline, re_effect::small_caps,
                      re_effect::superscript, re_effect::subscript})
    if (styles & styleOf(x)) e |= re_effect_of(x).effect;
  return e;
}

unsigned stylesOf(unsigned effects, unsigned styles) {
  unsigned out = styles & ~kToggleStyles;
  for (re_effect x : {re_effect::bold, re_effect::italic, re_effect::underline, re_effect::small_caps,
                      re_effect::superscript, re_effect::subscript}) {
    const re_effect_bits b = re_effect_of(x);
    if ((effects & b.mask) == b.effect) out |= styleOf(x);
  }
  return out;
}

bool isLink(const char_format& f) { return f.link() && (f.styles & kStyleUnderline); }

// Applies a format change to the selection, or to what is typed next at an
// empty selection.
template <class F>
void changeSelection(RichEdit& c, F change) {
  RichEdit::Impl& d = c.impl();
  auto [start, end] = c.selection();
  if (start == end) {
    d.typingFormat = change(d.insertionFormat());
    return;
  }
  d.changeFormat(start, end, change);
}

void toggleEffect(RichEdit& c, re_effect e) {
  RichEdit::Impl& d = c.impl();
  auto [start, end] = c.selection();
  // The selection's format is that of its first character; a link keeps its format.
  const char_format first = start == end ? d.insertionFormat() : d.formats.format_at(d.iterAt(start));
  if (isLink(first)) return;
  const unsigned effects = re_toggled_effects(effectsOf(first.styles), e);
  const unsigned wanted = stylesOf(effects, 0);
  const re_effect_bits bits = re_effect_of(e);
  changeSelection(c, [&](char_format f) {
    if (isLink(f)) return f;
    // Only the bits of this effect's mask change.
    unsigned maskStyles = 0;
    for (re_effect x : {re_effect::bold, re_effect::italic, re_effect::underline, re_effect::small_caps,
                        re_effect::superscript, re_effect::subscript})
      if (re_effect_of(x).mask & bits.mask) maskStyles |= styleOf(x);
    f.styles = (f.styles & ~maskStyles) | (wanted & maskStyles);
    return f;
  });
}

void changeSize(RichEdit& c, int step) {
  const int maxPoints = encoding_default_size() / 2, minPoints = encoding_small_size() / 2;
  changeSelection(c, [&](char_format f) {
    const int twips = f.size * 10;
    const int now = step ? twips + kReSizeStepTwips * step : re_toggled_height(twips, maxPoints, minPoints);
    f.size = std::max(2, now / 10);
    return f;
  });
}

// The selection's RTF, each footnote number with its note as a footnote, as
// a document is saved.
std::string selectionRtf(RichEdit& c) {
  std::string rtf = c.rtf(true);
  if (!c.noteDocument || c.noteDocument->notes.empty()) return rtf;
  rtf_out doc = *c.noteDocument;
  doc.utf8_flavour = rtf.starts_with("{\\urtf");
  doc.buffer = std::move(rtf);
  return rtf_notes_to_footnotes(doc);
}

void copySelection(RichEdit& c) {
  auto [start, end] = c.selection();
  if (start == end) return;
  // A field's notes shown after its text go with the text as its notes,
  // not as lines of it.
  const unsigned flags = c.textMode() ? kReadTextMode : 0u;
  if (std::optional<std::string> noted = c.showsNotes() ? c.impl().selectionWithNotes(flags) : std::nullopt) {
    const unsigned rtfFlags = kRtfEveryLineEndIsParagraph | (c.textMode() ? kRtfRaw : 0u);
    ui::clipboardPutHtml(lxm_to_rtf_with_footnotes(*noted, c.textMode(), rtfFlags),
                         lxm_to_plain_utf8(*noted, c.textMode()));
    return;
  }
  ui::clipboardPutHtml(selectionRtf(c), lxm_to_plain_utf8(c.markup(0, "\n", true), c.textMode()));
}

void deleteSelection(RichEdit& c) {
  RichEdit::Impl& d = c.impl();
  auto [start, end] = c.selection();
  if (start == end) return;
  if ((c.eventMask() & RE_ENM_PROTECTED) && d.rangeProtected(start, end) && !d.confirmProtected()) return;
  d.history.open();
  d.erase(start, end);
  d.history.close();
  d.modified = true;
  d.notifyChange();
}

// Footnotes of pasted RTF go to the notes the control keeps: the edited
// document's note list, or a field's notes shown after its text. Where it
// keeps none, each note is left out with its number rather than run into
// the text.
void pasteRtf(RichEdit& c, const std::string& rtf) {
  if (rtf.find("\\footnote") == std::string::npos) {
    c.setRtf(rtf, true);
    return;
  }
  if (c.noteDocument) {
    rtf_out pasted;
    pasted.buffer = rtf;
    rtf_take_footnotes(pasted, c.noteDocument->notes.size());
    c.setRtf(pasted.buffer, true);
    for (std::string& note : pasted.notes) c.noteDocument->notes.push_back(std::move(note));
    return;
  }
  if (c.pasteNotedRtf(rtf)) return;
  c.setRtf(rtf_drop_footnotes(rtf), true);
}

void paste(RichEdit& c) {
  std::optional<std::string> clip = ui::clipboardGetRichText();
  if (!clip || clip->empty()) return;
  c.setLimit(re_limit_for_paste(c.limit(), static_cast<long>(clip->size()), c.length()));
  if (clip->starts_with("{\\rtf") || clip->starts_with("{\\urtf"))
    pasteRtf(c, *clip);
  else
    c.setMarkup(*clip, false, true);
  // What is typed next goes after the pasted text, in view.
  c.scrollToCaret();
}

void adjustWord(RichEdit& c) {
  const std::string word = c.wordAtCaret();
  if (const shell::BridgeResult r = shell::prg_call("ADJUST", "C", word); r.text) re_search_text_set(*r.text);
  copySelection(c);
}

// A double click copies the word at the caret the first click placed, and
// the text view never sees its second press. The view's own double click
// selects the toolkit's word on that press, before any handler of the
// GDK_2BUTTON_PRESS that follows it runs; so a gesture of the capture phase,
// which sees each press before the view does, claims the second press and
// copies the word there. The GDK_2BUTTON_PRESS is then consumed unseen.
void connectDoubleClick(RichEdit& c) {
  GtkGesture* presses = gtk_gesture_multi_press_new(GTK_WIDGET(c.view()));
  gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(presses), GDK_BUTTON_PRIMARY);
  gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(presses), GTK_PHASE_CAPTURE);
  g_signal_connect(presses, "pressed", G_CALLBACK(+[](GtkGestureMultiPress* g, int n, double, double, gpointer self) {
                     if (n != 2) return;
                     gtk_gesture_set_state(GTK_GESTURE(g), GTK_EVENT_SEQUENCE_CLAIMED);
                     adjustWord(*static_cast<RichEdit*>(self));
                   }),
                   &c);
  g_object_set_data_full(G_OBJECT(c.view()), "lexmere-double-click", presses, g_object_unref);
  g_signal_connect(c.view(), "button-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventButton* e, gpointer) -> gboolean {
                     return e->type == GDK_2BUTTON_PRESS && e->button == GDK_BUTTON_PRIMARY;
                   }),
                   nullptr);
}

void dehyphen(RichEdit& c) {
  auto [start, end] = c.selection();
  if (start == end) return;
  const std::string text = c.markup(0x10 | (c.textMode() ? kReadTextMode : 0u), "\r\n", true);
  const shell::BridgeResult r = shell::prg_call("DEHYPHEN", "C", text);
  if (!r.text) return;
  std::string rtf = rtf_header_new(c.textMode(), nullptr, true);
  rtf += "\\qj\n";
  rtf += lxm_to_rtf(*r.text, kRtfUtf8Flavour | (c.textMode() ? kRtfRaw : 0u));
  rtf += '}';
  c.setRtf(rtf, true);
}

void editLink(RichEdit& c) {
  RichEdit::Impl& d = c.impl();
  const long fno = c.prop("fno");
  c.eventMaskPush();
  auto link = c.linkRange();
  c.eventMaskPop();
  if (!reHooks().linkDialog) return;
  if (link && link->second > link->first) {
    c.setSelection(link->first, link->second - 1);
    const std::string text = c.rangeMarkup(link->first, link->second - 1, "\n");
    reHooks().linkDialog(c, true, text.size() > 2 ? text.substr(2) : std::string(), link->first, link->second - 1, fno);
    return;
  }
  auto [start, end] = c.selection();
  (void)d;
  if (start != end) reHooks().linkDialog(c, false, std::string(), start, end, fno);
}

void smartLink(RichEdit& c) {
  if (!c.hasProp("fno")) return;
  auto [start, end] = c.selection();
  if (start == end) c.selectWord();
  std::tie(start, end) = c.selection();
  if (c.linkRange()) return;
  const std::string inside = c.rangeMarkup(start, end, "\n");
  c.replaceRangeMarkup("\\X0" + inside + "\\x", start, end);
  if (reHooks().fieldEditCommit) reHooks().fieldEditCommit(c);
}

}  // namespace

bool RichEdit::command(int id, bool selectWordFirst) {
  if (id < 2277 || id > 2319) return false;
  if (selectWordFirst) selectWord();
  Impl& d = *impl_;
  switch (id) {
    case 2277:
      setSelection(0, -1);
      copySelection(*this);
      break;
    case 2278:
    case 2304: paste(*this); break;
    case 2297: {
      if (!validate()) break;
      if (reHooks().morphoAnalyseWord) reHooks().morphoAnalyseWord(*this);
      break;
    }
    case 2298: undo(); break;
    case 2299: redo(); break;
    case 2300: {
      const std::string text = original_;
      if (text.empty() || d.showsNotes)
        setMarkup(text);
      else
        setRtf(text);
      d.modified = true;
      break;
    }
    case 2301: copySelection(*this); break;
    case 2302: adjustWord(*this); break;
    case 2303:
      copySelection(*this);
      deleteSelection(*this);
      break;
    case 2305: deleteSelection(*this); break;
    case 2306:
      selectLine();
      deleteSelection(*this);
      break;
    case 2307: toggleEffect(*this, re_effect::bold); break;
    case 2308: changeSize(*this, 0); break;
    case 2309: toggleEffect(*this, re_effect::superscript); break;
    case 2310: toggleEffect(*this, re_effect::italic); break;
    case 2311: toggleEffect(*this, re_effect::small_caps); break;
    case 2312: toggleEffect(*this, re_effect::subscript); break;
    case 2313: toggleEffect(*this, re_effect::underline); break;
    case 2314: changeSize(*this, 1); break;
    case 2315: changeSize(*this, -1); break;
    case 2316: editLink(*this); break;
    case 2317: smartLink(*this); break;
    case 2318:
      if (textMode()) break;
      setProp("imeOn", 1);
      if (reHooks().imeActivate) reHooks().imeActivate(*this);
      break;
    case 2319: dehyphen(*this); break;
    default: return false;
  }
  return true;
}

// The text view's own clipboard signals go through the layer.
void connectClipboardSignals(RichEdit& c) {
  g_signal_connect(c.view(), "copy-clipboard", G_CALLBACK(+[](GtkTextView* v, gpointer self) {
                     g_signal_stop_emission_by_name(v, "copy-clipboard");
                     static_cast<RichEdit*>(self)->command(2301);
                   }),
                   &c);
  g_signal_connect(c.view(), "cut-clipboard", G_CALLBACK(+[](GtkTextView* v, gpointer self) {
                     g_signal_stop_emission_by_name(v, "cut-clipboard");
                     if (gtk_text_view_get_editable(v)) static_cast<RichEdit*>(self)->command(2303);
                   }),
                   &c);
  g_signal_connect(c.view(), "paste-clipboard", G_CALLBACK(+[](GtkTextView* v, gpointer self) {
                     g_signal_stop_emission_by_name(v, "paste-clipboard");
                     if (gtk_text_view_get_editable(v)) static_cast<RichEdit*>(self)->command(2304);
                   }),
                   &c);
  connectDoubleClick(c);
}

}  // namespace lexmere::textgui
