/*
 * Order statistics over sample vectors, which the phases use to summarise their timings.
 */
#include "Stats.h"

#include <algorithm>
#include <cmath>

namespace bench {

double Percentile(std::vector<double> samples, double p) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  if (p == 50 && samples.size() % 2 == 0) {
    const size_t upper = samples.size() / 2;
    return (samples[upper - 1] + samples[upper]) / 2;
  }
  // Nearest rank, 1-based: 10 samples at p 90 give rank 9, index 8, and p 0 gives the minimum.
  const double rank = std::ceil(p / 100.0 * static_cast<double>(samples.size()));
  const size_t index = rank < 1 ? 0 : static_cast<size_t>(rank) - 1;
  return samples[std::min(index, samples.size() - 1)];
}

double Maximum(const std::vector<double>& samples) {
  return samples.empty() ? 0 : *std::max_element(samples.begin(), samples.end());
}

}  // namespace bench
