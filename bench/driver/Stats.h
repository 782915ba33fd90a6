#pragma once
#include <vector>

namespace bench {

// Nearest-rank percentile (p in 0..100) of the samples; 0 for none.
double Percentile(std::vector<double> samples, double p);
inline double Median(const std::vector<double>& samples) { return Percentile(samples, 50); }
double Maximum(const std::vector<double>& samples);

}  // namespace bench
