// The binary form stream reader against any bytes: it either refuses them
// with EReadError or gives a form that the writer writes and the reader reads
// back unchanged. Any other exception, or a sanitizer report, is a finding.
#include <cstddef>
#include <cstdint>
#include <span>

#include "FuzzCheck.h"
#include "core/Exceptions.h"
#include "core/FormStream.h"
#include "form/FormWriter.h"
#include "support/TestText.h"

using namespace velmor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  form::Component read;
  try {
    read = form::ReadBinary(std::span(data, size));
  } catch (const EReadError&) {
    return 0;
  }
  try {
    const auto written = form::WriteBinary(read);
    const form::Component again = form::ReadBinary(written);
    fuzz::Check(fuzz::SameComponent(read, again), "the written form reads back different");
    fuzz::Check(form::WriteBinary(again) == written, "the same form writes different bytes");
  } catch (const Exception& e) {
    fuzz::Fail("an accepted form does not survive writing and reading: " + test::Narrow(e.Message()));
  }
  return 0;
}
