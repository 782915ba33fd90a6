#pragma once
// The text form of a form stream ("object Form1: TForm1 ... end"), as people
// edit and review it; formc turns it into the binary stream.
#include <string_view>

#include "core/FormStream.h"

namespace velmor::form {

// Throws EReadError, naming the line, on anything malformed.
Component ParseText(std::string_view text);

}  // namespace velmor::form
