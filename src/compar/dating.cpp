/*
 * Dates the split of two languages from the share of their matched words. TALLY reads each
 * language's date of fixation, takes the share from the two-family count, the automatic matching
 * or the plain count, and scales it by one correction factor per language. It then applies the
 * formula of the current method and can send a text report to a code block. CORRVALUE finds a
 * correction factor by stepping down a fixed grid of shares until its century is no longer later
 * than the list's. Every failure returns the two-empty array, the same shape as the no-dating
 * result.
 */
#include "compar/dating.h"

#include <cmath>
#include <cstdlib>

#include "compar/compar_messages.h"
#include "compar/file_kinds.h"
#include "compar/filter_note.h"
#include "compar/glotto_settings.h"
#include "compar/match_count.h"
#include "compar/table_access.h"
#include "runtime/core/registry.h"
#include "runtime/core/sets.h"
#include "runtime/rtl/format.h"

namespace lexmere::compar {

namespace {

// The callers give up with nothing after the message, so no logarithm is ever divided by a zero or
// negative rate.
bool ratePositive(double r) {
  if (r > 0) return true;
  showError("The replacement rate must be greater than 0!");
  return false;
}

// The time depth of a share p under the method of the settings, for the
// correction factors.
double depthForFactor(double p, double r) {
  // Outside the Swadesh method the share also stands as its own index, matching the square-root
  // formula that tally uses.
  if (glotto().method == Method::Swadesh) return std::log(p) / (-r);
  return std::sqrt(std::log(p) / (-r * p));
}

}  // namespace

// Example: for a list of century 19, the loop steps on while the century of m is still 20. If t =
// 0.06, then 2 − 0.06 = 1.94, which rounds to 1.9 and gives century 19, so that m is returned.
std::optional<double> correctionFactor(double century) {
  long c = static_cast<long>(century);
  if (c == 20) return 1.0;
  double r = currentRate();
  if (!ratePositive(r)) return std::nullopt;
  // p in thousandths: 999 down to 990 in steps of 1, then from 989 in steps
  // of 5 down to the last value that is not negative (4).
  auto further = [&](int m) {
    double t = depthForFactor(m / 1000.0, r);
    return static_cast<long>(xb::roundHalfAway(2 - t, 1) * 10) > c;
  };
  int m = 999;
  // The grid ends at 4, since 4 − 5 is negative; when no value reaches the century, 0.004 is
  // returned.
  while (further(m)) {
    int next = m > 990 ? m - 1 : (m == 990 ? 989 : m - 5);
    if (next < 0) break;
    m = next;
  }
  return m / 1000.0;
}

long theYear(double t) { return static_cast<long>((1.95 - t) * 1000); }

std::string yearAdBc(long year) {
  // The magnitude in unsigned arithmetic: the most negative year has none
  // as a long.
  unsigned long magnitude = year < 0 ? 0UL - static_cast<unsigned long>(year) : static_cast<unsigned long>(year);
  // Year 0 is written as "0 A.D.".
  return std::to_string(magnitude) + (year >= 0 ? " A.D." : " B.C.");
}

namespace {

// Results carry the session's current number of decimals.
xb::Item computed(double v) { return xb::Item::number(v, xb::sets().decimals); }

xb::Item noDating() { return xb::makeArray({xb::Item(), xb::Item()}); }

// Only spaces are trimmed; an all-space name becomes empty.
std::string trimmed(const std::string& s) {
  size_t b = s.find_first_not_of(' ');
  size_t e = s.find_last_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// The date of fixation of a language: in two-family mode from the
// family's wordlist area, which is opened from the family names when it is
// empty.
double dateOfFixation(const xb::Item& families, const std::string& lang, const xb::Item& areas, int which) {
  // In two-family mode, elements 2 and 3 of the areas array hold the work areas of the first and
  // second language's family.
  std::span<xb::Item> n = areas.elements();
  if (n.size() >= 4) selectArea(static_cast<int>(n[2 + which].asInt()));
  // The family name is taken by the 1-based number of the selected area, and only a non-empty
  // string is opened.
  if (!currentArea()) {
    std::span<xb::Item> fam = families.elements();
    size_t area = static_cast<size_t>(currentAreaNumber());
    if (area >= 1 && area <= fam.size() && fam[area - 1].isString() && !fam[area - 1].asString().empty())
      openTableHere(fam[area - 1].asString(), true, false);
  }
  // A date of 0 means the language has no date; tally then returns no dating.
  return getTime(lang);
}

}  // namespace

xb::Item tally(const xb::Item& families, const std::string& lang1, const std::string& lang2, bool quiet,
               const xb::Item& areas, bool raw, const xb::Item& reportBlock) {
  GlottoSettings& s = glotto();
  bool twoFamilies = areas.arrayLen() >= 4;
  double c1, c2;
  std::optional<double> share;
  {
    // The selected area is restored once both dates are read, before the share is counted.
    KeepSelectedArea keep;
    c1 = dateOfFixation(families, lang1, areas, 0);
    if (c1 == 0) return noDating();
    c2 = dateOfFixation(families, lang2, areas, 1);
    if (c2 == 0) return noDating();
  }
  // The link files of two families are read whatever filter they have.
  std::string note = twoFamilies || quiet || !reportBlock.isBlock() ? std::string() : currentFilterNote();
  if (twoFamilies) {
    share = koin(lang1, lang2, areas);
  } else if (autoOn()) {
    xb::Item v = matching(lang1, lang2, true);
    if (v.isNumeric()) share = v.asDouble();
  } else {
    share = coin(lang1, lang2);
  }
  std::optional<double> k1 = correctionFactor(c1), k2 = correctionFactor(c2);
  // A share of 0 or less has no logarithm, and each language needs a correction factor.
  if (!share || *share <= 0 || !k1 || !k2) return noDating();
  double r = currentRate();
  if (!ratePositive(r)) return noDating();
  double p = *share * *k1 * *k2;
  double t;
  if (s.method == Method::Swadesh) {
    t = std::log(p) / (-2 * r);
  } else {
    // The index is stored back into the settings, so the report's RANGE INDEX shows the corrected
    // value.
    double index = s.lastIndex.value_or(0) * *k1 * *k2;
    s.lastIndex = index;
    if (index <= 0) {
      showError("No dating for " + trimmed(lang1) + " and " + trimmed(lang2) +
                ": the matched meanings carry no weight in the stability list!");
      return noDating();
    }
    t = std::sqrt(std::log(p) / (-2 * r * std::sqrt(index)));
  }
  t += 0.0;  // never "-0" for a share of 1
  // Nothing is reported when quiet is set or no block is passed.
  if (!quiet && reportBlock.isBlock()) {
    std::string text = "\nLANGUAGES: " + trimmed(lang1) + " " + trimmed(lang2) + "\n";
    text += " PERCENT: " + shortNumber(*share * 100) + "%\n";
    if (s.method == Method::Experimental) {
      text += " QUOTIENT: " + shortNumber(r) + "\n";
      text += " RANGE INDEX: " + shortNumber(*s.lastIndex) + "\n";
    }
    text += " DATING: Circa " + yearAdBc(theYear(t)) + "\n";
    if (!note.empty()) text += " " + note + "\n";
    xb::Item arg = xb::Item::string(text);
    reportBlock.asBlock()->call({&arg, 1});
  }
  // With raw set, the first element is the uncorrected share instead of the corrected product p.
  return xb::makeArray({computed(raw ? *share : p), computed(t), computed(*share)});
}

namespace {

xb::Item fnCorrValue(xb::Args& a) {
  std::optional<double> k = correctionFactor(a.numAt(0));
  // The factor is given to three decimals; when there is no factor, the result is NIL.
  return k ? xb::Item::number(*k, 3) : xb::Item();
}

xb::Item fnTheYear(xb::Args& a) { return xb::Item::integer(theYear(a.numAt(0))); }

xb::Item fnYearAdBc(xb::Args& a) { return xb::Item::string(yearAdBc(static_cast<long>(a.intAt(0)))); }

xb::Item fnTally(xb::Args& a) {
  // The fallback {NIL, NIL} has the same shape as the no-dating result.
  return unless_count_abandoned(
      [&] {
        // quiet defaults to true and raw to false when they are not passed.
        return tally(a[0], std::string(a.strAt(1)), std::string(a.strAt(2)), a.logAt(3, true), a[4],
                     a.logAt(5, false), a[6]);
      },
      xb::makeArray({xb::Item(), xb::Item()}));
}

}  // namespace

void registerDatingFunctions() {
  static const xb::FuncDef defs[] = {
      {"CORRVALUE", fnCorrValue},
      {"THEYEAR", fnTheYear},
      {"YEARADBC", fnYearAdBc},
      {"TALLY", fnTally},
  };
  xb::Registry::global().add(defs);
}

}  // namespace lexmere::compar
