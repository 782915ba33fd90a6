#pragma once
#include <string>
#include <vector>

namespace bench {

// One line of the result table: what was measured, against which reference
// and which target. Every text is as shown, with its unit.
struct Figure {
  std::string name;
  std::string value;      // the launcher's
  std::string reference;  // the same figure of the reference the row names; empty for none
  std::string ratio;      // value / reference; empty for none
  std::string target;     // e.g. "<= 1.10"; empty for figures shown for context
  bool measured = false;
  bool holds = false;
  std::string note;       // what the value is made of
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
