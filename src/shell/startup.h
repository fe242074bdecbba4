// The program's start-up up to the point where windows open, shared by the
// program and lxrun:
//
//   1. ERRORSYS installs the error handler;
//   2. the INIT procedures of the database layer and the string library;
//   3. XB_INITIALIZE: default driver LXMRDD, DBT memos, the UTF-8 code page,
//      INIT_PUBLICS (CFG and the other public variables);
//   4. PARSEARG for every argument, first to last;
//   5. READRECTSFROMHISTORY: the last window rectangle and the
//      configuration the history file names (it decides over "/C");
//   6. C_INITIALIZE without windows: the history list, the keyboard table,
//      LXM_READ_CONFIGURATION (configuration and plug-ins).
//
// The window layer saves the system colours before calling start_up and
// runs gui_init and the first frame after it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/history.h"

namespace lexmere::shell {

// The banner LXM_VERSION and VERSION answer.
extern const char kBanner[];

// A file named on the command line and how it opens: 1 record edit, 2
// browse, 4 text (the values of CFG[27]).
struct StartFile {
  std::string name;
  int mode = 2;
};

struct StartupResult {
  std::optional<WindowRect> rect;  // the saved rectangle, when the history has one
  // Every file of the command line, in order: the first opens in the first
  // frame, each further one in a frame of its own. CFG[26] and CFG[27]
  // describe the last one, as PARSEARG leaves them.
  std::vector<StartFile> files;
};

StartupResult start_up(const std::vector<std::string>& args);

// The steps, each on its own (scripts and tests call them).
void xb_initialize();
void init_publics();
void parse_arg(const std::string& arg);
// The files PARSEARG has taken since the start-up began.
const std::vector<StartFile>& start_files();
// The configuration file named after "/C" on the command line ("" when
// none): unlike one the history file names, the user's own choice.
const std::string& command_line_configuration();
std::optional<WindowRect> read_rects_from_history();
void c_initialize();

// Hooks of parts that live elsewhere: the keyboard-remapping table
// allocated by C_INITIALIZE, and the frames that FLUSHALL flushes (closing
// tables, saving modified texts) before the history is written.
void set_keyboard_table_hook(std::function<void()> alloc);
void set_flush_frames_hook(std::function<void()> flush);

// Registers the start-up and installation functions (VIEWMODE, LXMPATH,
// HISTFILENAME, VERSION, PARSEARG, FLUSHALL, ...).
void register_startup_functions();

}  // namespace lexmere::shell
