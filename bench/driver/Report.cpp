/*
 * Turns a finished Report into a console table and a JSON file. PrintTable sizes each column to
 * its widest text and prints one row per figure with its verdict. WriteJson builds the whole
 * document in memory, escaping every text and writing non-finite numbers as null, then writes it
 * in one call. Format and Utf8 are the text helpers the phases use to fill a Figure.
 */
#include "Report.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/UniqueHandle.h"

namespace bench {
namespace {

// The verdict column. A figure that was not measured says so before its target is looked at, and a
// figure with no target is context only, so holds is shown only when both are set.
std::string Verdict(const Figure& figure) {
  if (!figure.measured) return "not measured";
  if (figure.target.empty()) return "-";
  return figure.holds ? "yes" : "NO";
}

std::string JsonString(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    switch (c) {
      case '"': quoted += "\\\""; break;
      case '\\': quoted += "\\\\"; break;
      case '\n': quoted += "\\n"; break;
      case '\t': quoted += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
          quoted += escaped;
        } else {
          quoted += c;
        }
    }
  }
  return quoted + "\"";
}

std::string JsonNumber(double value) {
  // JSON has no NaN or infinity, so those become null; %.6g keeps six significant digits, e.g.
  // 1234567.0 is written 1.23457e+06.
  if (!std::isfinite(value)) return "null";
  char text[64];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

}  // namespace

// pattern must consume exactly one double; snprintf cuts off any output longer than 127
// characters.
std::string Format(const char* pattern, double value) {
  char text[128];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

// Empty input returns at once, since a length of 0 makes WideCharToMultiByte fail.
std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  // The first call, with no buffer, returns the byte count. The second fills a string of exactly
  // that size; no terminator is counted, because the input length is passed explicitly.
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string result(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size,
                      nullptr, nullptr);
  return result;
}

void PrintTable(const Report& report) {
  // Width of one column: the longest text any figure holds in that member, but never narrower than
  // its header.
  const auto width = [&](size_t header, std::string Figure::*field) {
    size_t widest = header;
    for (const Figure& f : report.figures) widest = std::max(widest, (f.*field).size());
    return static_cast<int>(widest);
  };
  // The minimums are the lengths of the header texts printed below, e.g. 9 for "reference" and 5
  // for "ratio".
  const int nameWidth = width(6, &Figure::name), valueWidth = width(8, &Figure::value),
            referenceWidth = width(9, &Figure::reference), ratioWidth = width(5, &Figure::ratio),
            targetWidth = width(6, &Figure::target);
  // Every column but the last two is padded to its width. The verdict column is fixed at 12, and
  // the note runs on unpadded.
  const auto row = [&](const Figure& f, const std::string& holds) {
    std::printf("%-*s  %-*s  %-*s  %-*s  %-*s  %-12s  %s\n", nameWidth, f.name.c_str(), valueWidth, f.value.c_str(),
                referenceWidth, f.reference.c_str(), ratioWidth, f.ratio.c_str(), targetWidth, f.target.c_str(),
                holds.c_str(), f.note.c_str());
  };
  std::printf("\nVelmor Launcher benchmark, %s\n%s\n\n", report.date.c_str(), report.machine.c_str());
  // The header goes through the same row lambda as a Figure of its own, so it lines up with the
  // data.
  row(Figure{.name = "figure", .value = "launcher", .reference = "reference", .ratio = "ratio", .target = "target",
             .note = "made of"},
      "holds");
  for (const Figure& f : report.figures) row(f, Verdict(f));
  std::fflush(stdout);
}

// The whole text is built before the file is touched. Each array and object element gets a
// trailing comma except the last.
bool WriteJson(const Report& report, const std::wstring& path) {
  std::string json = "{\n  \"date\": " + JsonString(report.date) +
                     ",\n  \"machine\": " + JsonString(report.machine) + ",\n  \"figures\": [\n";
  for (size_t i = 0; i < report.figures.size(); ++i) {
    const Figure& f = report.figures[i];
    // holds is null exactly where Verdict prints "not measured" or "-", so the JSON agrees with
    // the table.
    json += "    {\"name\": " + JsonString(f.name) + ", \"value\": " + JsonString(f.value) +
            ", \"reference\": " + JsonString(f.reference) + ", \"ratio\": " + JsonString(f.ratio) +
            ", \"target\": " + JsonString(f.target) + ", \"holds\": " +
            (!f.measured || f.target.empty() ? "null" : (f.holds ? "true" : "false")) +
            ", \"note\": " + JsonString(f.note) + "}" + (i + 1 < report.figures.size() ? ",\n" : "\n");
  }
  json += "  ],\n  \"details\": {\n";
  for (size_t i = 0; i < report.details.size(); ++i) {
    const Detail& d = report.details[i];
    json += "    " + JsonString(d.name) + ": " + JsonNumber(d.value) +
            (i + 1 < report.details.size() ? ",\n" : "\n");
  }
  json += "  },\n  \"samples\": {\n";
  for (size_t i = 0; i < report.samples.size(); ++i) {
    const Samples& series = report.samples[i];
    json += "    " + JsonString(series.name) + ": [";
    for (size_t j = 0; j < series.values.size(); ++j) json += (j ? ", " : "") + JsonNumber(series.values[j]);
    json += i + 1 < report.samples.size() ? "],\n" : "]\n";
  }
  json += "  }\n}\n";

  // Share mode 0 opens the file exclusively, and CREATE_ALWAYS replaces any earlier file of that
  // name.
  const velmor::UniqueFile file(
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  DWORD written = 0;
  const BOOL ok = WriteFile(file.get(), json.data(), static_cast<DWORD>(json.size()), &written, nullptr);
  // A short write counts as failure, as does a failed call.
  return ok && written == json.size();
}

}  // namespace bench
