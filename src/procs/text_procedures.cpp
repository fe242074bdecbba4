// The script-level text and table procedures: their arguments read into
// the C++ calls of text_procedures.h and table_procedures.h. Called without a source while the window layer is
// present, each runs its form instead.
#include <unistd.h>

#include "db/table_use.h"
#include "procs/export_run.h"
#include "procs/table_procedures.h"
#include "procs/text_procedures.h"
#include "procs/text_words.h"
#include "procs/user_message.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/area_table.h"
#include "runtime/rdd/workarea.h"
#include "runtime/rtl/files.h"

namespace lexmere::procs {
namespace {

// COLUMNS(cSource, cTarget, nColumns, nPageWidth, nPageLength) -> NIL
xb::Item fnColumns(xb::Args& a) {
  if (text_arg(a, 0).empty()) {
    if (auto answer = run_dialog("LXMPROC_COLUMNS_UI")) return *answer;
  }
  columns(text_arg(a, 0), text_arg(a, 1), a.intAt(2, 0), a.intAt(3, 0), a.intAt(4, 0));
  return {};
}

// COMPOSE(cFile, cNew, cKeyFields, [cDelimiter = ","]) -> NIL
xb::Item fnCompose(xb::Args& a) {
  if (a.size() == 0 || text_arg(a, 0).empty()) {
    if (auto answer = run_dialog("LXMPROC_COMPOSE_UI")) return *answer;
  }
  compose(text_arg(a, 0), text_arg(a, 1), text_arg(a, 2), a[3].isString() ? a[3].asString() : std::string(","));
  return {};
}

// DECOMPOSE(cFile, cNew, cFields, cDelimiter, [lReport = .F.]) -> logical
xb::Item fnDecompose(xb::Args& a) {
  if (a.size() == 0 || text_arg(a, 0).empty()) {
    if (auto answer = run_dialog("LXMPROC_DECOMPOSE_UI")) return *answer;
  }
  return xb::lgc(decompose(text_arg(a, 0), text_arg(a, 1), text_arg(a, 2), text_arg(a, 3),
                           a[4].isLogical() && a[4].asLogical()));
}

// REVER(cSource, cTarget, bInit, bStep) -> logical
xb::Item fnRever(xb::Args& a) {
  if (a.size() == 0 || text_arg(a, 0).empty()) {
    if (auto answer = run_dialog("REVERT")) return *answer;
  }
  return xb::lgc(rever(text_arg(a, 0), text_arg(a, 1), Progress{a[2], a[3]}));
}

// MERGE_MANY(aFiles, cTarget, bStep) -> NIL
xb::Item fnMergeMany(xb::Args& a) {
  if (!a[0].isArray()) {
    if (auto answer = run_dialog("MERGE")) return *answer;
  }
  std::vector<std::string> files;
  if (a[0].isArray())
    for (const xb::Item& f : a[0].elements()) files.push_back(f.isString() ? f.asString() : std::string());
  merge_many(files, text_arg(a, 1), Progress{xb::Item(), a[2]});
  return {};
}

// SUBSTITUTE(cFile, cField, cMarker, bInit, bStep) -> logical
xb::Item fnSubstitute(xb::Args& a) {
  if (a.size() == 0 || text_arg(a, 0).empty()) {
    if (auto answer = run_dialog("LXMPROC_SUBSTITUTE_UI")) return *answer;
  }
  return xb::lgc(substitute(text_arg(a, 0), text_arg(a, 1), text_arg(a, 2), Progress{a[3], a[4]}));
}

// REFERENCE(cFile, cRefFile, cField, cRefField, cMarker, bInit, bStep) -> logical
xb::Item fnReference(xb::Args& a) {
  if (a.size() == 0 || text_arg(a, 0).empty()) {
    if (auto answer = run_dialog("LXMPROC_REFERENCE_UI")) return *answer;
  }
  return xb::lgc(reference(text_arg(a, 0), text_arg(a, 1), text_arg(a, 2), text_arg(a, 3), text_arg(a, 4),
                           Progress{a[5], a[6]}));
}

// RECOVERY(cVarFile, cTarget, bStep) -> .T.
xb::Item fnRecovery(xb::Args& a) {
  if (a.size() == 0 || text_arg(a, 0).empty()) {
    if (auto answer = run_dialog("LXMPROC_RECOVERY_UI")) return *answer;
  }
  return xb::lgc(recovery(text_arg(a, 0), text_arg(a, 1), Progress{xb::Item(), a[2]}));
}

// SUBJINDEX(cList, cSearch, nFirstPage, lUpper, bStatus) -> logical
xb::Item fnSubjIndex(xb::Args& a) {
  if (a.size() == 0 || text_arg(a, 0).empty()) {
    if (auto answer = run_dialog("LXMPROC_SUBJINDEX_UI")) return *answer;
  }
  return xb::lgc(subjindex(text_arg(a, 0), text_arg(a, 1), a.intAt(2, 1), a[3].isLogical() && a[3].asLogical(),
                           Progress{xb::Item(), a[4]}));
}

// READWORD(hFile, @nOffset, nSize, [lKeepHyphen]) -> the next word; the
// offset (from 0) moves past it.
xb::Item fnReadWord(xb::Args& a) {
  const int fd = a[0].isNumeric() ? xb::files::descriptor(static_cast<int>(a.intAt(0))) : -1;
  if (fd < 0) return xb::str("");
  long offset = static_cast<long>(a.intAt(1, 0));
  WordReader words(
      [fd](long at, long count) {
        std::string bytes(static_cast<size_t>(count), '\0');
        const ssize_t got = ::pread(fd, bytes.data(), bytes.size(), at);
        bytes.resize(got > 0 ? static_cast<size_t>(got) : 0);
        return bytes;
      },
      static_cast<long>(a.intAt(2, 0)));
  std::string word = words.next(offset, a[3].isLogical() && a[3].asLogical());
  a.setRef(1, xb::num(offset));
  return xb::str(std::move(word));
}

// ITALICIZE(cSource, [cOpening = "\I"], [cClosing = "\i"], bStatus) -> .T.
xb::Item fnItalicize(xb::Args& a) {
  if (a.size() == 0 || text_arg(a, 0).empty()) {
    if (auto answer = run_dialog("LXMPROC_ITALICIZE_UI")) return *answer;
  }
  return xb::lgc(italicize(text_arg(a, 0), text_arg(a, 1, "\\I"), text_arg(a, 2, "\\i"), Progress{xb::Item(), a[3]}));
}

// ACCENTUATE(cSource, bStep) -> .T.
xb::Item fnAccentuate(xb::Args& a) {
  if (a.size() == 0 || text_arg(a, 0).empty()) {
    if (auto answer = run_dialog("LXMPROC_ACCENTUATE_UI")) return *answer;
  }
  return xb::lgc(accentuate(text_arg(a, 0), Progress{xb::Item(), a[1]}));
}

// ACCLINE(cLine) -> the line with stress marks
xb::Item fnAccLine(xb::Args& a) { return xb::str(accent_line(text_arg(a, 0))); }

// RUSLET(cChar) -> .T. for a Cyrillic letter of the legacy page
xb::Item fnRusLet(xb::Args& a) {
  const std::string c = text_arg(a, 0);
  return xb::lgc(!c.empty() && is_cyrillic_letter(static_cast<unsigned char>(c[0])));
}

// SUSETOP(cFile, [cIndex]): the table opened in the current work area
// (LXUSE) at its first record; .F. when it could not be opened.
xb::Item fnSuSetTop(xb::Args& a) {
  if (!db::lx_use(db::UseRequest{text_arg(a, 0), text_arg(a, 1), std::nullopt, false})) return xb::lgc(false);
  xb::rdd::WorkArea* area = xb::rdd::AreaTable::global().currentArea();
  return xb::lgc(area && area->goTop());
}

// NOTEFIELD(cFile, cField, bStatus) -> logical
xb::Item fnNoteField(xb::Args& a) {
  if (a.size() == 0 || text_arg(a, 0).empty()) {
    if (auto answer = run_dialog("LXMPROC_NOTEFIELD_UI")) return *answer;
  }
  return xb::lgc(notefield(text_arg(a, 0), text_arg(a, 1), Progress{xb::Item(), a[2]}));
}

// RENUMBER(cFile, bStatus) -> logical
xb::Item fnRenumber(xb::Args& a) {
  if (a.size() == 0 || text_arg(a, 0).empty()) {
    if (auto answer = run_dialog("LXMPROC_RENUMBER_UI")) return *answer;
  }
  return xb::lgc(renumber(text_arg(a, 0), Progress{xb::Item(), a[1]}));
}

// LANGINDEX(aItems, [cExtract], bStatus) -> logical; aItems holds {text
// file, opening delimiter, closing delimiter, first page, reference table}.
xb::Item fnLangIndex(xb::Args& a) {
  if (a.size() == 0) {
    if (auto answer = run_dialog("LXMPROC_LANGINDEX_UI")) return *answer;
  }
  if (!a[0].isArray() || a[0].arrayLen() == 0) {
    tell_user("No items specified!");
    return xb::lgc(false);
  }
  const std::span<xb::Item> v = a[0].elements();
  auto text = [&](size_t i) { return i < v.size() && v[i].isString() ? v[i].asString() : std::string(); };
  LangIndexItems items{text(0), text(1), text(2), 1, text(4)};
  if (v.size() > 3 && v[3].isNumeric() && v[3].asInt() != 0) items.first_page = static_cast<long>(v[3].asInt());
  return xb::lgc(langindex(items, text_arg(a, 1), Progress{xb::Item(), a[2]}));
}

}  // namespace

void register_text_procedures() {
  static const xb::FuncDef defs[] = {
      {"COLUMNS", fnColumns, xb::kSideEffect},
      {"COMPOSE", fnCompose, xb::kSideEffect},
      {"DECOMPOSE", fnDecompose, xb::kSideEffect},
      {"REVER", fnRever, xb::kSideEffect},
      {"MERGE_MANY", fnMergeMany, xb::kSideEffect},
      {"SUBSTITUTE", fnSubstitute, xb::kSideEffect},
      {"REFERENCE", fnReference, xb::kSideEffect},
      {"RECOVERY", fnRecovery, xb::kSideEffect},
      {"SUBJINDEX", fnSubjIndex, xb::kSideEffect},
      {"READWORD", fnReadWord, xb::kSideEffect},
      {"ITALICIZE", fnItalicize, xb::kSideEffect},
      {"ACCENTUATE", fnAccentuate, xb::kSideEffect},
      {"ACCLINE", fnAccLine},
      {"RUSLET", fnRusLet},
      {"SUSETOP", fnSuSetTop, xb::kSideEffect},
      {"NOTEFIELD", fnNoteField, xb::kSideEffect},
      {"RENUMBER", fnRenumber, xb::kSideEffect},
      {"LANGINDEX", fnLangIndex, xb::kSideEffect},
  };
  xb::Registry::global().add(defs);
}

}  // namespace lexmere::procs
