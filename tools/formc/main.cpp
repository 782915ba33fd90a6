// formc INPUT.form OUTPUT.bin: turns the text form of a window into the binary
// form stream that the launcher loads from its resources.
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "core/Exceptions.h"
#include "core/FormStream.h"
#include "form/FormText.h"
#include "form/FormWriter.h"

namespace {

std::string Narrow(const velmor::Text& text) {
  std::string out;
  for (const char16_t c : text) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: formc INPUT.form OUTPUT.bin\n";
    return 2;
  }
  try {
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
      std::cerr << "formc: cannot open " << argv[1] << "\n";
      return 1;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto form = velmor::form::ParseText(text);
    const auto binary = velmor::form::WriteBinary(form);
    // Read it back so that a writer fault fails the build, not the launcher.
    if (velmor::form::ReadBinary(binary) != form) {
      std::cerr << "formc: " << argv[1] << ": binary form does not read back equal\n";
      return 1;
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(binary.data()), static_cast<std::streamsize>(binary.size()));
    if (!out.flush()) {
      std::cerr << "formc: cannot write " << argv[2] << "\n";
      std::remove(argv[2]);
      return 1;
    }
  } catch (const velmor::Exception& e) {
    std::cerr << argv[1] << ": " << Narrow(e.Message()) << "\n";
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "formc: " << argv[1] << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}
