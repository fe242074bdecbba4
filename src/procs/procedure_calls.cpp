#include "procs/procedure_calls.h"

#include <map>

#include "procs/user_message.h"
#include "runtime/core/registry.h"
#include "shell/not_available.h"

namespace lexmere::procs {
namespace {

std::map<std::string, CallStandIn>& stand_ins() {
  static std::map<std::string, CallStandIn> m;
  return m;
}

TextViewer& text_viewer() {
  static TextViewer v;
  return v;
}

const CallStandIn* stand_in(std::string_view name) {
  auto it = stand_ins().find(xb::upperAscii(name));
  return it == stand_ins().end() ? nullptr : &it->second;
}

}  // namespace

bool procedure_available(std::string_view name) {
  return stand_in(name) || xb::Registry::global().find(name) != nullptr;
}

std::optional<xb::Item> call_if_available(std::string_view name, std::vector<xb::Item> args) {
  if (const CallStandIn* fn = stand_in(name)) return (*fn)(args);
  const xb::Function* f = xb::Registry::global().find(name);
  if (!f) return std::nullopt;
  return xb::callFunction(*f, args);
}

std::optional<xb::Item> call_procedure(std::string_view name, std::vector<xb::Item> args) {
  if (!procedure_available(name)) {
    tell_not_available();
    return std::nullopt;
  }
  return call_if_available(name, std::move(args));
}

void tell_not_available() { tell_user(shell::kNotAvailableText); }

void show_text(const std::string& path, int kind) {
  // Kind 0 always goes to SCREEN; any other kind goes to the installed viewer, or, without one, to
  // SCREEN with the kind as an extra argument.
  if (kind == 0) {
    call_procedure("SCREEN", {xb::str(path)});
  } else if (text_viewer()) {
    text_viewer()(path, kind);
  } else {
    // Without windows only a stand-in sees the kind.
    call_procedure("SCREEN", {xb::str(path), xb::num(kind)});
  }
}

void show_table(const std::string& path) { call_procedure("BROWSENEW", {xb::str(path)}); }

void set_text_viewer(TextViewer viewer) { text_viewer() = std::move(viewer); }

void set_call_stand_in(std::string_view name, CallStandIn fn) { stand_ins()[xb::upperAscii(name)] = std::move(fn); }

void clear_call_stand_ins() { stand_ins().clear(); }

}  // namespace lexmere::procs
