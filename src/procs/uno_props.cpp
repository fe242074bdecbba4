// UNO_PROPS: the properties of an office-document conversion as an array of
// property values, one per key of the hash in its order, each an object
// with :Name (the key) and :Value. There is no automation bridge here
// (office documents go through a headless office suite started as a
// program), so the service manager argument is not used and the objects
// are the program's own.
#include "procs/uno_props.h"

#include "runtime/core/classdef.h"
#include "runtime/core/registry.h"

namespace lexmere::procs {
namespace {

class PropertyValue final : public xb::ObjectObj {
 public:
  PropertyValue();
  xb::Item name, value;
};

xb::Item get_name(xb::ObjectObj& self, xb::Args&) { return static_cast<PropertyValue&>(self).name; }
xb::Item get_value(xb::ObjectObj& self, xb::Args&) { return static_cast<PropertyValue&>(self).value; }
xb::Item set_name(xb::ObjectObj& self, xb::Args& a) { return static_cast<PropertyValue&>(self).name = a[0]; }
xb::Item set_value(xb::ObjectObj& self, xb::Args& a) { return static_cast<PropertyValue&>(self).value = a[0]; }

const xb::ClassDef kPropertyValue{
    "PROPERTYVALUE",
    {{"NAME", get_name}, {"VALUE", get_value}, {"_NAME", set_name}, {"_VALUE", set_value}},
};

PropertyValue::PropertyValue() : ObjectObj(&kPropertyValue) {}

xb::Item fnUnoProps(xb::Args& a) {
  xb::Item out = xb::Item::array();
  xb::HashObj* hash = a[1].asHash();
  if (!hash) return out;
  for (size_t i = 0; i < hash->size(); ++i) {
    xb::Ref<PropertyValue> p = xb::make<PropertyValue>();
    p->name = hash->keyAt(i);
    p->value = hash->valueAt(i);
    out.asArray()->items.push_back(xb::Item::object(p));
  }
  return out;
}

}  // namespace

void register_uno_props() {
  static const xb::FuncDef defs[] = {{"UNO_PROPS", fnUnoProps}};
  xb::Registry::global().add(defs);
}

}  // namespace lexmere::procs
