#pragma once
// The form stream's writer, for the build (formc) and the tests: the launcher
// only reads streams.
#include <cstdint>
#include <vector>

#include "core/FormStream.h"

namespace velmor::form {

// Picks the smallest encoding of each value. Throws velmor::Exception for a
// name longer than 255 characters or a value too large for the stream.
std::vector<std::uint8_t> WriteBinary(const Component& root);

}  // namespace velmor::form
