#include "lang/lang.h"

namespace lang {

void registerLang() {
  registerWordFunctions();
  registerParadigmTableFunctions();
}

}  // namespace lang
