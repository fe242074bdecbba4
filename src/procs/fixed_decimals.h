// A number as the printf family writes it with a fixed count of decimals
// ("%.*f", rounded exactly from the binary value), asked about without
// writing it out wherever the number's exact binary value or its shortest
// form that reads back the same already answers; only the rest is written
// out and read back.
#pragma once

namespace lexmere::procs {

class FixedDecimals {
 public:
  // The number must be finite; the decimals asked about are a field's, 0
  // to 30.
  explicit FixedDecimals(double d);

  // The fewest decimals, at most 15, whose "%.*f" reads back as the number.
  int needed() const;
  // Whether "%.*f" with the decimals, read back, is the number to a
  // double's own precision: both give the same "%.15g". 1e-20 written with
  // 15 decimals is 0 and keeps nothing of it; 0.30000000000000004 written
  // as 0.300000000000000 keeps all it holds.
  bool keeps(int decimals) const;
  // The characters of "%.*f" with the decimals.
  int width(int decimals) const;
  // The characters of the whole part with the sign of a number below 0
  // ("%.0f" of the whole part without its sign, and one for a "-").
  int whole_width() const;

 private:
  // Whether "%.*f" with the decimals is read back as the number itself.
  bool reads_back(int decimals) const;

  double d_;
  // The fractional digits of the number's exact decimal value (a double is
  // m * 2^-k with m odd: k digits), and of the shortest decimal that reads
  // back as it.
  int exact_;
  int shortest_;
  // A power of two: the doubles just below it lie twice as close as those
  // above, so a decimal as near below it as its shortest form lies above it
  // may read back as its lower neighbour.
  bool lopsided_;
};

}  // namespace lexmere::procs
