// Registration of the basic functions of the run-time library, one group
// per file; registerRtl() calls each.
#pragma once

namespace xb {

// LEN, SUBSTR, LEFT, RIGHT, AT, RAT, STRTRAN, STUFF, UPPER, LOWER, the
// trims and pads, SPACE, REPLICATE, CHR, ASC, IS..., HB_ATOKENS, ...
void registerStringFunctions();
// ROUND, INT, ABS, MIN, MAX, LOG, EXP, SQRT, MOD, HB_RANDOM, HB_RANDOMINT
void registerNumberFunctions();
// DATE, TIME, SECONDS, DTOS, STOD, DTOC, CTOD, DAY, MONTH, YEAR, DOW, CDOW,
// CMONTH, HB_IDLESLEEP
void registerDateFunctions();
// STR, VAL, STRZERO, TRANSFORM, HB_NTOS, HB_STRFORMAT, HB_VALTOEXP and the
// binary conversions BIN2L, L2BIN, BIN2I, I2BIN, BIN2W, W2BIN
void registerConversionFunctions();

}  // namespace xb
