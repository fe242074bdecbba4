// UNO_PROPS(oServiceManager, hProperties): the properties as objects with
// :Name and :Value.
#pragma once

namespace lexmere::procs {
void register_uno_props();
}
