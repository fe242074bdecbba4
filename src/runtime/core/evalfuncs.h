// The functions bound to the evaluator itself: EVAL, TYPE, VALTYPE, EMPTY,
// IIF/IF, ERRORBLOCK, BREAK, ERRORNEW, the __MV* memory-variable functions,
// PROCNAME, PROCLINE, SET, QOUT and QQOUT.
#pragma once

namespace xb {
void registerEvalFunctions();
}  // namespace xb
