#pragma once
#include <string>
#include <vector>

namespace bench {

// One line of the result table: what was measured, against which target.
struct Figure {
  std::string name;
  std::string value;   // as shown, with its unit
  std::string target;  // as shown, e.g. "<= 1.15"; empty for figures shown for context
  bool measured = false;
  bool holds = false;
  std::string note;    // what the value is made of
};

// A number kept in the JSON file for later comparison.
struct Detail {
  std::string name;
  double value;
};

// Raw samples, in the order they were taken.
struct Samples {
  std::string name;
  std::vector<double> values;
};

struct Report {
  std::string date;
  std::string machine;
  std::vector<Figure> figures;
  std::vector<Detail> details;
  std::vector<Samples> samples;
};

void PrintTable(const Report& report);
bool WriteJson(const Report& report, const std::wstring& path);

std::string Format(const char* pattern, double value);
std::string Utf8(const std::wstring& text);

}  // namespace bench
