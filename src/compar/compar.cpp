/*
 * Puts the registration of every compar module's script functions into one call: registerCompar
 * runs each module's own register function once, in a fixed order, and registers nothing of its
 * own.
 */
#include "compar/compar.h"

#include "compar/bootstrap.h"
#include "compar/compar_menu.h"
#include "compar/correspondences.h"
#include "compar/etymostatistics.h"
#include "compar/file_transfers.h"
#include "compar/interfamiliar.h"
#include "compar/phonemes.h"
#include "compar/wordlist_combining.h"
#include "compar/word_identification.h"

#include "compar/dating.h"
#include "compar/family_matrix.h"
#include "compar/file_kinds.h"
#include "compar/genealogy_tree.h"
#include "compar/glotto_settings.h"
#include "compar/match_count.h"
#include "compar/random_generators.h"
#include "compar/replacement_simulation.h"
#include "compar/comparative_files.h"
#include "compar/stability_list.h"
#include "compar/syntax_box.h"
#include "compar/tree_box.h"
#include "compar/tree_text.h"
#include "compar/wordlist_statistics.h"

namespace lexmere::compar {

// Twenty-three register calls, one per module; a new module's functions reach scripts only once
// its register function is added here.
void registerCompar() {
  registerStabilityFunctions();
  registerSettingsFunctions();
  registerFileKindFunctions();
  registerSpecialFileFunctions();
  registerMatchFunctions();
  registerDatingFunctions();
  registerSimulationFunctions();
  registerStatisticsFunctions();
  registerGenealogyFunctions();
  registerFamilyMatrixFunctions();
  registerTreeTextFunctions();
  registerTreeBoxFunctions();
  registerSyntaxBoxFunctions();
  registerRandomFunctions();
  registerBootstrapFunctions();
  registerMenuFunctions();
  registerEtymostatisticsFunctions();
  registerInterfamiliarFunctions();
  registerTransferFunctions();
  registerWordlistCombiningFunctions();
  registerPhonemeFunctions();
  registerCorrespondenceFunctions();
  registerIdentificationFunctions();
}

}  // namespace lexmere::compar
