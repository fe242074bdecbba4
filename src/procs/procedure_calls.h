// How the procedure forms reach the procedures and the views that show
// their results: by name, through the function registry, so a procedure of
// a later part of the program (or a plug-in's replacement) is found when it
// is there. A name that is not registered is reported to the user once,
// "Not available yet", and the call gives nothing.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/item.h"

namespace lexmere::procs {

// Whether a function of that name is there to call.
bool procedure_available(std::string_view name);
// Calls the named function; nothing (after telling the user) when there is
// no such function.
std::optional<xb::Item> call_procedure(std::string_view name, std::vector<xb::Item> args = {});
// The same without a word to the user (for what the program has only with
// windows, such as LXCURRENTFILE).
std::optional<xb::Item> call_if_available(std::string_view name, std::vector<xb::Item> args = {});
// Tells the user that a function is not there yet.
void tell_not_available();

// Shows a text file in a text window (SCREEN); with an editor file kind
// other than 0 (5: UTF-8 text) through the text viewer the window layer
// installs, which opens the file as that kind (SCREEN itself opens every
// text as raw text).
void show_text(const std::string& path, int kind = 0);
// Shows a table in a browse window (BROWSENEW).
void show_table(const std::string& path);
using TextViewer = std::function<void(const std::string& path, int kind)>;
void set_text_viewer(TextViewer viewer);

// Tests put recording stand-ins in front of the registry: a function found
// here is called instead of the registered one of that name.
using CallStandIn = std::function<xb::Item(std::vector<xb::Item>& args)>;
void set_call_stand_in(std::string_view name, CallStandIn fn);
void clear_call_stand_ins();

}  // namespace lexmere::procs
