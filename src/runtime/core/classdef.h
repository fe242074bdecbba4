// Classes whose methods are written in C++. A method call o:name(args)
// looks the upper-case name up in the object's class; an assignment
// o:name := v calls the method "_NAME" with v as its one argument.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "runtime/core/registry.h"

namespace xb {

using MethodFn = Item (*)(ObjectObj& self, Args& args);

struct ClassDef {
  std::string name;  // upper case, what :ClassName() answers
  std::unordered_map<std::string, MethodFn> methods;

  const MethodFn* find(std::string_view upperName) const {
    auto it = methods.find(std::string(upperName));
    return it == methods.end() ? nullptr : &it->second;
  }
};

// Sends a message to an object: raises "No exported method" (code 13) when
// the class has no such method. CLASSNAME is answered for every object.
Item sendMessage(const Item& object, std::string_view message, std::span<const Item> args);

}  // namespace xb
