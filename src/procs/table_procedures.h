// The procedures that build a new table from an existing one or change a
// table in place. Each tells the user what went wrong (user_message.h) and
// creates or changes nothing when it fails before its first write.
#pragma once

#include <string>
#include <vector>

#include "procs/export_run.h"

namespace lexmere::procs {

// COMPOSE: runs of consecutive records whose key fields are equal become
// one record of a new table: numbers summed, logicals OR-ed, texts joined
// with the delimiter (an empty one taking the other's value). The key
// fields keep the run's values.
bool compose(const std::string& file, const std::string& target, const std::string& key_fields,
             const std::string& delimiter);

// DECOMPOSE: every record of a table becomes as many records of a new table
// as its most divided listed field has parts; each listed (text) field gets
// its parts one per record, the other fields are repeated. With report set,
// a record whose listed fields hold different numbers of delimiters is
// told to the user.
bool decompose(const std::string& file, const std::string& target, const std::string& field_list,
               const std::string& delimiter, bool report);
// Whether every name of the list is a text field of the table (a table
// that cannot be opened is left to DECOMPOSE to report); false, told to the
// user, otherwise.
bool decompose_fields_valid(const std::string& file, const std::string& field_list);

// REVER: the table transposed. The new table's first field is named like
// the source's first field and holds the names of the source's other
// fields; each source record (at most 2,045, the rest told to the user)
// becomes a column named from its first field (field_name_from), holding
// its other values as text. bInit(2046), bStep(record number) answering .F.
// ends the walk.
bool rever(const std::string& source, const std::string& target, const Progress& progress);
// MERGE_MANY: parallel copies of a table merged record by record into a
// new table of the first's structure (every field V): a field's texts are
// joined with " || " unless one holds the other, when the longer is kept
// and marked with " ||". bStep(record number of the first file) per step.
// Every file must have the first's fields (names and types) in order.
bool merge_many(const std::vector<std::string>& files, const std::string& target, const Progress& progress);

// SUBSTITUTE: in the text field of consecutive records, the words after
// the last marker that repeat those of the record before are removed one
// by one; the records are rewritten in place under record locks.
// bInit(record count), bStep(record number) answering .F. ends the walk.
bool substitute(const std::string& file, const std::string& field, const std::string& marker,
                const Progress& progress);

// REFERENCE: a concordance of a text field in the reference table (made
// when missing with the word column named like the field, C 20, and the
// reference column named like ref_field or RECORDS, V): every word after
// the marker gets a record listing the references (ref_field's values, or
// record numbers) of the records it occurs in. An empty marker means every
// word, lower-cased, without brackets and a final sentence mark. When the
// field holds no (marked) word the user is told so and nothing is written.
// bInit(record count), bStep(record number) answering .F. ends the walk.
bool reference(const std::string& file, const std::string& ref_file, const std::string& field,
               const std::string& ref_field, const std::string& marker, const Progress& progress);

// RECOVERY: the texts of a heap (of the current format) rescued into a
// new table with the one V field FIELD1: record r receives "| value|" for
// every live value the heap keeps for record r, in heap order.
// bStep(record number) per value.
bool recovery(const std::string& heap_file, const std::string& target, const Progress& progress);

// NOTEFIELD: the notes of the table's notes file (".stm") in a new C field
// of the table, as wide as the longest note, each in the record its header
// names. The table is rebuilt with the field and replaces the old table,
// heap and memo file together. bStatus(text) before each of the two passes.
bool notefield(const std::string& file, const std::string& field, const Progress& progress);

// RENUMBER: every record's NUMBER becomes its record number, after the
// references to it in the linked tables of an etymological database have
// been made record numbers too. bStatus(text) tells each step. The tables
// are changed together or not at all.
bool renumber(const std::string& file, const Progress& progress);

// TOFIELD: letters upper-cased, each digit preceded by "_", any other
// character "_", stopping once the name is longer than 9 characters.
std::string field_name_from(const std::string& text);

}  // namespace lexmere::procs
