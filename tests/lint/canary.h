#pragma once
// Findings on purpose, for the lint canaries (tests/lint/CMakeLists.txt): each
// analyser must report them here, or it has stopped looking. Nothing builds
// this folder.
#include <cstddef>
#include <string>

namespace velmor::lint_canary {

// clang-tidy, cert-err58-cpp: a static object whose constructor may throw.
// In a header, so the canary also proves that our headers are checked.
inline const std::string kText = "canary";

// cppcheck, passedByValue: a string copied only to be read.
inline std::size_t Length(std::string text) { return text.size(); }

}  // namespace velmor::lint_canary
