// Script functions of navigation, records, filters, relations and locks.
#include "runtime/core/error.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/area_table.h"
#include "runtime/rdd/rdd_functions.h"
#include "runtime/rdd/table_ops.h"

namespace xb::rdd {

namespace {

// Returns nullptr with no table in use and raises nothing; only the query functions below use it.
WorkArea* cur() { return AreaTable::global().currentArea(); }

// Reads five arguments starting at first: for block, while block, next, record, rest. A for or
// while argument that is not a block leaves that block unset.
ScopeInfo scopeArgs(Args& a, size_t first) {
  ScopeInfo s;
  if (a[first].isBlock()) s.forBlock = a[first];
  if (a[first + 1].isBlock()) s.whileBlock = a[first + 1];
  s.next = static_cast<long>(a.intAt(first + 2));
  s.record = static_cast<long>(a.intAt(first + 3));
  s.rest = a.logAt(first + 4);
  return s;
}

Item fDbGoto(Args& a) {
  WorkArea* w = currentOrError("DBGOTO");
  if (!w) return Item();
  int64_t n = a.intAt(0);
  // A negative number is clamped to record 0, so DBGOTO(-5) calls goTo(0); children are synced
  // only when goTo returns true.
  if (w->goTo(static_cast<uint32_t>(n < 0 ? 0 : n))) w->syncChildren();
  return Item();
}

Item fDbGoTop(Args&) {
  WorkArea* w = currentOrError("DBGOTOP");
  if (w && w->goTop()) w->syncChildren();
  return Item();
}

Item fDbGoBottom(Args&) {
  WorkArea* w = currentOrError("DBGOBOTTOM");
  if (w && w->goBottom()) w->syncChildren();
  return Item();
}

Item fDbSkip(Args& a) {
  WorkArea* w = currentOrError("DBSKIP");
  // Without a numeric argument the skip is one record forward.
  if (w && w->skip(a.isNumeric(0) ? static_cast<long>(a.intAt(0)) : 1)) w->syncChildren();
  return Item();
}

// With no table in use, RECNO and RECCOUNT give 0, EOF and BOF give .T., and FOUND and DELETED
// give .F.
Item fRecNo(Args&) { return Item::integer(cur() ? cur()->recNo() : 0); }
Item fRecCount(Args&) { return Item::integer(cur() ? cur()->recCount() : 0); }
Item fEof(Args&) { return Item::logical(cur() ? cur()->eof() : true); }
Item fBof(Args&) { return Item::logical(cur() ? cur()->bof() : true); }
Item fFound(Args&) { return Item::logical(cur() ? cur()->found() : false); }
Item fDeleted(Args&) { return Item::logical(cur() ? cur()->deleted() : false); }

Item fDbAppend(Args& a) {
  // NETERR is cleared before the table check, so even a call with no table open leaves no .T. from
  // an earlier append.
  AreaTable::global().netErr = false;
  WorkArea* w = currentOrError("DBAPPEND");
  if (!w) return Item();
  // A failed append lock raises an error that allows a default; taking it
  // leaves NETERR() set for the caller to test.
  w->append(a.isLogical(0) ? a[0].asLogical() : true);
  return Item();
}

Item fDbDelete(Args&) {
  if (WorkArea* w = currentOrError("DBDELETE")) w->deleteRec();
  return Item();
}

Item fDbRecall(Args&) {
  if (WorkArea* w = currentOrError("DBRECALL")) w->recall();
  return Item();
}

Item fDbCommit(Args&) {
  if (WorkArea* w = currentOrError("DBCOMMIT")) w->flush();
  return Item();
}

Item fDbEval(Args& a) {
  WorkArea* w = currentOrError("DBEVAL");
  if (!w) return Item();
  // The table is checked before the block, so a missing table gives the work-area error rather
  // than 2019.
  if (!a[0].isBlock()) {
    errorRT(EG_ARG, 2019, "DBEVAL", a.all());
    return Item();
  }
  // The scope arguments start at index 1, right after the block.
  w->evalScope(a[0], scopeArgs(a, 1));
  return Item();
}

Item fDbSetFilter(Args& a) {
  WorkArea* w = currentOrError("DBSETFILTER");
  if (!w) return Item();
  if (!a[0].isBlock()) {
    errorRT(EG_ARG, 2019, "DBSETFILTER", a.all());
    return Item();
  }
  // The second argument is stored as text beside the block; DBFILTER() returns it through
  // filterText().
  w->setFilter(a[0], std::string(a.strAt(1)));
  return Item();
}

Item fDbFilter(Args&) { return Item::string(cur() ? cur()->filterText() : std::string()); }

Item fDbClearFilter(Args&) {
  if (WorkArea* w = currentOrError("DBCLEARFILTER")) w->clearFilter();
  return Item();
}

Item fDbSetRelation(Args& a) {
  WorkArea* w = currentOrError("DBSETRELATION");
  if (!w) return Item();
  // The child may be given as an area number or an alias; an unknown alias gives 0, which the
  // check below has to reject.
  int child = a.isNumeric(0) ? static_cast<int>(a.intAt(0)) : AreaTable::global().areaOfAlias(a.strAt(0));
  // Rejects a child area that is not open, a relation from an area to itself, and a key that is
  // not a block.
  if (!AreaTable::global().at(child) || child == w->areaNo() || !a[1].isBlock()) {
    errorRTDetailed(EG_ARG, 1006, "DBSETRELATION", a.all(), "the relation needs an open child area and a key block");
    return Item();
  }
  RelInfo r;
  r.childArea = child;
  r.block = a[1];
  r.text = std::string(a.strAt(2));
  r.scoped = a.logAt(3);
  w->setRel(r);
  // Syncing at once moves the child to match the parent's current record, without waiting for the
  // next move.
  w->syncChildren();
  return Item();
}

Item fDbClearRelation(Args&) {
  if (WorkArea* w = currentOrError("DBCLEARRELATION")) w->clearRel();
  return Item();
}

Item fDbLocate(Args& a) {
  WorkArea* w = currentOrError("__DBLOCATE");
  if (!w) return Item();
  // The scope is stored on the area before the search, so that __DBCONTINUE's locate(true) can go
  // on with it later.
  w->setLocate(scopeArgs(a, 0));
  if (w->locate(false)) w->syncChildren();
  return Item();
}

Item fDbContinue(Args&) {
  WorkArea* w = currentOrError("__DBCONTINUE");
  if (w && w->locate(true)) w->syncChildren();
  return Item();
}

Item fDbPack(Args&) {
  if (WorkArea* w = currentOrError("__DBPACK")) w->pack();
  return Item();
}

Item fDbZap(Args&) {
  if (WorkArea* w = currentOrError("__DBZAP")) w->zap();
  return Item();
}

Item fRLock(Args&) {
  WorkArea* w = currentOrError("RLOCK");
  if (!w) return Item::logical(false);
  bool granted = false;
  // RLOCK always locks the current record; granted stays false unless lock sets it.
  w->lock(LockKind::Record, w->recNo(), granted);
  return Item::logical(granted);
}

Item fDbRLock(Args& a) {
  WorkArea* w = currentOrError("DBRLOCK");
  if (!w) return Item::logical(false);
  bool granted = false;
  // A numeric argument locks that record as LockKind::RecordAdd; without one, the current record
  // is locked just as RLOCK does.
  if (a.isNumeric(0))
    w->lock(LockKind::RecordAdd, static_cast<uint32_t>(a.intAt(0)), granted);
  else
    w->lock(LockKind::Record, w->recNo(), granted);
  return Item::logical(granted);
}

Item fDbRUnlock(Args& a) {
  // Without a number this calls unlock(0), the same call DBUNLOCK makes.
  if (WorkArea* w = currentOrError("DBRUNLOCK")) w->unlock(a.isNumeric(0) ? static_cast<uint32_t>(a.intAt(0)) : 0);
  return Item();
}

Item fDbUnlock(Args&) {
  if (WorkArea* w = currentOrError("DBUNLOCK")) w->unlock(0);
  return Item();
}

Item fDbUnlockAll(Args&) {
  // Walks every used area, not only the selected one; it raises no error even when no table is
  // open anywhere.
  for (int n : AreaTable::global().usedAreas()) AreaTable::global().at(n)->unlock(0);
  return Item();
}

Item fFLock(Args&) {
  WorkArea* w = currentOrError("FLOCK");
  if (!w) return Item::logical(false);
  bool granted = false;
  // A file lock passes record 0, since no record is involved.
  w->lock(LockKind::File, 0, granted);
  return Item::logical(granted);
}

// LASTREC is registered as a second name for RECCOUNT.
const FuncDef kFunctions[] = {
    {"DBGOTO", fDbGoto},
    {"DBGOTOP", fDbGoTop},
    {"DBGOBOTTOM", fDbGoBottom},
    {"DBSKIP", fDbSkip},
    {"RECNO", fRecNo},
    {"RECCOUNT", fRecCount},
    {"LASTREC", fRecCount},
    {"EOF", fEof},
    {"BOF", fBof},
    {"FOUND", fFound},
    {"DELETED", fDeleted},
    {"DBAPPEND", fDbAppend, kSideEffect},
    {"DBDELETE", fDbDelete, kSideEffect},
    {"DBRECALL", fDbRecall, kSideEffect},
    {"DBCOMMIT", fDbCommit, kSideEffect},
    {"DBEVAL", fDbEval},
    {"DBSETFILTER", fDbSetFilter, kSideEffect},
    {"DBFILTER", fDbFilter},
    {"DBCLEARFILTER", fDbClearFilter, kSideEffect},
    {"DBSETRELATION", fDbSetRelation, kSideEffect},
    {"DBCLEARRELATION", fDbClearRelation, kSideEffect},
    {"__DBLOCATE", fDbLocate},
    {"__DBCONTINUE", fDbContinue},
    {"__DBPACK", fDbPack, kSideEffect},
    {"__DBZAP", fDbZap, kSideEffect},
    {"RLOCK", fRLock, kSideEffect},
    {"DBRLOCK", fDbRLock, kSideEffect},
    {"DBRUNLOCK", fDbRUnlock, kSideEffect},
    {"DBUNLOCK", fDbUnlock, kSideEffect},
    {"DBUNLOCKALL", fDbUnlockAll, kSideEffect},
    {"FLOCK", fFLock, kSideEffect},
};

}  // namespace

// Adds the record functions to the global registry.
void registerRecordFunctions() { Registry::global().add(kFunctions); }

}  // namespace xb::rdd
