// Code blocks whose body is C++: the error block that ERRORSYS installs,
// the guards that turn an error into a break inside native code.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <utility>

#include "runtime/core/item.h"

namespace lexmere::shell {

class NativeBlock final : public xb::BlockObj {
 public:
  using Body = std::function<xb::Item(std::span<const xb::Item>)>;
  NativeBlock(Body body, std::string text) : body_(std::move(body)), text_(std::move(text)) {}
  xb::Item call(std::span<const xb::Item> args) override { return body_(args); }
  std::string text() const override { return text_; }

 private:
  Body body_;
  std::string text_;
};

// A block item running body; text is what the block shows as its source.
inline xb::Item make_native_block(NativeBlock::Body body, std::string text = "{|| ... }") {
  return xb::Item::block(xb::make<NativeBlock>(std::move(body), std::move(text)));
}

}  // namespace lexmere::shell
