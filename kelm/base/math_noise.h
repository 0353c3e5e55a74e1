// Three-dimensional gradient noise (improved noise with the reference permutation and gradient
// set), with an optional period, mapped into about 0..1.
#pragma once

#include <vector>

namespace kelm {

// Noise at (x, y, z): 0.5 at whole-number points. period <= 0 means none. perm is a table of 512
// values 0..255 whose second half repeats the first; null selects the built-in table.
// Cells are found by truncation toward zero, so negative coordinates mirror the cell grid
// rather than continuing it.
double Perlin(double x, double y, double z, int period, const int* perm);

// Weighted mean of octaves of Perlin, the frequency doubling and the weight multiplied by
// persistence per octave. The period is the same for every octave. When the weights sum to
// 0 (no octave, or persistence cancelling them) the result is 0.5, the noise's mid value.
double OctavePerlin(double x, double y, double z, int octaves, double persistence, int period,
                    const int* perm);

// out[k] = OctavePerlin(xs[k], y, 0, octaves, persistence, 0, perm) for k < n, bit for bit; points
// in the same lattice cell share their corner work.
void OctavePerlinRow(const double* xs, int n, double y, int octaves, double persistence, const int* perm,
                     double* out);

// OctavePerlin(xs[k], y, 0, octaves, persistence, 0, perm) over a fixed row of x positions for
// any number of y, bit for bit: the work that depends on x alone (cells, fractions, fades) is
// done once, and points in the same lattice cell share their corner work. xs is read by the
// constructor only; perm must outlive the object.
class CPerlinRows {
 public:
  CPerlinRows(const double* xs, int n, int octaves, double persistence, const int* perm);
  // out[k] for k < n.
  void Row(double y, double* out) const;

 private:
  struct Run {
    int begin, end, cell;
  };
  void AddOctave(int octave, double y, double amplitude, double* total) const;

  int n_;
  int octaves_;
  double persistence_;
  const int* perm_;
  double weight_ = 0;
  bool plain_ = false;
  std::vector<double> xs_;          // plain form: the positions, each done point by point
  std::vector<double> frac_, fade_; // per octave, per point: fraction in its cell and its fade
  std::vector<Run> runs_;           // per octave, the points sharing a cell
  std::vector<int> first_;          // runs of octave i: [first_[i], first_[i + 1])
};

// The built-in permutation: 512 entries, the second half repeating the first.
const int* PerlinPermutation();

}  // namespace kelm
