// The file layer of script code: LXOPEN ... LXWRITEFILE and the path and
// time-stamp functions. Handles are the run-time library's file handles
// (FREAD, FWRITE and FCLOSE work on them too); the layer remembers the name
// each handle was opened with, so that a handle can be reopened after a
// failed write and files can be closed by name.
//
// A failed open answers -1 (never 0). Time stamps are the 8 bytes of a
// file time: 100-nanosecond intervals since 1601-01-01 UTC, little-endian:
//
//   | offset | size | meaning                                      |
//   |--------|------|----------------------------------------------|
//   | 0      | 8    | unsigned count of 100 ns since 1601-01-01 UTC |
#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace lexmere::shell {

// The handle registered for a name; 0 when none.
int lx_file_handle(std::string_view name);
// LXOPEN: a registered handle, or -1. readOnly tells how it was opened.
int lx_open(std::string_view name, bool force, bool* readOnly = nullptr);
// LXCREATE: a new, empty file (names keep their case); -1 on failure.
int lx_create(std::string_view name);
bool lx_close(int handle);

// GETFTIMESTAMP / SETFTIMESTAMP as the 8-byte file time; a file that
// cannot be read answers eight zero bytes.
std::string file_time_stamp(std::string_view name);
bool set_file_time_stamp(std::string_view name, std::string_view stamp);
std::string file_time_from_unix(std::timespec t);

// Registers the script-level functions of the file layer.
void register_file_functions();

}  // namespace lexmere::shell
