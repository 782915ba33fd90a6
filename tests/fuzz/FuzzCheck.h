#pragma once
// What the fuzz targets share: a check that stops the run with its reason
// (libFuzzer keeps the input that did it), and the comparison of two forms
// that a round trip must keep equal.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <variant>
#include <vector>

#include "core/FormStream.h"

namespace velmor::fuzz {

[[noreturn]] inline void Fail(const std::string& what) {
  std::fprintf(stderr, "fuzz invariant broken: %s\n", what.c_str());
  std::abort();
}

inline void Check(bool holds, const std::string& what) {
  if (!holds) Fail(what);
}

// As operator==, except that doubles compare by what the stream can carry:
// a NaN equals a NaN (of the same sign), and -0 differs from +0.
bool SameValue(const form::Value& a, const form::Value& b);

inline bool SameProperties(const std::vector<form::Property>& a, const std::vector<form::Property>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].name != b[i].name || !SameValue(a[i].value, b[i].value)) return false;
  }
  return true;
}

inline bool SameValue(const form::Value& a, const form::Value& b) {
  if (a.index() != b.index()) return false;
  if (const auto* x = std::get_if<double>(&a)) {
    const double y = std::get<double>(b);
    if (std::signbit(*x) != std::signbit(y)) return false;
    return std::isnan(*x) ? std::isnan(y) : *x == y;
  }
  if (const auto* x = std::get_if<form::List>(&a)) {
    const auto& y = std::get<form::List>(b);
    if (x->items.size() != y.items.size()) return false;
    for (std::size_t i = 0; i < x->items.size(); ++i) {
      if (!SameValue(x->items[i], y.items[i])) return false;
    }
    return true;
  }
  if (const auto* x = std::get_if<form::Collection>(&a)) {
    const auto& y = std::get<form::Collection>(b);
    if (x->items.size() != y.items.size()) return false;
    for (std::size_t i = 0; i < x->items.size(); ++i) {
      if (x->items[i].order != y.items[i].order) return false;
      if (!SameProperties(x->items[i].properties, y.items[i].properties)) return false;
    }
    return true;
  }
  return a == b;
}

inline bool SameComponent(const form::Component& a, const form::Component& b) {
  if (a.className != b.className || a.name != b.name || a.filerFlags != b.filerFlags ||
      a.childPosition != b.childPosition || !SameProperties(a.properties, b.properties) ||
      a.children.size() != b.children.size())
    return false;
  for (std::size_t i = 0; i < a.children.size(); ++i) {
    if (!SameComponent(a.children[i], b.children[i])) return false;
  }
  return true;
}

}  // namespace velmor::fuzz
