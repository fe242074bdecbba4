/*
 * Runs SEARCH_IT in stages that share the engine's saved position. The heap file is scanned first,
 * then the .dbf record area, with a record-by-record scan as the alternative. Between calls, the
 * heap offset, the last heap record, the last .dbf record and the engine's found list all carry
 * over, so each call resumes where the previous one stopped. The .dbf and record-by-record scans
 * skip records already in the found list. check_var keeps a found list and may pack the table when
 * the heap is met out of record order.
 */
#include "dbwin/full_text_search.h"

#include <algorithm>
#include <memory>

#include "db/lxm_area.h"
#include "db/record_text.h"
#include "db/var_heap.h"
#include "db/var_heap_scan.h"
#include "dbwin/script_calls.h"
#include "dbwin/search_state.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/area_table.h"
#include "runtime/rdd/db_file.h"
#include "runtime/rdd/dbf_area.h"
#include "text/like_match.h"

namespace lexmere::dbwin {

namespace {

using xb::rdd::WorkArea;

const char kFragmentedQuestion[] = "File fragmented, compact it?";

bool contains(const std::vector<long>& list, long record) {
  return std::find(list.begin(), list.end(), record) != list.end();
}

// ALIKE's start is 1-based, with 0 meaning no match, so any value above 0 is a hit.
bool matches(const std::string& text, std::string_view hay, bool wildcards) {
  return text::alike(text, hay, wildcards).start > 0;
}

// The next hit at or after from (an index into hay); npos when none.
size_t nextHit(const std::string& text, std::string_view hay, size_t from, bool wildcards) {
  if (from >= hay.size()) return std::string_view::npos;
  text::ScanMatch m = text::alike(text, hay.substr(from), wildcards);
  // For example, from 10 and a match at start 3 of the rest gives offset 10 + 3 - 1 = 12 in hay.
  return m.start > 0 ? from + static_cast<size_t>(m.start) - 1 : std::string_view::npos;
}

class Search {
 public:
  // text_ copies the engine's search text and records_ the record count at construction, so
  // records appended later are outside this scan.
  Search(WorkArea& w, bool wildcards)
      : w_(w), e_(search_engine()), text_(e_.position.text), wildcards_(wildcards), records_(w.recCount()) {}

  // The heap, slot by slot in file order; 0 when it holds no further hit.
  long heap(db::VarHeapReader& heap) {
    // Resumes at the saved heap offset, but never before the heap's first slot.
    uint64_t pos = std::max<uint64_t>(e_.position.heap_position, db::VarHeapReader::kFirstSlot);
    std::string piece;
    while (pos < heap.size()) {
      // A failed or empty read ends the scan as if the heap were exhausted.
      if (!heap.read_piece(pos, kSearchPiece, piece) || piece.empty()) break;
      size_t slot = 0;
      for (size_t hit = nextHit(text_, piece, 0, wildcards_); hit != std::string::npos;) {
        size_t trailer;
        // slot moves forward slot by slot until it reaches the slot whose trailer lies at or after
        // the hit; that slot's record owns the hit.
        while ((trailer = db::heap_slot_trailer(piece, slot, true)) != std::string::npos && trailer < hit)
          slot = trailer + 1;
        // A hit with no trailer after it in this piece ends the piece.
        if (trailer == std::string::npos) break;
        bool freed = static_cast<unsigned char>(piece[slot]) == db::VarHeap::kFreedMark;
        long rec = static_cast<long>(db::heap_slot_record(piece, trailer));
        slot = trailer + 1;
        // The next hit is searched from the following slot, so a slot with several hits gives its
        // record once.
        hit = nextHit(text_, piece, slot, wildcards_);
        // Freed slots, record numbers outside 1..records_, and the record reported just before are
        // skipped.
        if (freed || rec < 1 || rec > records_ || rec == e_.position.last_heap_record) continue;
        if (rec < e_.position.last_heap_record) {
          // The heap is not in record order (a value grew and moved).
          if (!contains(e_.found, rec)) e_.found.push_back(rec);
          // The heap flag lets check_var offer to compact the heap. This record is returned
          // without the whole-record check, and last_heap_record keeps its value.
          check_var(e_.found, rec, true, kFragmentedQuestion);
          e_.position.heap_position = pos + slot;
          w_.goTo(static_cast<uint32_t>(rec));
          return rec;
        }
        // The saved offset lies just past this slot, so the next call resumes after it.
        e_.position.heap_position = pos + slot;
        e_.position.last_heap_record = rec;
        w_.goTo(static_cast<uint32_t>(rec));
        // A record whose whole text does not confirm the hit still enters the found list, so the
        // .dbf scan skips it, and the heap scan goes on.
        bool whole = record_matches(text_, wildcards_);
        if (!contains(e_.found, rec)) e_.found.push_back(rec);
        if (whole) return rec;
      }
      pos += piece.size();
    }
    // Saving the size as the offset marks the heap done; search_it then skips the heap stage.
    e_.position.heap_position = heap.size();
    return 0;
  }

  // The record area of the .dbf, whole records per piece.
  long dbf(xb::rdd::DbfArea& area) {
    int err = 0;
    auto file = xb::rdd::DbFile::open(area.tablePath(), xb::rdd::DbFile::Mode::ReadOnly, &err);
    const size_t length = area.recordLength();
    if (!file || length == 0) return 0;
    // For example, a 1,000-byte record gives 256 records per piece, and a record longer than
    // kSearchPiece still gives 1.
    const long perPiece = std::max<long>(1, static_cast<long>(kSearchPiece / length));
    std::string piece;
    // Starts after dbf_start, the last record this scan or the record-by-record scan returned.
    for (long first = e_.position.dbf_start + 1; first <= records_;) {
      long n = std::min(perPiece, records_ - first + 1);
      piece.resize(static_cast<size_t>(n) * length);
      uint64_t at = area.headerLength() + static_cast<uint64_t>(first - 1) * length;
      long got = file->readSome(at, piece.data(), piece.size());
      if (got <= 0) break;
      piece.resize(static_cast<size_t>(got));
      for (size_t hit = nextHit(text_, piece, 0, wildcards_); hit != std::string::npos;) {
        // The record number comes from the hit's offset counted in whole records: hit 2,500 with
        // length 1,000 is the piece's third record, first + 2.
        long rec = first + static_cast<long>(hit / length);
        // The next search starts at the following record, so each record in the piece is tried at
        // most once.
        hit = nextHit(text_, piece, (hit / length + 1) * length, wildcards_);
        if (contains(e_.found, rec)) continue;
        w_.goTo(static_cast<uint32_t>(rec));
        if (record_matches(text_, wildcards_)) {
          e_.position.dbf_start = rec;
          return rec;
        }
      }
      first += n;
    }
    // Setting dbf_start to records_ marks this stage finished for later calls.
    e_.position.dbf_start = records_;
    return 0;
  }

  // Record by record, for tables whose heap names no records.
  long records() {
    for (long rec = e_.position.dbf_start + 1; rec <= records_; ++rec) {
      if (contains(e_.found, rec)) continue;
      w_.goTo(static_cast<uint32_t>(rec));
      if (record_matches(text_, wildcards_)) {
        e_.position.dbf_start = rec;
        return rec;
      }
    }
    e_.position.dbf_start = records_;
    return 0;
  }

 private:
  WorkArea& w_;
  SearchEngine& e_;
  const std::string text_;
  bool wildcards_;
  long records_;
};

// A table without any 'C' field gets no .dbf scan.
bool hasCharacterField(const WorkArea& w) {
  return std::any_of(w.fields().begin(), w.fields().end(), [](const xb::rdd::FieldDesc& f) { return f.type == 'C'; });
}

xb::Item fnSearchIt(xb::Args& a) { return xb::num(search_it(static_cast<long>(a.intAt(0)), a.logAt(1))); }

xb::Item fnCheckVar(xb::Args& a) {
  std::vector<long> list;
  // The script array is copied into a vector and written back after check_var, because check_var
  // may add a record to the list or clear it.
  for (const xb::Item& v : a[0].elements()) list.push_back(static_cast<long>(v.asInt()));
  // A fourth argument that is not a string gives the fragmentation question.
  check_var(list, static_cast<long>(a.intAt(1)), a.logAt(2), a.isString(3) ? std::string(a.strAt(3)) : kFragmentedQuestion);
  if (xb::ArrayObj* array = a[0].asArray()) {
    array->items.clear();
    for (long r : list) array->items.push_back(xb::num(r));
  }
  return {};
}

}  // namespace

bool record_matches(const std::string& text, bool wildcards) {
  xb::Item whole = db::lx_record_get(xb::Item(), xb::Item(), xb::Item(), xb::Item());
  return matches(text, whole.str(), wildcards);
}

long search_it(long start, bool wildcards) {
  SearchEngine& e = search_engine();
  WorkArea* w = xb::rdd::AreaTable::global().currentArea();
  if (!w) return 0;
  // With no search text, the start argument comes back unchanged and the table does not move.
  if (e.position.text.empty()) return start;
  w->flush();  // the files hold every value written
  auto* dbf = dynamic_cast<xb::rdd::DbfArea*>(w);
  std::string heapPath = w->info(db::DBI_LXM_VARNAME, xb::Item()).asString();
  std::unique_ptr<db::VarHeapReader> heap = heapPath.empty() ? nullptr : db::VarHeapReader::open(heapPath);
  // The record-by-record scan is chosen for a non-DBF area, an old-format heap, or more records
  // than kLastSeparatedRecord.
  bool byRecord = !dbf || (heap && heap->old_format()) || w->recCount() > db::kLastSeparatedRecord;
  Search search(*w, wildcards);
  long found = 0;
  if (byRecord) {
    found = search.records();
  } else {
    // The heap is scanned only while its saved offset lies below its size. Once the heap stage
    // gives 0, the .dbf stage runs in this call and in later ones.
    if (heap && e.position.heap_position < heap->size()) found = search.heap(*heap);
    if (!found && hasCharacterField(*w)) found = search.dbf(*dbf);
  }
  if (found) return found;
  // Only last_heap_record is reset here. heap_position and dbf_start stay at their ends, so a
  // repeated call with the same position reports the end again.
  e.position.last_heap_record = 0;
  // recCount() + 1 puts the table at its end, and recNo() there is the answer.
  w->goTo(w->recCount() + 1);
  if (!e.resolving_links) show_message("End of search!", "Search");
  return static_cast<long>(w->recNo());
}

void check_var(std::vector<long>& list, long record, bool heap, const std::string& question) {
  SearchEngine& e = search_engine();
  // Without the heap flag, check_var only adds the record once; every path of this branch returns
  // before the compaction question.
  if (!heap) {
    if (contains(list, record)) return;
    list.push_back(record);
    if (call("INDEXORD").asInt() > 0) return;
  }
  if (e.suppress || e.resolving_links || !heap) return;
  WorkArea* w = xb::rdd::AreaTable::global().currentArea();
  std::string heapPath = w ? w->info(db::DBI_LXM_VARNAME, xb::Item()).asString() : std::string();
  auto reader = heapPath.empty() ? nullptr : db::VarHeapReader::open(heapPath);
  // The question is asked only while the heap extends past the saved search offset.
  if (!reader || reader->size() <= e.position.heap_position) return;
  if (!ask_yes_no(question.empty() ? kFragmentedQuestion : question, "File fragmented")) return;
  // The reader is released before PACK runs on the same heap file.
  reader.reset();
  // Only the heap is compacted: deleted records, which the question does
  // not mention, stay.
  // A refused pack has told the user why; the search results stand.
  if (call("PACK", {xb::lgc(true), xb::lgc(true)}).asLogical()) {
    list.clear();
    show_message("File packed: please search again!", "Search");
  }
  // LXGOTO returns to the record whether or not the pack ran or was refused.
  call("LXGOTO", {xb::num(record)});
}

void register_full_text_search_functions() {
  // CHECKVAR is marked kSideEffect: it rewrites its array argument and may pack the table.
  static const xb::FuncDef defs[] = {
      {"SEARCH_IT", fnSearchIt},
      {"CHECKVAR", fnCheckVar, xb::kSideEffect},
  };
  xb::Registry::global().add(defs);
}

}  // namespace lexmere::dbwin
