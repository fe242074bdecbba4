/*
 * Opens, reads and appends to the shared user dictionary table through the table-call layer.
 * openUserDictionary creates the table when it is missing, opens it under the alias USER, and
 * attaches or rebuilds its index. The reader and the writer each call it first, so a closed
 * dictionary is reopened on demand. Every entry point that selects USER holds a KeepSelectedArea,
 * so the caller's area is selected again on return. Runtime errors and breaks during creation or
 * opening are caught and turned into a state, and a half-opened area is closed again.
 */
#include "lang/user_dictionary.h"

#include "lang/table_calls.h"
#include "lang/word_filters.h"
#include "runtime/core/error.h"
#include "runtime/core/macro.h"
#include "shell/log.h"
#include "shell/paths.h"
#include "text/string_functions.h"

namespace lang {

namespace {

constexpr const char* kAlias = "USER";
constexpr const char* kDriver = "DBFNTX";

// Joins dir and name with exactly one slash, or uses the bare name when dir is empty. It prefers
// whatever path_find_existing reports for that path and falls back to the joined path when it
// reports nothing, so a file not yet created still gets a path. For example, "dic" and "user.dic"
// give "dic/user.dic".
std::string inDirectory(const std::string& dir, const std::string& name) {
  std::string p = dir.empty() ? name : dir.back() == '/' ? dir + name : dir + "/" + name;
  std::string found = lexmere::shell::path_find_existing(p);
  return found.empty() ? p : found;
}

// SELECT on an alias answers that alias's work area number, or zero when no area carries it. This
// asks whether USER is open anywhere, not whether it is selected.
bool userAreaOpen() { return callTable("SELECT", {xb::Item::string(kAlias)}).asInt() > 0; }

// An open that failed half-way leaves no work area "USER" behind.
UserDictionaryState closeAfterFailedOpen() {
  // Selecting by alias comes first because DBCLOSEAREA closes whichever area is selected.
  if (userAreaOpen()) {
    callTable("DBSELECTAREA", {xb::str(kAlias)});
    callTable("DBCLOSEAREA");
  }
  return UserDictionaryState::OpenFailed;
}

bool isEnglishEdge(char c) { return c == '\'' || c == '`' || c == '-'; }

}  // namespace

UserDictionaryState openUserDictionary(const std::string& directory) {
  // An already open USER is reused as it is, even when it was opened from another directory; the
  // directory argument then plays no part.
  if (userAreaOpen()) return UserDictionaryState::Open;
  KeepSelectedArea keep;
  std::string dic = inDirectory(directory, "user.dic"), ntx = inDirectory(directory, "user.ntx");
  // Checked before any creation. A freshly created table clears this below, so an index file left
  // over from an earlier table is not attached to the new one.
  bool haveIndex = lexmere::shell::path_exists(ntx);
  // Failures are answered here, not by the user's error handler.
  xb::ErrorBlockScope noHandler{xb::Item()};
  try {
    if (!lexmere::shell::path_exists(dic)) {
      xb::Item fields = xb::makeArray({
          xb::makeArray({xb::str("RUSWORD"), xb::str("C"), xb::num(kUserWordWidth), xb::num(0)}),
          xb::makeArray({xb::str("WORDTYPE"), xb::str("C"), xb::num(kUserTypeWidth), xb::num(0)}),
      });
      callTable("DBCREATE", {xb::Item::string(dic), fields, xb::str(kDriver)});
      // DBCREATE may fail without throwing, so the file's absence afterwards is the test.
      if (!lexmere::shell::path_exists(dic)) return UserDictionaryState::CreateFailed;
      haveIndex = false;  // an index without its table indexes nothing of the new one
    }
  } catch (const xb::ErrorThrow&) {
    return UserDictionaryState::CreateFailed;
  } catch (const xb::Break&) {
    return UserDictionaryState::CreateFailed;
  }
  try {
    // Opens the table in a new area (first argument true), shared (fifth argument true) and
    // writable (sixth argument false).
    callTable("DBUSEAREA", {xb::lgc(true), xb::str(kDriver), xb::Item::string(dic), xb::str(kAlias), xb::lgc(true),
                            xb::lgc(false)});
    // NETERR reports a failed shared open. The alias test also catches an open that did not take
    // place without any error being raised.
    if (callTable("NETERR").asLogical() || !userAreaOpen()) return UserDictionaryState::OpenFailed;
    // The index calls act on the selected area, so USER is selected explicitly before them.
    callTable("DBSELECTAREA", {xb::str(kAlias)});
    if (haveIndex) {
      callTable("ORDLISTADD", {xb::Item::string(ntx)});
    } else {
      // Built afresh, also when "user.dic" exists without its index: the
      // records stay.
      callTable("ORDCREATE", {xb::Item::string(ntx), xb::str("RUSWORD"), xb::str("RUSWORD"),
                              xb::Item::block(xb::macro::compile("RUSWORD"))});
    }
  } catch (const xb::ErrorThrow&) {
    // A throw after DBUSEAREA can leave USER open without an index. Closing it makes the next call
    // retry from scratch instead of finding the area open and reporting Open.
    return closeAfterFailedOpen();
  } catch (const xb::Break&) {
    return closeAfterFailedOpen();
  }
  return UserDictionaryState::Open;
}

UserDictionaryState openUserDictionaryOrLog(const std::string& directory) {
  UserDictionaryState state = openUserDictionary(directory);
  // Only OpenFailed is logged here; CreateFailed is returned without a log line.
  if (state == UserDictionaryState::OpenFailed)
    lexmere::shell::log_text("ERROR: the user dictionary \"user.dic\" could not be opened shared");
  return state;
}

void closeUserDictionary() {
  if (!userAreaOpen()) return;
  KeepSelectedArea keep;
  callTable("DBSELECTAREA", {xb::str(kAlias)});
  callTable("DBCLOSEAREA");
}

std::optional<LegacyText> userDictionaryText(const std::string& directory, LegacyView word) {
  if (openUserDictionary(directory) != UserDictionaryState::Open) return std::nullopt;
  KeepSelectedArea keep;
  callTable("DBSELECTAREA", {xb::str(kAlias)});
  // A word shorter than three bytes is used whole as the prefix.
  LegacyText prefix(word.substr(0, 3));
  LegacyText text = "\r\n";
  // An empty word gives the bare CR LF block, not nullopt: the dictionary is open, but nothing is
  // looked up.
  if (prefix.empty()) return text;
  // A soft seek (second argument true) lands on the first key not below the prefix, even when no
  // key equals it.
  callTable("DBSEEK", {xb::Item::string(prefix), xb::lgc(true)});
  while (!callTable("EOF").asLogical()) {
    std::string w = fieldText(1);
    // Index order keeps all matches together, so the first key without the prefix ends the scan.
    // For example, with prefix "run", the keys "run", "rung" and "runner" are listed and "rust"
    // stops the loop.
    if (!LegacyView(w).starts_with(prefix)) break;
    text += w + " " + fieldText(2) + "\r\n";
    callTable("DBSKIP", {xb::num(1)});
  }
  return text;
}

bool writeUserEntry(const std::string& directory, LegacyView word, LegacyView type, std::string* message) {
  auto refuse = [&](std::string why) {
    if (message) *message = std::move(why);
    return false;
  };
  LegacyText w(word), t(type);
  // Only a first byte below 128 starts the English cleanup. Any other first byte leaves both word
  // and type exactly as given.
  if (!w.empty() && byteAt(w, 0) < 128) {
    // At most one edge character is removed at each end, before the filter runs. For example,
    // "''run-" becomes "'run".
    if (isEnglishEdge(w.front())) w.erase(0, 1);
    if (!w.empty() && isEnglishEdge(w.back())) w.pop_back();
    w = englishFilter(lexmere::text::destyle(w));
    t = "[ ] " + t;
  }
  // Tested after the cleanup, so a word made only of edge characters, such as "-", is refused too.
  if (w.empty()) return refuse("The user dictionary takes no empty word.");
  if (w.size() > static_cast<size_t>(kUserWordWidth))
    return refuse("The word is longer than " + std::to_string(kUserWordWidth) +
                  " characters and was not added to the user dictionary.");
  // The width is measured after the "[ ] " prefix, so a 97-byte English type becomes 101 bytes and
  // is refused.
  if (t.size() > static_cast<size_t>(kUserTypeWidth))
    return refuse("The word's information is longer than " + std::to_string(kUserTypeWidth) +
                  " characters and was not added to the user dictionary.");
  // All checks on the entry come first, so a refused entry never opens the dictionary.
  if (openUserDictionary(directory) != UserDictionaryState::Open)
    return refuse("The user dictionary \"user.dic\" cannot be opened.");
  KeepSelectedArea keep;
  callTable("DBSELECTAREA", {xb::str(kAlias)});
  callTable("DBAPPEND");
  // In a shared table, a failed append is reported through NETERR. After a successful append, the
  // commit and DBUNLOCK below release the new record.
  if (callTable("NETERR").asLogical()) return refuse("The user dictionary is locked by another user.");
  callTable("FIELDPUT", {xb::num(1), xb::Item::string(w)});
  callTable("FIELDPUT", {xb::num(2), xb::Item::string(t)});
  callTable("DBCOMMIT");
  callTable("DBUNLOCK");
  return true;
}

}  // namespace lang
