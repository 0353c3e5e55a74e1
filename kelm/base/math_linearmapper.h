// Piecewise-linear mapping given by (input, output) pairs, and its inverse. Sliders with a
// non-linear scale map their position through it.
#pragma once

#include <vector>

namespace kelm {

class CLinearMapper {
 public:
  CLinearMapper() = default;

  void Clear() {
    inputs_.clear();
    outputs_.clear();
  }
  // Both lists are expected to increase; nothing sorts or checks them.
  void Add(double input, double output) {
    inputs_.push_back(input);
    outputs_.push_back(output);
  }

  // Output for the input x / scale; without pairs, x itself.
  double GetValue(double x, int scale) const;
  // Input for the output y, times scale; without pairs, y itself.
  double GetPos(double y, int scale) const;

  int Num() const { return static_cast<int>(inputs_.size()); }

 private:
  std::vector<double> inputs_;
  std::vector<double> outputs_;
};

}  // namespace kelm
