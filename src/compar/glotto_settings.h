// The glottochronology settings: one record for the whole run, read and
// changed by every comparative command, and the script-level functions
// that get and set its parts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/core/item.h"

namespace lexmere::compar {

enum class Method { Standard, Swadesh, Experimental, Root };

struct GlottoSettings {
  Method method = Method::Experimental;
  double currentRate = 0;  // 0 until first needed; then from the RATE key
  double standardRate = 0.05;
  double swadeshRate = 0.14;
  int listLength = 110;
  std::optional<long> listWeight;  // set with the list length
  int rankLimit = 110;             // "Process meanings until rank"
  double numberLimit = 110;        // "Process until number"
  double minimalDistance = 0;      // between tree nodes, thousands of years
  double border = 0.75;            // averaging/minimising border of trees
  xb::Item autoMatching = xb::Item::logical(false);
  // After a match count: the normalised share, or for the Experimental
  // method the range index.
  std::optional<double> lastIndex;
  std::string generator = "Mersenne Twister PRNG";
  bool bootstrap = false;
  int bootstrapIterations = 100;
  bool keepBootstrapFiles = false;
};

GlottoSettings& glotto();
// Back to the values of program start (tests).
void resetGlotto();

const char* methodName(Method m);
std::optional<Method> methodFromName(std::string_view name);

// The current rate; while it is 0 it first takes the configuration's RATE
// key (0.05 when that is empty), as QUOTIENT does.
double currentRate();
// AUTO is on only when it holds .T.
bool autoOn();
// The list weight, computed from the list in use when not set yet.
long listWeight();
// Stores a list length of 100 or 110 and recomputes the list weight; false
// for any other length.
bool setListLength(long length);

// Registers GLOTTOCHRONOLOGY_METHOD, QUOTIENT, SWADQUOT, AUTO,
// IS_AUTO_OFF, LIMIT, SETRANGE, SETLIST, EPSILON, BORDER and CURFAMADD.
void registerSettingsFunctions();

}  // namespace lexmere::compar
