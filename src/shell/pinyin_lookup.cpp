/*
 * Finds every character of a CJK font's character table whose reading matches a given pinyin
 * reading, and registers that lookup as the script function PINYIN2STRING. The font entry is
 * picked from the CFG_FONTS configuration array by its numeric code, and the table's ".ntx" index
 * must exist beside it. The table is opened shared in a new work area under the alias "_pin", and
 * collect soft-seeks the wanted reading and walks records while the reading still matches. The
 * area is closed afterwards only if it was opened.
 */
#include "shell/pinyin_lookup.h"

#include "runtime/core/registry.h"
#include "shell/cfg_slots.h"
#include "shell/paths.h"
#include "shell/script_call.h"
#include "shell/script_errors.h"

namespace lexmere::shell {

namespace {

// The character names table of the CJK font entry {code, conversion table,
// font, names table, character set} whose code is prefix.
std::string characterTable(int prefix) {
  // The first entry with at least four elements, a numeric code equal to prefix and a string
  // fourth element wins; no such entry gives "".
  auto fonts = cfg_get_item(CFG_FONTS);
  if (!fonts) return {};
  for (const xb::Item& entry : fonts->elements()) {
    std::span<xb::Item> e = entry.elements();
    if (e.size() >= 4 && e[0].isNumeric() && e[0].asInt() == prefix && e[3].isString()) return e[3].asString();
  }
  return {};
}

std::string withoutToneDigits(std::string s) {
  // Strips tone digits so a toneless query can match any tone, e.g. "MA3" becomes "MA".
  std::erase_if(s, [](char c) { return c >= '1' && c <= '4'; });
  return s;
}

std::string trimmedUpper(const xb::Item& v) {
  std::string s(v.str());
  // On an all-blank value find_last_not_of gives npos, and npos + 1 is 0, so the string is
  // emptied; the next erase then removes nothing.
  s.erase(s.find_last_not_of(' ') + 1);
  s.erase(0, s.find_first_not_of(' '));
  return xb::upperAscii(s);
}

std::string collect(const std::string& wanted, bool tone, int prefix) {
  std::string out;
  // A soft seek lands on the first key not below the wanted one; the loop below stops at the first
  // record whose reading no longer matches.
  rtl_call("DBSEEK", {xb::str(wanted), xb::lgc(true)});
  const xb::Item readingField = xb::str("READING"), characterField = xb::str("CHARACTER");
  const xb::Item readingPos = rtl_call("FIELDPOS", {readingField});
  const xb::Item characterPos = rtl_call("FIELDPOS", {characterField});
  while (!rtl_call("EOF").asLogical()) {
    std::string reading = trimmedUpper(rtl_call("FIELDGET", {readingPos}));
    // With a tone the reading must match exactly; without one, wanted "MA" matches "MA1" to "MA4".
    // The walk stops at the first mismatch.
    if ((tone ? reading : withoutToneDigits(reading)) != wanted) break;
    std::string ch(rtl_call("FIELDGET", {characterPos}).str());
    ch.erase(ch.find_last_not_of(' ') + 1);
    // A first byte below 7 counts as the character's own font byte and gets no prefix.
    if (!ch.empty() && static_cast<unsigned char>(ch[0]) >= 7) out += char(prefix);
    out += ch;
    rtl_call("DBSKIP", {xb::num(1)});
  }
  return out;
}

xb::Item fnPinyin2String(xb::Args& a) { return xb::str(pinyin_to_string(a.strAt(0), int(a.intAt(1)))); }

}  // namespace

std::string pinyin_to_string(std::string_view reading, int prefix) {
  std::string table = characterTable(prefix);
  std::string index = table;
  if (!index.empty()) path_set_extension(index, ".ntx");
  if (table.empty() || !path_exists(table) || !path_exists(index)) {
    xb::host().messageBox("CJK support not installed (one of the files " + table + ", " + index + " was not found!",
                          "Lexmere error message", xb::Buttons::Ok, xb::Icon::Error);
    return {};
  }
  std::string wanted = xb::upperAscii(reading);
  // A final digit 1 to 4 selects one tone, e.g. "MA3"; "MA" matches every tone.
  bool tone = !wanted.empty() && wanted.back() >= '1' && wanted.back() <= '4';
  KeepArea keep(true);
  std::string out;
  bool opened = false;
  run_guarded([&] {
    rtl_call("DBUSEAREA", {xb::lgc(true), xb::str("DBFNTX"), xb::str(table), xb::str("_pin"), xb::lgc(true),
                           xb::lgc(false)});
    // Only when the new area really carries the alias is it used and later closed.
    opened = rtl_call("ALIAS").str() == "_PIN";
    if (!opened) return xb::Item();
    rtl_call("ORDLISTADD", {xb::str(index)});
    out = collect(wanted, tone, prefix);
    return xb::Item();
  });
  if (opened) run_guarded([] { return rtl_call("DBCLOSEAREA"); });
  return out;
}

void register_pinyin_lookup() {
  static const xb::FuncDef defs[] = {{"PINYIN2STRING", fnPinyin2String}};
  xb::Registry::global().add(defs);
}

}  // namespace lexmere::shell
