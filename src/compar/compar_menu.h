// COMPAR: the dispatcher of the "Comparative studies" menu (commands
// 2350-2371). Every command runs with the field-read cache on file reads
// and leaves the work areas as it found them.
#pragma once

namespace lexmere::compar {

// Menu command numbers.
enum ComparCommand : int {
  kCreateWordlist = 2350,
  kCreatePrimary = 2351,
  kCreateSecondary = 2352,
  kCreateEtymostatistical = 2353,
  kTwoLanguagesOneFamily = 2354,
  kTwoLanguagesTwoFamilies = 2355,
  kAllLanguagesOneFamily = 2356,
  kAllLanguagesTwoFamilies = 2357,
  kCombineMatrices = 2360,
  kCombineWordlists = 2361,
  kDatingAnyTwo = 2362,
  kWholeTexts = 2363,
  kInterfamiliar = 2364,
  kWordlistsToPrimary = 2365,
  kReconstructionsToSecondary = 2366,
  kEtymostatisticalToEtymological = 2367,
  kPhonemicAnalysis = 2368,
  kCorrespondences = 2369,
  kIdentifyingWords = 2370,
  kGenealogy = 2371,
};

void compar(int command);

// Registers COMPAR and the comparative-studies commands' functions.
void registerMenuFunctions();

}  // namespace lexmere::compar
