// bench_support.h - what the benchmark programs share.

#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace tsx::bench {

// The middle value of samples (the upper one of the middle two); 0 for none.
inline double Median(std::vector<double> samples) {
  if (samples.empty()) return 0.0;
  const auto middle = samples.begin() + static_cast<std::ptrdiff_t>(samples.size() / 2);
  std::nth_element(samples.begin(), middle, samples.end());
  return *middle;
}

}  // namespace tsx::bench
