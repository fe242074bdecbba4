// Registration of the table functions, one group per file.
#pragma once

namespace xb::rdd {
void registerAreaFunctions();      // work areas, drivers, fields, information
void registerRecordFunctions();    // navigation, records, filters, relations, locks
void registerOrderFunctions();     // indexes and seeking
void registerTransferFunctions();  // COPY TO, APPEND FROM, SORT, TOTAL, UPDATE
}  // namespace xb::rdd
