// Small script-level user-interface functions: LXMESSAGE, DLGSTRING, the
// recent-character lists, field-name normalisation, the working-time
// summary, the glottochronology field list, SYNTBOX and COMPOUND.
#include "shell/script_prompts.h"

#include <glib.h>

#include <algorithm>
#include <cstdio>

#include "runtime/core/registry.h"
#include "shell/dialog_functions.h"
#include "shell/dialog_model.h"
#include "shell/registered_call.h"
#include "shell/script_call.h"

namespace lexmere::shell {

namespace {

using xb::Args;
using xb::Item;

// LXMESSAGE(cText [, cTitle or nStyle [, xButtons]]): the button pressed.
Item fnLxMessage(Args& a) {
  // With three or more arguments the second is the title and the third the buttons; with fewer, a
  // numeric second is the buttons and a string second the title; buttons otherwise stay 128.
  std::string title;
  Item buttons = xb::num(128);
  if (a.size() >= 3) {
    title = std::string(a.strAt(1));
    buttons = a[2];
  } else if (a.isNumeric(1)) {
    buttons = a[1];
  } else if (a.isString(1)) {
    title = std::string(a.strAt(1));
  }
  // The box's handlers may switch the current table: the one that was
  // current comes back.
  Item before = call_registered("LXDBFNAMEEXT").value_or(Item());
  // Without a registered C_LXMESSAGE no box shows and the answer is nil, but the table check below
  // still runs.
  const xb::Function* box = xb::Registry::global().find("C_LXMESSAGE");
  const Item args[] = {xb::str(std::string(a.strAt(0))), xb::str(title), buttons};
  Item answer = box ? xb::callFunction(*box, args) : Item();
  // Only a non-empty name taken before counts: when LXDBFNAMEEXT then gives another name or no
  // string, LXUSE reopens the earlier table.
  if (before.isString() && !before.asString().empty()) {
    Item now = call_registered("LXDBFNAMEEXT").value_or(Item());
    if (!now.isString() || now.asString() != before.asString()) call_registered("LXUSE", {before});
  }
  return answer;
}

// DLGSTRING(cTitle, cPrompt): the text typed, "" when cancelled.
Item fnDlgString(Args& a) {
  // A cancelled dialog and an empty entry both come back as "".
  auto s = dialog_ask_string(std::string(a.strAt(0)), std::string(a.strAt(1)));
  return xb::str(s.value_or(std::string()));
}

// FREQARRADD(aList, cKey): counts the key; the list stays sorted by count,
// highest first, keys of equal count in the order they came.
Item fnFreqArrAdd(Args& a) {
  // A first argument that is no array gives 0 and changes nothing; otherwise the answer is the
  // list's length after the update.
  xb::ArrayObj* list = a[0].asArray();
  if (!list) return xb::num(0);
  const Item& key = a[1];
  bool found = false;
  for (Item& row : list->items) {
    std::span<Item> pair = row.elements();
    // A non-string cKey never matches, so it is appended as a new row on every call.
    if (pair.size() >= 2 && pair[0].isString() && key.isString() && pair[0].asString() == key.asString()) {
      pair[1] = xb::num(pair[1].asInt() + 1);
      found = true;
      break;
    }
  }
  if (!found) list->items.push_back(xb::makeArray({key, xb::num(1)}));
  // stable_sort keeps equal counts in their present order, so a new key with count 1 stays behind
  // older keys with count 1; a row shorter than two elements counts as 0.
  std::stable_sort(list->items.begin(), list->items.end(), [](const Item& x, const Item& y) {
    auto count = [](const Item& r) { return r.arrayLen() >= 2 ? r.elements()[1].asInt() : 0; };
    return count(x) > count(y);
  });
  return xb::num(int64_t(list->items.size()));
}

// FREQARR2STRING(aList [, n = 64]): the first n keys joined.
Item fnFreqArr2String(Args& a) {
  // Every row uses up one of the n, even one without a string key: with n = 2 and rows "a", a
  // number, "b", the result is "a".
  int64_t n = a.isNumeric(1) ? a.intAt(1) : 64;
  std::string out;
  for (const Item& row : a[0].elements()) {
    if (n-- <= 0) break;
    if (row.arrayLen() >= 1 && row.elements()[0].isString()) out += row.elements()[0].asString();
  }
  return xb::str(out);
}

Item fnStdFieldName(Args& a) { return xb::str(std_field_name(a.strAt(0))); }

Item fnTickCount(Args& a) { return xb::str(tick_count_text(a.intAt(0), a.intAt(1))); }

bool isNumericType(const Item& t) {
  std::string_view s = t.str();
  return s == "N" || s == "F" || s == "I";
}

// GLOTTORANGE(cRange): the fields of a glottochronology run.
Item fnGlottoRange(Args& a) {
  std::vector<Item> out;
  // A FIELDRANGE answer with no elements means every field, 1 to FCOUNT, in order.
  Item range = call_registered("FIELDRANGE", {xb::str(std::string(a.strAt(0))), xb::lgc(false)}).value_or(Item());
  if (range.arrayLen() == 0) {
    int64_t n = rtl_call("FCOUNT").asInt();
    for (int64_t i = 1; i <= n; ++i) out.push_back(xb::num(i));
    return Item::array(std::move(out));
  }
  auto pos = [](const std::string& name) { return rtl_call("FIELDPOS", {xb::str(name)}).asInt(); };
  // NUMBER, WORD and PROTO lead the list, each only when the table has it.
  for (const char* name : {"NUMBER", "WORD", "PROTO"})
    if (int64_t p = pos(name); p > 0) out.push_back(xb::num(p));
  const bool proto = pos("PROTO") > 0;
  for (const Item& f : range.elements()) {
    if (!f.isNumeric()) continue;
    std::string name = xb::upperAscii(rtl_call("FIELDNAME", {f}).str());
    Item type = rtl_call("FIELDTYPE", {f});
    // With a PROTO field, each non-numeric field of the range except PROTO follows, unpaired.
    if (proto) {
      if (!isNumericType(type) && name != "PROTO") out.push_back(f);
      continue;
    }
    // Otherwise a field goes in only with its companion named with NUM appended, ENG then ENGNUM,
    // when that companion exists and is N, F or I; names ending in NUM are skipped here.
    if (name == "NUMBER" || name == "WORD" || name.empty()) continue;
    if (name.size() >= 3 && name.compare(name.size() - 3, 3, "NUM") == 0) continue;
    int64_t companion = pos(name + "NUM");
    if (companion > 0 && isNumericType(rtl_call("FIELDTYPE", {xb::num(companion)}))) {
      out.push_back(f);
      out.push_back(xb::num(companion));
    }
  }
  return Item::array(std::move(out));
}

// SYNTBOX(a, b, c, d): the syntax box, through CSYNTBOX.
Item fnSyntBox(Args& a) {
  const xb::Function* f = xb::Registry::global().find("CSYNTBOX");
  return f ? xb::callFunction(*f, a.all()) : Item();
}

// COMPOUND(cWord): the word splits into a part that the analyser knows.
Item fnCompound(Args& a) {
  const xb::Function* grammar = xb::Registry::global().find("GRAMMAR");
  if (!grammar) return xb::lgc(false);
  const std::string word(a.strAt(0));
  auto analysed = [&](const std::string& part) {
    const Item arg = xb::str(part);
    Item r = xb::callFunction(*grammar, {&arg, 1});
    return !r.asString().empty() && r.asString()[0] != '\x10';
  };
  const size_t n = word.size();
  // Suffixes first, shortest first, in bytes: for a 7-byte word those starting at bytes 4, 3 and
  // 2, so at least two bytes go before and three or more remain.
  for (size_t start = n; start-- > 2;)
    if (n - start > 2 && analysed(word.substr(start))) return xb::lgc(true);
  // Then prefixes from 3 bytes while 3 or more bytes follow: lengths 3 and 4 for 7 bytes; a word
  // of five bytes or fewer tries no prefix.
  for (size_t len = 1; len < n; ++len)
    if (len > 2 && len + 2 < n && analysed(word.substr(0, len))) return xb::lgc(true);
  return xb::lgc(false);
}

// The noun gets an s unless n ends in 1 but not in 11: "1 hour", "11 hours", "12 hours".
std::string counted(int64_t n, const char* noun) {
  bool single = n % 10 == 1 && n % 100 != 11;
  return std::to_string(n) + " " + noun + (single ? "" : "s");
}

}  // namespace

std::string std_field_name(std::string_view text) {
  std::string s(text);
  // Only spaces are trimmed; an all-space text empties here and ends as "_".
  s.erase(0, s.find_first_not_of(' '));
  s.erase(s.find_last_not_of(' ') + 1);
  s = xb::upperAscii(s);
  if (!s.empty() && s[0] >= '0' && s[0] <= '9') s.insert(0, "_");
  // In valid UTF-8 each multi-byte character becomes one "_"; in other text each byte with the
  // high bit set becomes its own "_".
  const bool utf8 = g_utf8_validate(s.data(), gssize(s.size()), nullptr);
  std::string out;
  for (size_t i = 0; i < s.size();) {
    char c = s[i];
    size_t len = 1;
    if (utf8 && (static_cast<unsigned char>(c) & 0x80))
      len = size_t(g_utf8_next_char(s.data() + i) - (s.data() + i));
    bool ok = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    out += ok ? c : '_';
    i += len;
  }
  if (out.empty()) out = "_";
  // The cut to 11 comes after the "_" prefix: " 1st word" gives "_1ST_WORD".
  return out.substr(0, 11);
}

std::string tick_count_text(int64_t seconds, int64_t keys) {
  // 3725 seconds gives 1 hour, 2 minutes and 5 seconds; a part that is zero is left out.
  int64_t h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
  std::string hours = h ? counted(h, "hour") + ", " : "";
  std::string minutes = m ? counted(m, "minute") : "";
  std::string secs = s ? " and " + counted(s, "second") : "";
  return "You've been working for " + hours + minutes + secs + "\r\nand pressed the keys " + counted(keys, "time") +
         ".\r\n" + "     Do you want to quit now?";
}

void register_script_prompts() {
  static const xb::FuncDef defs[] = {
      {"LXMESSAGE", fnLxMessage, xb::kSideEffect},
      {"DLGSTRING", fnDlgString, xb::kSideEffect},
      {"FREQARRADD", fnFreqArrAdd},
      {"FREQARR2STRING", fnFreqArr2String},
      {"STDFIELDNAME", fnStdFieldName},
      {"TICKCOUNT", fnTickCount},
      {"GLOTTORANGE", fnGlottoRange},
      {"SYNTBOX", fnSyntBox, xb::kSideEffect},
      {"COMPOUND", fnCompound},
  };
  xb::Registry::global().add(defs);
}

}  // namespace lexmere::shell
