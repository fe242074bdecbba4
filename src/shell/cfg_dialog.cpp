/*
 * Models a settings dialog that edits either the program configuration (target "cfg") or an .inf
 * file's lines, working on a deep copy of whatever the target expression evaluates to. Pages hold
 * controls bound to keys such as "winfont[2][1]": value() reads a key from the working copy and
 * store() writes one back, refresh() copies a value into a control's shown field and flush()
 * stores the shown field again. List controls are rebuilt into child rows from their list value,
 * and their add and remove buttons change the list and rebuild it. apply() checks and flushes the
 * current page, then hands the copy to the live configuration or to INF_WRITE_FILE, so shown
 * values reach the copy only through flushes.
 */
#include "shell/cfg_dialog.h"

#include <fstream>
#include <map>
#include <sstream>

#include "runtime/core/host.h"
#include "runtime/core/macro.h"
#include "runtime/rtl/deep_clone.h"
#include "shell/cfg_slots.h"
#include "shell/config.h"
#include "shell/config_content.h"
#include "shell/dialog_model.h"
#include "shell/dialog_values.h"
#include "shell/legacy_utf8.h"
#include "shell/paths.h"
#include "shell/registered_call.h"
#include "runtime/core/file_replace.h"

namespace lexmere::shell {

namespace {

using xb::Item;

// One-based element numbers inside the .inf working copy: element 1 holds the lines and element 2
// the file path that infPath and INF_WRITE_FILE use. kInfLookupItem is the slot number that makes
// chooseFile shorten a path.
constexpr int kInfLinesItem = 1;
constexpr int kInfPathItem = 2;
constexpr int kCfgLookupSlot = 19;
constexpr int kInfLookupItem = 6;

// A key path split: "winfont[2][1]" is {"winfont", {2, 1}}.
struct KeyPath {
  std::string name;
  std::vector<size_t> index;
};

// Splits a key into its name and one-based indexes; "guicolors[3]" gives {"guicolors", {3}},
// "dictionary" gives an empty index list. An unclosed "[" ends the parse, and a non-numeric index
// such as "[x]" becomes 0, which elementAt rejects because indexes start at 1.
KeyPath parseKey(const std::string& key) {
  KeyPath k;
  size_t b = key.find('[');
  k.name = key.substr(0, b);
  while (b != std::string::npos) {
    size_t e = key.find(']', b);
    if (e == std::string::npos) break;
    k.index.push_back(static_cast<size_t>(std::strtoul(key.substr(b + 1, e - b - 1).c_str(), nullptr, 10)));
    b = key.find('[', e);
  }
  return k;
}

// Keys compare ASCII-case-insensitively, so "winfont" finds a stored "WINFONT" pair.
bool sameKey(const std::string& a, const std::string& b) { return xb::upperAscii(a) == xb::upperAscii(b); }

// A number as the configuration file writes it: its digits, no blanks.
std::string numberText(const Item& v) {
  // Integers are written without decimals; other numbers in fixed point with the item's own
  // decimals, or 2 when it has none, so 1.5 with no decimals becomes "1.50".
  if (v.isInteger()) return std::to_string(v.asInt());
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", v.decimals() > 0 ? v.decimals() : 2, v.asDouble());
  return buf;
}

// Nil, arrays and other types give an empty text, so such a value shows as an empty box.
std::string itemText(const Item& v) {
  if (v.isString()) return v.asString();
  if (v.isNumeric()) return numberText(v);
  if (v.isLogical()) return v.asLogical() ? ".T." : ".F.";
  return "";
}

// Each element goes through itemText, so {"a.lst", 12} with "," gives "a.lst,12".
std::string joined(const Item& list, const char* sep) {
  std::string out;
  for (size_t i = 0; i < list.arrayLen(); ++i) {
    if (i) out += sep;
    out += itemText(list.elements()[i]);
  }
  return out;
}

// A push button: its key (if any) names what it acts on, not a value.
bool isPlainButton(const CfgControl& c) { return c.cls == CfgClass::Button && c.style == 0; }

// Exact uppercase compare: it matches names that storeList pushed in uppercase or that the parsed
// content holds as such.
bool isFontKey(const std::string& key) { return key == "WINFONT" || key == "CJK_FONT" || key == "EXTFONT"; }

// The new value of an element whose old value is old: it keeps old's type.
Item following(const Item& old, const Item& v) {
  // Keeps a field's stored type when an edit box hands back text: old 10 with typed "12" becomes
  // the number 12, and old "x" with a number becomes its digits. Other combinations take v as it
  // is.
  if (old.isNumeric() && v.isString()) return val_of(v.asString());
  if (old.isString() && v.isNumeric()) return xb::str(numberText(v));
  return v;
}

// The element at the indexes inside v, or nullptr.
Item* elementAt(Item& v, const std::vector<size_t>& index, size_t depth) {
  // Walks depth levels of one-based indexes; depth 0 returns v itself. A non-array on the way or
  // an index outside 1..length gives nullptr.
  Item* e = &v;
  for (size_t i = 0; i < depth; ++i) {
    if (!e->isArray() || index[i] < 1 || index[i] > e->arrayLen()) return nullptr;
    e = &e->elements()[index[i] - 1];
  }
  return e;
}

// Stores v at the indexes inside list; an index one past the end appends.
void storeAt(Item& list, const std::vector<size_t>& index, const Item& v) {
  // Needs a non-empty index list; store() only calls it after finding indexes. For a two-element
  // list, index {3} appends, {4} is ignored, and {1} replaces element 1 keeping its type.
  Item* parent = elementAt(list, index, index.size() - 1);
  if (!parent || !parent->isArray()) return;
  size_t i = index.back();
  if (i >= 1 && i <= parent->arrayLen()) {
    Item& e = parent->elements()[i - 1];
    e = following(e, v);
  } else if (i == parent->arrayLen() + 1) {
    parent->asArray()->push(v);
  }
}

// Whether two values are the same: texts and numbers by value, lists
// element by element.
bool sameSetting(const Item& a, const Item& b) {
  // Values of different types never match, so the number 1 and the text "1" differ; two nils
  // match, and arrays must match in length and each element.
  if (a.isArray() || b.isArray()) {
    if (!a.isArray() || !b.isArray() || a.arrayLen() != b.arrayLen()) return false;
    for (size_t i = 0; i < a.arrayLen(); ++i)
      if (!sameSetting(a.elements()[i], b.elements()[i])) return false;
    return true;
  }
  if (a.isString() && b.isString()) return a.asString() == b.asString();
  if (a.isNumeric() && b.isNumeric()) return a.asDouble() == b.asDouble();
  if (a.isLogical() && b.isLogical()) return a.asLogical() == b.asLogical();
  return a.isNil() && b.isNil();
}

// Lines end at "\n" with a trailing "\r" removed, so "a\r\nb\n" gives {"a", "b"}: a final newline
// adds no empty line.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// A .inf line that holds marked-up text: a field's alias.
bool isAliasLine(std::string_view line) {
  // Leading blanks and tabs are skipped and the next 12 characters are compared
  // case-insensitively, so "  field_alias[2] = x" counts.
  const size_t key = line.find_first_not_of(" \t");
  return key != std::string_view::npos && xb::upperAscii(std::string(line.substr(key, 12))) == "FIELD_ALIAS[";
}

// A .inf line as the content box shows it: an alias as the views show it
// (one an earlier version wrote as UTF-8 as it is); other lines, file names
// among them, as they are.
std::string shownInfLine(const std::string& line) { return isAliasLine(line) ? utf8_text(line) : line; }

// Every line comes back with "\n", including the last.
std::string shownInfLines(const std::string& stored) {
  std::string out;
  for (const std::string& line : splitLines(stored)) out += shownInfLine(line) + "\n";
  return out;
}

// The .inf lines of what the content box holds: a line the user left as it
// was keeps its stored bytes; an alias line typed is stored as marked-up
// text.
std::string infLinesOf(const std::string& typed, const std::string& stored) {
  // Maps each stored line's shown form to its stored bytes; emplace keeps the first line when two
  // stored lines show alike.
  std::map<std::string, std::string> storedOf;
  for (std::string& line : splitLines(stored)) storedOf.emplace(shownInfLine(line), line);
  std::string out;
  for (const std::string& line : splitLines(typed)) {
    auto kept = storedOf.find(line);
    // A typed line identical to a shown stored line takes the stored bytes back; a new or edited
    // alias line is converted to marked-up text, and any other line is stored as typed.
    out += (kept != storedOf.end() ? kept->second : isAliasLine(line) ? marked_up_of_utf8(line) : line) + "\n";
  }
  return out;
}

}  // namespace

// isCfg_ is set when the target is "cfg" in any case. A target that throws leaves copy_ nil; one
// that evaluates to a non-array leaves copy_ unassigned. Defaults are loaded only for the
// configuration, where storeList compares against them.
CfgDialog::CfgDialog(std::string title, std::string target)
    : title_(std::move(title)), target_(std::move(target)), isCfg_(sameKey(target_, "cfg")) {
  // The working copy: nothing when the target does not evaluate.
  try {
    Item v = xb::macro::eval(target_);
    if (v.isArray()) copy_ = xb::rtl::deepClone(v);
  } catch (...) {
    copy_ = Item();
  }
  if (isCfg_) defaults_ = cfg_default_content();
  CfgPage first;
  if (isCfg_) {
    first.title = "Configuration file";
    // The file-name edit is bound to "_NAME", which value() and store() map to the CFG_FILE_READ
    // element rather than to a content pair.
    addFile(first, "Configuration file &name: ", "_NAME", CFG_FILE_READ, "Lexmere configuration files:config.*;*");
    addButton(first, "&Load", "cfg_load", [](CfgDialog& d, CfgControl&) { d.load(); });
    addButton(first, "&Save", "cfg_save", [](CfgDialog& d, CfgControl&) { d.save(); });
    addRowBreak(first);
    addLabel(first, "Configuration &file content:");
    addRowBreak(first);
    // "_CONTENT" shows the whole content as file text; storing into it reparses every line.
    addRichBox(first, "_CONTENT", CFG_CONTENT);
  } else {
    first.title = ".inf file content";
    addLabel(first, ".inf &file content:");
    addRowBreak(first);
    addRichBox(first, "_CONTENT", kInfLinesItem);
    addRowBreak(first);
    // Both leave the dialog: it is closed once they ran.
    addButton(first, "&Edit info as a text file", "inf_edit_text", [](CfgDialog& d, CfgControl&) {
      if (d.editInfAsText) d.editInfAsText();
      if (d.onCloseRequest) d.onCloseRequest();
    });
    addButton(first, "Edit file &description", "inf_edit_description", [](CfgDialog& d, CfgControl&) {
      if (d.editDescription) d.editDescription();
      if (d.onCloseRequest) d.onCloseRequest();
    });
  }
  // addPage numbers and refreshes these controls, so the constructor's page is already filled.
  addPage(std::move(first));
}

// "" for the configuration or for a copy that is too short to hold a path.
std::string CfgDialog::infPath() const {
  if (isCfg_ || !copy_.isArray() || copy_.arrayLen() < kInfPathItem) return "";
  return itemText(copy_.elements()[kInfPathItem - 1]);
}

// ---- builders ----

void CfgDialog::addLabel(CfgPage& p, const std::string& text) {
  // A leading "@" marks a heading and is stripped, so "@Colors" shows "Colors" with heading set.
  CfgControl c;
  c.cls = CfgClass::Static;
  c.heading = !text.empty() && text[0] == '@';
  c.text = c.heading ? text.substr(1) : text;
  p.controls.push_back(std::move(c));
}

void CfgDialog::addHeading(CfgPage& p, const std::string& text) {
  // Row breaks on both sides put the heading on a line of its own.
  addRowBreak(p);
  addLabel(p, "@" + text);
  addRowBreak(p);
}

// A row break carries no key and no id; refresh, flush and numberControls pass over it.
void CfgDialog::addRowBreak(CfgPage& p) {
  CfgControl c;
  c.rowBreak = true;
  p.controls.push_back(std::move(c));
}

namespace {

// A control bound to a key.
CfgControl bound(CfgClass cls, const std::string& key, int slot, int style = 0, const std::string& text = "") {
  CfgControl c;
  c.cls = cls;
  c.key = key;
  c.slot = slot;
  c.style = style;
  c.text = text;
  return c;
}

}  // namespace

void CfgDialog::addEdit(CfgPage& p, const std::string& key, int slot) {
  p.controls.push_back(bound(CfgClass::Edit, key, slot));
}

void CfgDialog::addCheck(CfgPage& p, const std::string& text, const std::string& key, int slot) {
  p.controls.push_back(bound(CfgClass::Button, key, slot, kCfgStyleCheck, text));
}

void CfgDialog::addColor(CfgPage& p, const std::string& key, int slot) {
  p.controls.push_back(bound(CfgClass::Button, key, slot, kCfgStyleColor));
}

// Without a key and with style 0 it is a plain button, which refresh, flush and controlByKey skip;
// list builders set its key afterwards to name the list or entry it acts on.
void CfgDialog::addButton(CfgPage& p, const std::string& text, const std::string& name, CfgCallback cb) {
  CfgControl c;
  c.cls = CfgClass::Button;
  c.text = text;
  c.callback = std::move(cb);
  c.callbackName = name;
  p.controls.push_back(std::move(c));
}

// Lays out label, "..." button and edit; the button shares the edit's key, and since it is a plain
// button controlByKey resolves that key to the edit.
void CfgDialog::addFile(CfgPage& p, const std::string& text, const std::string& key, int slot,
                        const std::string& filter) {
  addLabel(p, text);
  CfgControl b = bound(CfgClass::Button, key, slot, 0, "...");  // the key of the edit it fills
  b.filter = filter;
  b.callbackName = "cfg_choose_file";
  b.callback = [](CfgDialog& d, CfgControl& self) { d.chooseFile(self, d.controlByKey(self.key)); };
  p.controls.push_back(std::move(b));
  addEdit(p, key, slot);
  addRowBreak(p);
}

// The font box takes the value of its key as text like an edit.
void CfgDialog::addFont(CfgPage& p, const std::string& text, const std::string& key, int slot) {
  addLabel(p, text);
  p.controls.push_back(bound(CfgClass::FontBox, key, slot));
}

void CfgDialog::addRichBox(CfgPage& p, const std::string& key, int slot) {
  p.controls.push_back(bound(CfgClass::RichBox, key, slot));
}

void CfgDialog::addList(CfgPage& p, CfgClass cls, const std::string& key, int slot) {
  p.controls.push_back(bound(cls, key, slot));
}

// Renumbers the controls of all pages, then fills only the new page from the working copy.
void CfgDialog::addPage(CfgPage page) {
  pages_.push_back(std::move(page));
  numberControls();
  for (CfgControl& c : pages_.back().controls) refresh(c);
}

// Ids run on from kCfgFirstControlId across every page in order, so adding a page keeps the
// earlier ids; list children get theirs from nextChildId_ instead.
void CfgDialog::numberControls() {
  int id = kCfgFirstControlId;
  for (CfgPage& p : pages_)
    for (CfgControl& c : p.controls)
      if (!c.rowBreak) c.id = id++;
}

// Looks one level into list children, which is where rebuilt rows and their buttons live.
CfgControl* CfgDialog::controlById(int id) {
  for (CfgPage& p : pages_)
    for (CfgControl& c : p.controls) {
      if (c.id == id) return &c;
      for (CfgControl& k : c.children)
        if (k.id == id) return &k;
    }
  return nullptr;
}

// The first non-button match wins, searching pages in order and then each control's children.
CfgControl* CfgDialog::controlByKey(const std::string& key) {
  for (CfgPage& p : pages_)
    for (CfgControl& c : p.controls) {
      if (c.key == key && !isPlainButton(c)) return &c;
      for (CfgControl& k : c.children)
        if (k.key == key && !isPlainButton(k)) return &k;
    }
  return nullptr;
}

// ---- the working copy ----

xb::Item& CfgDialog::infLines() const {
  // With no lines element a shared nil is reset and returned, so a write into it is lost on the
  // next call. A non-array lines element is replaced by an empty array so INF_GET and INF_PUT get
  // a list.
  static Item none;
  if (!copy_.isArray() || copy_.arrayLen() < kInfLinesItem) return none = Item();
  Item& lines = copy_.elements()[kInfLinesItem - 1];
  if (!lines.isArray()) lines = Item::array();
  return lines;
}

// Looks for a two-element entry whose first element is text equal to name, ignoring case; plain
// text lines of the content never match. The pointer refers into copy_, so writes through it edit
// the working copy.
Item* CfgDialog::pairOf(const std::string& name) const {
  if (!copy_.isArray() || copy_.arrayLen() < CFG_CONTENT) return nullptr;
  Item& content = copy_.elements()[CFG_CONTENT - 1];
  for (Item& e : content.elements())
    if (e.arrayLen() == 2 && e.elements()[0].isString() && sameKey(e.elements()[0].asString(), name)) return &e;
  return nullptr;
}

// A deep clone, so editing the result never changes defaults_; nil when no default names this key.
Item CfgDialog::defaultOf(const std::string& name) const {
  for (const Item& e : defaults_.elements())
    if (e.arrayLen() == 2 && e.elements()[0].isString() && sameKey(e.elements()[0].asString(), name))
      return xb::rtl::deepClone(e.elements()[1]);
  return Item();
}

// For the configuration the value in the copy, or the default when the copy has no pair; for an
// .inf, INF_GET with "name[]", which asks for the list form, or nil when that call answers
// nothing.
Item CfgDialog::listValue(const std::string& name) const {
  if (isCfg_) {
    Item* pair = pairOf(name);
    return pair ? pair->elements()[1] : defaultOf(name);
  }
  if (auto r = call_registered("INF_GET", {infLines(), xb::str(name + "[]")})) return *r;
  return Item();
}

// An .inf list always goes through INF_PUT. For the configuration an existing pair is overwritten,
// a value equal to the default adds no pair so defaults stay out of the content, and any other
// value is appended as an uppercase {name, value} pair.
void CfgDialog::storeList(const std::string& name, const Item& list) {
  if (!isCfg_) {
    call_registered("INF_PUT", {infLines(), xb::str(name + "[]"), list});
    return;
  }
  if (Item* pair = pairOf(name)) {
    pair->elements()[1] = list;
  } else if (sameSetting(list, defaultOf(name))) {
    return;  // the value in effect already
  } else if (copy_.isArray() && copy_.arrayLen() >= CFG_CONTENT) {
    Item& content = copy_.elements()[CFG_CONTENT - 1];
    if (!content.isArray()) content = Item::array();
    content.asArray()->push(xb::makeArray({xb::str(xb::upperAscii(name)), list}));
  }
}

// Renders the working copy as file text. An .inf gives its lines one per line; configuration
// content gives text entries unchanged and pairs as "KEY = value".
std::string CfgDialog::contentText() const {
  if (!isCfg_) {
    std::string out;
    for (const Item& l : infLines().elements()) out += itemText(l) + "\n";
    return out;
  }
  std::string out;
  if (!copy_.isArray() || copy_.arrayLen() < CFG_CONTENT) return out;
  for (const Item& e : copy_.elements()[CFG_CONTENT - 1].elements()) {
    if (e.isString()) {
      out += e.asString() + "\n";
      continue;
    }
    if (e.arrayLen() != 2 || !e.elements()[0].isString()) continue;
    const std::string key = e.elements()[0].asString();
    const Item& v = e.elements()[1];
    if (v.isLogical()) {
      out += key + " = " + (v.asLogical() ? "ON" : "OFF") + "\n";
    } else if (isFontKey(key) && v.isArray()) {
      for (const Item& font : v.elements()) {
        size_t n = font.arrayLen();
        if (n == 4)
          out += "EXTFONT = " + itemText(font.elements()[0]) + ", " + itemText(font.elements()[1]) + "\n";
        else
          out += std::string(n >= 5 ? "CJK_FONT" : "WINFONT") + " = " + joined(font, ",") + "\n";
      }
    } else if (v.isArray()) {
      // LOGLEVELS is read back split at ",": it is written so.
      const char* sep = key == "LOGLEVELS" ? "," : ";";
      // Other lists join elements with ";" (LOGLEVELS with ","), nested lists with ",": {1, {2,
      // 3}} under KEY gives "KEY = 1;2,3".
      std::string line = key + " = ";
      for (size_t i = 0; i < v.arrayLen(); ++i) {
        if (i) line += sep;
        const Item& el = v.elements()[i];
        line += el.isArray() ? joined(el, ",") : itemText(el);
      }
      out += line + "\n";
    } else {
      out += key + " = " + itemText(v) + "\n";
    }
  }
  return out;
}

// A nil working copy answers nil for every key, which makes every control show empty or unchecked.
Item CfgDialog::value(const std::string& key) const {
  if (copy_.isNil()) return Item();
  if (key == "_NAME") return copy_.arrayLen() >= CFG_FILE_READ ? copy_.elements()[CFG_FILE_READ - 1] : Item();
  if (key == "_CONTENT") return xb::str(contentText());
  KeyPath k = parseKey(key);
  Item base;
  if (isCfg_) {
    // Configuration keys and indexed .inf keys read the whole list and then step into it by the
    // indexes; an index out of range gives nil.
    base = listValue(k.name);
  } else if (k.index.empty()) {
    // A plain .inf key is read as a single value through INF_GET.
    if (auto r = call_registered("INF_GET", {infLines(), xb::str(k.name)})) base = *r;
  } else {
    base = listValue(k.name);
  }
  Item* e = elementAt(base, k.index, k.index.size());
  return e ? *e : Item();
}

// Like value(), a nil copy takes nothing.
void CfgDialog::store(const std::string& key, const Item& v) {
  if (copy_.isNil()) return;
  if (key == "_NAME") {
    if (copy_.arrayLen() >= CFG_FILE_READ) copy_.elements()[CFG_FILE_READ - 1] = v;
    return;
  }
  if (key == "_CONTENT") {
    // The text is split into lines and replaces the whole content: parsed into pairs for the
    // configuration, kept as text lines for an .inf.
    std::vector<std::string> lines = splitLines(itemText(v));
    if (isCfg_) {
      Item content = Item::array();
      cfg_lines_to_content(lines, content);
      if (copy_.arrayLen() >= CFG_CONTENT) copy_.elements()[CFG_CONTENT - 1] = content;
    } else if (copy_.arrayLen() >= kInfLinesItem) {
      std::vector<Item> items;
      for (std::string& l : lines) items.push_back(xb::str(std::move(l)));
      copy_.elements()[kInfLinesItem - 1] = Item::array(std::move(items));
    }
    return;
  }
  KeyPath k = parseKey(key);
  // A plain .inf key is rewritten through INF_PUT, typed like the value INF_GET reads for it.
  if (!isCfg_ && k.index.empty()) {
    Item old;
    if (auto r = call_registered("INF_GET", {infLines(), xb::str(k.name)})) old = *r;
    call_registered("INF_PUT", {infLines(), xb::str(k.name), following(old, v)});
    return;
  }
  if (k.index.empty()) {
    if (Item* pair = pairOf(k.name)) {
      // An existing pair keeps its type; a key with a default goes through storeList, which drops
      // it again when it equals the default.
      pair->elements()[1] = following(pair->elements()[1], v);
    } else if (Item def = defaultOf(k.name); !def.isNil()) {
      storeList(k.name, following(def, v));
    } else if (v.isString()) {
      // A new key's text is typed as reading the file would type it.
      Item typed = Item::array();
      // Parses the one line "NAME = text" as the file reader would, so "ON" can become a truth
      // value; unless the parse yields exactly one pair, the text is stored as typed.
      cfg_lines_to_content({xb::upperAscii(k.name) + " = " + v.asString()}, typed);
      storeList(k.name, typed.arrayLen() == 1 && typed.elements()[0].arrayLen() == 2 ? typed.elements()[0].elements()[1]
                                                                                     : v);
    } else {
      storeList(k.name, v);
    }
    return;
  }
  // A copy: storeList compares it with the value it replaces.
  Item list = xb::rtl::deepClone(listValue(k.name));
  // A list that does not exist yet (not an array) is never created by an indexed key.
  if (!list.isArray()) return;
  storeAt(list, k.index, v);
  storeList(k.name, list);
}

// ---- controls ----

void CfgDialog::refresh(CfgControl& c) {
  // Row breaks, keyless controls and plain buttons hold no value; list controls rebuild their rows
  // instead of taking a value.
  if (c.rowBreak || c.key.empty() || isPlainButton(c)) return;
  if (c.cls == CfgClass::WinFonts || c.cls == CfgClass::Lookups || c.cls == CfgClass::Aliases) {
    rebuildList(c);
    return;
  }
  // Checkboxes show true only for a logical true value, colors show 0 for a non-number, and other
  // controls show text: converted from marked-up text for markedUp edits, and through
  // shownInfLines for the .inf content box.
  Item v = value(c.key);
  if (c.style == kCfgStyleCheck)
    c.shown = xb::lgc(v.isLogical() && v.asLogical());
  else if (c.style == kCfgStyleColor)
    c.shown = v.isNumeric() ? v : xb::num(0);
  else if (c.markedUp)
    c.shown = xb::str(utf8_text(itemText(v)));
  else if (!isCfg_ && c.key == "_CONTENT")
    c.shown = xb::str(shownInfLines(itemText(v)));
  else
    c.shown = xb::str(itemText(v));
}

// Writes a control's shown value back into the working copy; list controls flush each of their
// rows.
void CfgDialog::flush(CfgControl& c) {
  if (c.rowBreak || c.key.empty() || isPlainButton(c)) return;
  switch (c.cls) {
    case CfgClass::WinFonts:
    case CfgClass::Lookups:
    case CfgClass::Aliases:
      for (CfgControl& k : c.children) flush(k);
      return;
    case CfgClass::Edit:
      if (c.markedUp) {
        // An unchanged text keeps its bytes (an earlier version's UTF-8
        // too): only what the user typed is converted.
        const std::string stored = itemText(value(c.key));
        const std::string typed = itemText(c.shown);
        // Comparing with the shown form of the stored text keeps an unchanged value's bytes even
        // when converting back would alter them.
        if (typed != utf8_text(stored)) store(c.key, xb::str(marked_up_of_utf8(typed)));
        return;
      }
      store(c.key, c.shown);
      return;
    case CfgClass::RichBox:
      if (!isCfg_ && c.key == "_CONTENT") {
        const std::string stored = itemText(value(c.key));
        const std::string typed = itemText(c.shown);
        // An unchanged content box stores nothing; otherwise infLinesOf keeps the stored bytes of
        // each line left as it was.
        if (typed != shownInfLines(stored)) store(c.key, xb::str(infLinesOf(typed, stored)));
        return;
      }
      store(c.key, c.shown);
      return;
    case CfgClass::Button:
    case CfgClass::FontBox: store(c.key, c.shown); return;
    default:
      // Only controls of another class that carry a key reach this box; keyless labels return at
      // the top.
      xb::host().messageBox("cfg_control_flush: unsupported control " + c.key, "Lexmere error message",
                            xb::Buttons::Ok, xb::Icon::Error);
  }
}

void CfgDialog::refreshAll() {
  for (CfgPage& p : pages_)
    for (CfgControl& c : p.controls) refresh(c);
  // true tells the listener that the controls were refreshed as a whole.
  if (onRefreshed) onRefreshed(true);
}

// An out-of-range page number flushes nothing.
void CfgDialog::flushPage(size_t page) {
  if (page < pages_.size())
    for (CfgControl& c : pages_[page].controls) flush(c);
}

// Finds an edit whose stored value is a number but whose shown text does not parse as one. The
// error names it by the last label before it, or by its key, with leading blanks removed. List
// rows are checked through their children.
bool CfgDialog::numbersHoldNumbers(const std::vector<CfgControl>& controls) const {
  const CfgControl* label = nullptr;  // an edit's label stands before it
  for (const CfgControl& c : controls) {
    if (c.cls == CfgClass::WinFonts || c.cls == CfgClass::Lookups || c.cls == CfgClass::Aliases) {
      if (!numbersHoldNumbers(c.children)) return false;
      continue;
    }
    if (c.cls == CfgClass::Static && !c.rowBreak) label = &c;
    if (c.cls != CfgClass::Edit || c.markedUp || c.key.empty() || !c.shown.isString()) continue;
    if (!value(c.key).isNumeric() || parse_field_number(c.shown.asString())) continue;
    std::string name = dialog_prompt_text(label ? label->text : c.key);
    name.erase(0, name.find_first_not_of(' '));
    xb::host().messageBox(name + ": \"" + c.shown.asString() + "\" is not a number", "Lexmere error message",
                          xb::Buttons::Ok, xb::Icon::Error);
    return false;
  }
  return true;
}

void CfgDialog::apply() {
  // A number field holding no number would be stored as 0: nothing is
  // applied, and the box names the field.
  if (current_ < pages_.size() && !numbersHoldNumbers(pages_[current_].controls)) return;
  // The working copy is updated first, so a nil copy returns only after the flush has done
  // nothing.
  flushPage(current_);
  if (copy_.isNil()) return;
  if (isCfg_) {
    Item cfg = cfg_array();
    if (!cfg.isArray() || cfg.arrayLen() < CFG_CONTENT) return;
    // The live configuration array gets the file name and a clone of the content, then
    // cfg_parse_content applies them; the clone keeps later dialog edits out of it.
    cfg.elements()[CFG_FILE_READ - 1] = copy_.elements()[CFG_FILE_READ - 1];
    cfg.elements()[CFG_CONTENT - 1] = xb::rtl::deepClone(copy_.elements()[CFG_CONTENT - 1]);
    cfg_parse_content(cfg);
  } else if (copy_.arrayLen() >= kInfPathItem) {
    // The .inf lines are written to the path held in element 2.
    call_registered("INF_WRITE_FILE", {copy_.elements()[kInfLinesItem - 1], copy_.elements()[kInfPathItem - 1]});
  }
  if (onApplied) onApplied();
}

void CfgDialog::selectPage(size_t page) {
  // Selecting the page already shown does nothing.
  if (page >= pages_.size() || page == current_) return;
  // The page left is stored before the others refresh, so a value edited there shows on the
  // others, including the one selected; the page left is not refreshed.
  flushPage(current_);
  for (size_t i = 0; i < pages_.size(); ++i)
    if (i != current_)
      for (CfgControl& c : pages_[i].controls) refresh(c);
  current_ = page;
  if (onRefreshed) onRefreshed(true);
}

// Reads the file named by the name edit's shown text rather than the stored name, in binary so
// bytes reach the parser unchanged.
bool CfgDialog::load() {
  CfgControl* name = controlByKey("_NAME");
  std::string path = name ? itemText(name->shown) : "";
  std::ifstream in(path, std::ios::binary);
  if (path.empty() || !in) {
    xb::host().messageBox("File " + path + " does not exist.", "Lexmere error message", xb::Buttons::Ok,
                          xb::Icon::Error);
    return false;
  }
  std::ostringstream buf;
  buf << in.rdbuf();
  // Storing the content replaces all pairs, and refreshAll shows them on every page.
  store("_NAME", xb::str(path));
  store("_CONTENT", xb::str(buf.str()));
  refreshAll();
  return true;
}

// Saves the content box's shown text, not the working copy; unflushed edits on other pages are not
// written.
bool CfgDialog::save() {
  CfgControl* name = controlByKey("_NAME");
  CfgControl* content = controlByKey("_CONTENT");
  std::string path = name ? itemText(name->shown) : "";
  // An empty name or no content box fails without a message, and declining to overwrite returns
  // false too.
  if (path.empty() || !content) return false;
  if (path_exists(path) &&
      xb::host().messageBox("A file with this name already exists.\nDo you wish to overwrite it?",
                            "Save configuration file", xb::Buttons::YesNo, xb::Icon::Question) != xb::ID_YES)
    return false;
  std::string text;
  // Lines are rejoined with "\n", so CRLF endings in the box are written as LF.
  for (const std::string& l : splitLines(itemText(content->shown))) text += l + "\n";
  if (!xb::replaceFileContents(path, text)) {
    xb::host().messageBox("Can't open file " + path + " for writing.\nPlease check if it is a read-only file.",
                          "Lexmere error message", xb::Buttons::Ok, xb::Icon::Error);
    return false;
  }
  return true;
}

// Fills the edit only; the value reaches the copy when the page is flushed.
void CfgDialog::chooseFile(CfgControl& button, CfgControl* edit) {
  if (!edit) return;
  xb::FileDialogRequest req;
  req.title = "Choose a file";
  req.filter = button.filter;
  req.initialDir = program_dir();
  req.save = false;
  std::optional<std::string> chosen = xb::host().fileDialog(req);
  if (!chosen) return;
  std::string path = *chosen;
  // For an .inf lookup file, a table picked from the .inf's own folder is kept as its bare name;
  // any other folder keeps the full path.
  if (!isCfg_ && button.slot == kInfLookupItem) {
    // A table in the .inf's own folder is named without its folder.
    std::string infDir = path_dirname(infPath());
    if (!infDir.empty() && path_dirname(path) == infDir) path = path_basename(path);
  }
  edit->shown = xb::str(path);
  // The full chosen path, not the shortened one, is checked with TRUEDBF and opened with BROWSENEW
  // when it is a table.
  if (auto isTable = call_registered("TRUEDBF", {xb::str(*chosen)}); isTable && isTable->isLogical() &&
                                                                      isTable->asLogical())
    call_registered("BROWSENEW", {xb::str(*chosen)});
  // false: only shown values changed, nothing was rebuilt.
  if (onRefreshed) onRefreshed(false);
}

// ---- list controls ----

namespace {

// Rows of a list entry: {label, index inside the entry, file filter ("" for
// a plain edit), font edit, marked-up text}.
struct EntryRow {
  // Each row names the entry element it edits by its one-based item number; a non-empty filter
  // makes it a file row.
  const char* label;
  size_t item;
  const char* filter;
  bool font;
  bool markedUp = false;
};

}  // namespace

// Builds a list control's rows from its current list value; entry u, item i edits the key
// "key[u][i]", so each row binds to one element of one entry. Rebuilding discards the old children
// and takes fresh ids from nextChildId_.
void CfgDialog::rebuildList(CfgControl& list) {
  list.children.clear();
  Item v = listValue(list.key);
  std::string key = list.key;
  // Moves the built controls into the list's children and numbers all but row breaks.
  auto childPage = [&](CfgPage& p) {
    for (CfgControl& k : p.controls) {
      if (!k.rowBreak) k.id = nextChildId_++;
      list.children.push_back(std::move(k));
    }
    p.controls.clear();
  };
  CfgPage rows;
  // The remove button's key is the entry key, such as "lookup[2]", which removeListEntry parses.
  auto remover = [&](const std::string& text, const std::string& entryKey) {
    addButton(rows, text, "cfg_remove_entry", [](CfgDialog& d, CfgControl& self) { d.removeListEntry(self.key); });
    rows.controls.back().key = entryKey;
  };
  // File rows get label, "..." and edit; font rows a label, a chooser button and an edit; other
  // rows a label and an edit, marked-up when the row says so.
  auto addRows = [&](size_t u, const std::vector<EntryRow>& table) {
    for (const EntryRow& r : table) {
      std::string k = key + "[" + std::to_string(u) + "][" + std::to_string(r.item) + "]";
      if (*r.filter) {
        addFile(rows, r.label, k, list.slot, r.filter);
      } else if (r.font) {
        addLabel(rows, r.label);
        // k is captured by value because the button runs after this call has returned.
        addButton(rows, "...", "cfg_choose_font", [k](CfgDialog& d, CfgControl&) {
          CfgControl* edit = d.controlByKey(k);
          if (!edit || !d.chooseFont) return;
          if (auto face = d.chooseFont(itemText(edit->shown))) {
            edit->shown = xb::str(*face);
            if (d.onRefreshed) d.onRefreshed(false);
          }
        });
        addEdit(rows, k, list.slot);
        addRowBreak(rows);
      } else {
        addLabel(rows, r.label);
        addEdit(rows, k, list.slot);
        rows.controls.back().markedUp = r.markedUp;
        addRowBreak(rows);
      }
    }
  };
  for (size_t u = 1; u <= v.arrayLen(); ++u) {
    const Item& entry = v.elements()[u - 1];
    std::string entryKey = key + "[" + std::to_string(u) + "]";
    size_t n = entry.arrayLen();
    switch (list.cls) {
      case CfgClass::WinFonts:
        // Only a first entry of three elements counts as the default font; an entry of 5 or more
        // is a CJK font. Any other is a standard font, marked external when it holds exactly 4
        // elements, so entry 2 of 4 elements becomes "Font 2 (external)" with edits winfont[2][2],
        // winfont[2][1] and winfont[2][3].
        if (u == 1 && n == 3) {
          addHeading(rows, "Default font");
          addRows(u, {{"Proportional font: ", 2, "", true},
                      {"Monospaced font: ", 3, "", true},
                      {"Conversion table: ", 1, "*.lst;*", false}});
        } else if (n >= 5) {
          addHeading(rows, "Font " + std::to_string(u) + " (CJK)");
          remover("Remove entry", entryKey);
          addRowBreak(rows);
          addRows(u, {{"Font: ", 3, "", true},
                      {"DBCS code: ", 1, "", false},
                      {"Character set: ", 5, "", false},
                      {"Character names database: ", 4, "*.dbf;*", false},
                      {"Conversion table: ", 2, "*.tbl;*", false}});
        } else {
          addHeading(rows, "Font " + std::to_string(u) + (n == 4 ? " (external)" : ""));
          remover("Remove entry", entryKey);
          addRowBreak(rows);
          addRows(u, {{"Font: ", 2, "", true},
                      {"Conversion table: ", 1, "*.lst;*", false},
                      {"Unicode ranges: ", 3, "", false}});
        }
        break;
      case CfgClass::Lookups:
        addHeading(rows, "Lookup database " + std::to_string(u));
        remover("Remove entry", entryKey);
        addRowBreak(rows);
        // Configuration lookups hold {file, field}; .inf lookups hold {reference id, file}, so
        // item numbers differ.
        if (isCfg_)
          addRows(u, {{"File: ", 1, "*.dbf;*", false}, {"Field: ", 2, "", false}});
        else
          addRows(u, {{"    &Reference ID: ", 1, "", false}, {"File: ", 2, "*.dbf;*", false}});
        break;
      default:  // aliases
        remover("&Remove alias", entryKey);
        addRowBreak(rows);
        addRows(u, {{"    &Field name: ", 1, "", false}, {"F&ield alias: ", 2, "", false, true}});
        break;
    }
  }
  addRowBreak(rows);
  // The template is cloned on each click, so entries added twice do not share one array.
  auto adder = [&](const std::string& text, Item entry) {
    addButton(rows, text, "cfg_add_entry",
              [entry](CfgDialog& d, CfgControl& self) { d.addListEntry(self.key, xb::rtl::deepClone(entry)); });
    // The add button's key is the list key, which addListEntry looks up.
    rows.controls.back().key = key;
  };
  switch (list.cls) {
    case CfgClass::WinFonts:
      adder("Add a standard &font", xb::makeArray({xb::str(""), xb::str("")}));
      adder("A&dd a CJK font", default_cjk_font());
      adder("Add an &external font", xb::makeArray({xb::str(""), xb::str(""), Item(), xb::str("extfont")}));
      break;
    case CfgClass::Lookups:
      adder("A&dd a lookup database", isCfg_ ? xb::makeArray({xb::str(""), xb::str("")})
                                               : xb::makeArray({xb::num(0), xb::str("Enter a database name here.")}));
      break;
    default: adder("A&dd an alias", xb::makeArray({xb::str("FIELD_NAME"), xb::str("Field Alias")})); break;
  }
  childPage(rows);
  // Children are refreshed after being moved in, so their shown values come from the updated list.
  for (CfgControl& k : list.children) refresh(k);
}

// Searches top-level controls only, where list controls are placed.
CfgControl* CfgDialog::listControl(const std::string& key) {
  for (CfgPage& p : pages_)
    for (CfgControl& c : p.controls)
      if (c.key == key && (c.cls == CfgClass::WinFonts || c.cls == CfgClass::Lookups || c.cls == CfgClass::Aliases))
        return &c;
  return nullptr;
}

// Rows typed on the current page are flushed first, since the rebuild discards them; the list is
// cloned so storeList compares the new list against the unchanged old one.
void CfgDialog::addListEntry(const std::string& listKey, Item entry) {
  CfgControl* list = listControl(listKey);
  if (!list) return;
  flushPage(current_);
  Item v = listValue(listKey);
  v = v.isArray() ? xb::rtl::deepClone(v) : Item::array();
  // A nil template adds an empty entry.
  v.asArray()->push(entry.isNil() ? Item::array() : entry);
  storeList(listKey, v);
  rebuildList(*list);
  if (onRefreshed) onRefreshed(true);
}

// Only keys with exactly one index, such as "winfont[3]", name an entry; a removed index out of
// range does nothing.
void CfgDialog::removeListEntry(const std::string& entryKey) {
  KeyPath k = parseKey(entryKey);
  if (k.index.size() != 1) {
    xb::host().messageBox("cfg_remove_entry: Internal program error.", "Lexmere error message", xb::Buttons::Ok,
                          xb::Icon::Error);
    return;
  }
  CfgControl* list = listControl(k.name);
  if (!list) return;
  flushPage(current_);
  Item v = listValue(k.name);
  if (!v.isArray() || k.index[0] < 1 || k.index[0] > v.arrayLen()) return;
  v = xb::rtl::deepClone(v);
  std::vector<Item>& items = v.asArray()->items;
  // Later entries move down one place, and the rebuild renumbers their keys.
  items.erase(items.begin() + static_cast<long>(k.index[0] - 1));
  storeList(k.name, v);
  rebuildList(*list);
  if (onRefreshed) onRefreshed(true);
}

// Runs the callback of the control with this id; unknown ids and controls without a callback are
// ignored.
void CfgDialog::click(int id) {
  CfgControl* c = controlById(id);
  if (!c || !c->callback) return;
  // The callback may rebuild the list the control belongs to: it runs on
  // a copy.
  CfgControl self = *c;
  self.children.clear();
  self.callback(*this, self);
}

// ---- the configuration dialog's pages ----

std::unique_ptr<CfgDialog> configuration_dialog_model() {
  // Its pages follow the constructor's "Configuration file" page, so page indexes used by
  // selectPage start with that page.
  auto d = std::make_unique<CfgDialog>("Configuration", "cfg");
  using D = CfgDialog;

  CfgPage general{"General", {}};
  D::addLabel(general, "&Path to dictionary files: ");
  D::addEdit(general, "dictionary", 8);
  D::addRowBreak(general);
  D::addLabel(general, "Path to database &registry: ");
  D::addEdit(general, "dbreg_path", 6);
  D::addRowBreak(general);
  D::addLabel(general, "&Width of variable fields to take into account while indexing: ");
  D::addEdit(general, "varwidth", 31);
  D::addRowBreak(general);
  D::addCheck(general, "&Show toolbar by default", "toolbar", 29);
  D::addHeading(general, "&Database editing");
  D::addCheck(general, "&Show numeric fields by default", "numeric", 20);
  D::addRowBreak(general);
  D::addLabel(general, "Default &BROWSE column width: ");
  D::addEdit(general, "memowidth", 32);
  D::addLabel(general, " characters");
  D::addHeading(general, "&Text editing");
  D::addLabel(general, "&Text autosave interval: ");
  D::addEdit(general, "autosave", 3);
  D::addLabel(general, " seconds");
  D::addRowBreak(general);
  D::addHeading(general, "C&olors");
  D::addCheck(general, "&Use system default colors", "syscolors", 28);
  D::addRowBreak(general);
  // Element 10 of guicolors has no button.
  static const std::pair<int, const char*> kColorRows[][2] = {
      {{1, "Text foreground"}, {2, "Text background"}},       {{3, "Deleted foreground"}, {4, "Deleted background"}},
      {{5, "Cursor foreground"}, {6, "Cursor background"}},   {{8, "Frozen foreground"}, {9, "Frozen background"}},
      {{14, "Selection background"}, {0, nullptr}},           {{12, "Label foreground"}, {13, "Label background"}},
      {{7, "Active edit box"}, {11, "Background paper"}},
  };
  // Each row adds a color button bound to "guicolors[n]" followed by its label; the null-labelled
  // half leaves the selection color alone on its row.
  for (const auto& row : kColorRows) {
    for (const auto& [element, label] : row) {
      if (!label) continue;
      D::addColor(general, "guicolors[" + std::to_string(element) + "]", 14);
      D::addLabel(general, label);
    }
    D::addRowBreak(general);
  }
  d->addPage(std::move(general));

  CfgPage fonts{"Fonts", {}};
  D::addLabel(fonts, "&Normal font size: ");
  D::addEdit(fonts, "fontsizemax", 12);
  D::addLabel(fonts, " points");
  D::addRowBreak(fonts);
  D::addLabel(fonts, "&Small font size: ");
  D::addEdit(fonts, "fontsizemin", 13);
  D::addLabel(fonts, " points");
  D::addRowBreak(fonts);
  D::addList(fonts, CfgClass::WinFonts, "winfont", 33);
  d->addPage(std::move(fonts));

  CfgPage keyboard{"Keyboard", {}};
  D::addFile(keyboard, "&Keyboard layout file:      ", "keyboard", 17, "Keyboard layout files:k*.str;*.dbf;*");
  d->addPage(std::move(keyboard));

  CfgPage lookups{"Lookup databases", {}};
  D::addList(lookups, CfgClass::Lookups, "lookup", kCfgLookupSlot);
  d->addPage(std::move(lookups));
  return d;
}

// ---- layout ----

CfgSize cfg_control_preferred_size(const CfgControl& c, bool shortValue, const CfgTextWidth& width, int lineHeight) {
  // Only the first "&" is removed, since it marks the access key: "&Load" is measured as "Load".
  auto plain = [](std::string t) {
    size_t amp = t.find('&');
    if (amp != std::string::npos) t.erase(amp, 1);
    return t;
  };
  // A checkbox adds room for its box, a color button is a fixed 32 wide, and a plain button adds
  // 32 to its text width.
  switch (c.cls) {
    case CfgClass::Static: return {width(plain(c.text)), lineHeight};
    case CfgClass::Button:
      if (c.style == kCfgStyleCheck) return {width(plain(c.text)) + 24, lineHeight + 4};
      if (c.style == kCfgStyleColor) return {32, lineHeight + 4};
      return {width(plain(c.text)) + 32, lineHeight + 10};
    // A short value is sized to hold "999999"; otherwise the width is -1 rather than a measured
    // one.
    case CfgClass::Edit: return {shortValue ? width("999999") + 8 : -1, lineHeight + 4};
    case CfgClass::FontBox: return {shortValue ? width("999999") + 8 : -1, lineHeight + 8};
    // List controls, rich boxes and any other class get a fixed 288 by 256.
    default: return {288, 256};
  }
}

}  // namespace lexmere::shell
