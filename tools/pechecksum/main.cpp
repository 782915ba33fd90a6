// pechecksum [--check] FILE: writes the checksum of a PE image into its
// header, as GNU ld does; lld leaves it 0, and Authenticode tools fill it
// when they sign, so an unsigned image without it is not what its signed
// copy gives back. With --check, changes nothing and fails unless the header
// already holds the right checksum.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "pechecksum/PeChecksum.h"

namespace {

std::string Hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08x", static_cast<unsigned>(value));
  return text;
}

int Fail(const char* file, const std::string& why) {
  std::cerr << "pechecksum: " << file << ": " << why << "\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const bool check = argc == 3 && std::string_view(argv[1]) == "--check";
  if (argc != 2 + (check ? 1 : 0) || std::string_view(argv[argc - 1]).starts_with("-")) {
    std::cerr << "usage: pechecksum [--check] FILE\n";
    return 2;
  }
  const char* file = argv[argc - 1];
  std::ifstream in(file, std::ios::binary);
  if (!in) return Fail(file, "cannot open");
  const std::vector<std::uint8_t> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return Fail(file, "cannot read");
  in.close();

  pechecksum::Checksum sum{};
  try {
    sum = pechecksum::Read(image);
  } catch (const pechecksum::BadImage& e) {
    return Fail(file, e.what());
  }
  if (sum.stored == sum.computed) return 0;
  if (check) return Fail(file, "the header's checksum is " + Hex(sum.stored) + ", the file's " + Hex(sum.computed));

  std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
  const char bytes[4] = {static_cast<char>(sum.computed), static_cast<char>(sum.computed >> 8),
                         static_cast<char>(sum.computed >> 16), static_cast<char>(sum.computed >> 24)};
  if (!out.seekp(static_cast<std::streamoff>(sum.offset)) || !out.write(bytes, sizeof bytes) || !out.flush())
    return Fail(file, "cannot write the checksum");
  return 0;
}
