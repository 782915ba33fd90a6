// icongen OUTPUT.ico: draws the launcher's icon at every size it ships in.
#include <fstream>
#include <iostream>

#include "IcoFile.h"
#include "Picture.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: icongen OUTPUT.ico\n";
    return 2;
  }
  // Classic 256-colour images first, then the alpha images; every one a DIB,
  // since a PNG entry is unreadable to older shells and resource tools.
  constexpr struct {
    int size, bitCount;
  } kImages[] = {{48, 8}, {32, 8}, {24, 8}, {16, 8}, {256, 32}, {48, 32}, {32, 32}, {24, 32}, {16, 32}};
  std::vector<icongen::IconImage> images;
  for (const auto& entry : kImages)
    images.push_back({entry.size, entry.bitCount,
                      icongen::EncodeDib(icongen::DrawPicture(entry.size), entry.size, entry.bitCount)});
  const auto ico = icongen::EncodeIco(images);
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(ico.data()), static_cast<std::streamsize>(ico.size()));
  if (!out.flush()) {
    std::cerr << "icongen: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
