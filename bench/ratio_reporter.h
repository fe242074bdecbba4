// A console reporter that also keeps each benchmark's time, so that a
// benchmark program can print its ratio to the outside tool it is measured
// against once all runs are done.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (!r.error_occurred) times[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  // The time of the benchmark whose name starts with `name` (its
  // "/iterations:3" and such after it), 0 when it did not run.
  double time(const std::string& name) const {
    for (const auto& [full, t] : times)
      if (full.rfind(name, 0) == 0) return t;
    return 0;
  }
  // Prints "<what>: <ours / theirs>" when both ran.
  void printRatio(const char* what, const std::string& ours, const std::string& theirs) const {
    const double a = time(ours), b = time(theirs);
    if (a > 0 && b > 0) std::printf("%s: %.2f\n", what, a / b);
  }
  std::map<std::string, double> times;
};
