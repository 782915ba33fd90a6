// The text form's parser (tools/form, run by the build on resources/) against
// any text: it either refuses it with EReadError, or the form it gives is
// written by the writer and read back by the launcher's reader unchanged.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"
#include "core/Exceptions.h"
#include "core/FormStream.h"
#include "form/FormText.h"
#include "form/FormWriter.h"
#include "support/TestText.h"

using namespace velmor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  form::Component parsed;
  try {
    parsed = form::ParseText(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const EReadError&) {
    return 0;
  }
  try {
    const form::Component read = form::ReadBinary(form::WriteBinary(parsed));
    fuzz::Check(fuzz::SameComponent(parsed, read), "the parsed form reads back different from its stream");
  } catch (const Exception& e) {
    fuzz::Fail("a form the parser accepts does not survive writing and reading: " + test::Narrow(e.Message()));
  }
  return 0;
}
