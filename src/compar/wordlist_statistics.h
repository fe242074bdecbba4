// Statistics of the current wordlist for expressions (computed columns,
// conditions, plug-ins): the stability of the current meaning, the
// frequencies of its root numbers, and the greatest root number entered.
// All of them leave the record pointer where it was.
#pragma once

namespace lexmere::compar {

// Registers STABINDX, STABNUM, LXROOTFREQUENCIES and MAXNUMBER.
void registerStatisticsFunctions();

}  // namespace lexmere::compar
