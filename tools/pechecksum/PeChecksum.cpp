/*
 * Locates a PE image's checksum field and computes the value it should hold. Read checks the MZ
 * header, follows the offset at 0x3C to the PE signature, and checks the optional header's magic
 * and size before summing the whole file. Each header read is preceded by a Need that throws
 * BadImage if the file is too short for it.
 */
#include "pechecksum/PeChecksum.h"

#include <limits>
#include <string>

namespace pechecksum {
namespace {

constexpr std::uint64_t kDosHeaderSize = 0x40;
constexpr std::uint64_t kNewHeaderOffsetAt = 0x3c;
constexpr std::uint64_t kFileHeaderSize = 20;
constexpr std::uint64_t kSizeOfOptionalHeaderAt = 16;  // in the file header
constexpr std::uint64_t kChecksumAt = 64;              // in the optional header, PE32 and PE32+ alike
constexpr std::uint16_t kPe32Magic = 0x10b;
constexpr std::uint16_t kPe32PlusMagic = 0x20b;

std::uint16_t U16(std::span<const std::uint8_t> b, std::uint64_t at) {
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

std::uint32_t U32(std::span<const std::uint8_t> b, std::uint64_t at) {
  return static_cast<std::uint32_t>(U16(b, at)) | static_cast<std::uint32_t>(U16(b, at + 2)) << 16;
}

void Need(std::span<const std::uint8_t> image, std::uint64_t end, const char* what) {
  if (end > image.size())
    throw BadImage("the file ends (" + std::to_string(image.size()) + " bytes) before " + what + " (byte " +
                   std::to_string(end) + ")");
}

}  // namespace

Checksum Read(std::span<const std::uint8_t> image) {
  // Keeping the size within 32 bits lets it be cast and added to the sum at the end.
  if (image.size() > std::numeric_limits<std::uint32_t>::max())
    throw BadImage("the file is larger than a PE image can be");
  Need(image, kDosHeaderSize, "the end of the MS-DOS header");
  if (image[0] != 'M' || image[1] != 'Z') throw BadImage("no MZ signature: not an executable");
  const std::uint64_t pe = U32(image, kNewHeaderOffsetAt);
  // The optional header follows the 4-byte PE signature and the 20-byte file header, so needing
  // its magic also covers the signature and the file header.
  const std::uint64_t optional = pe + 4 + kFileHeaderSize;
  Need(image, optional + 2, "the optional header's magic");
  if (image[pe] != 'P' || image[pe + 1] != 'E' || image[pe + 2] != 0 || image[pe + 3] != 0)
    throw BadImage("no PE signature at byte " + std::to_string(pe) + ": not a PE image");
  const std::uint16_t magic = U16(image, optional);
  if (magic != kPe32Magic && magic != kPe32PlusMagic)
    throw BadImage("optional header magic " + std::to_string(magic) + " is neither PE32 nor PE32+");
  // The checksum takes bytes 64 to 67 of the optional header, so SizeOfOptionalHeader must be at
  // least 68.
  if (U16(image, pe + 4 + kSizeOfOptionalHeaderAt) < kChecksumAt + 4)
    throw BadImage("the optional header is too small to hold a checksum");
  const std::uint64_t field = optional + kChecksumAt;
  Need(image, field + 4, "the checksum field");

  std::uint32_t sum = 0;
  const auto byte = [&](std::uint64_t at) -> std::uint32_t {
    // Bytes past the end read as zero, which pads an odd-length file's last word. The field's own
    // four bytes also count as zero, so the stored value cannot affect the result.
    if (at >= image.size() || (at >= field && at < field + 4)) return 0;
    return image[at];
  };
  for (std::uint64_t at = 0; at < image.size(); at += 2) {
    sum += byte(at) | byte(at + 1) << 8;
    // Folding the carry back after every word keeps sum at most 0x10000, so it never overflows;
    // for example, 0xFFFF + 0x0002 = 0x10001 folds to 0x0002.
    sum = (sum & 0xffff) + (sum >> 16);
  }
  const auto size = static_cast<std::uint32_t>(image.size());
  return {static_cast<std::size_t>(field), U32(image, field), sum + size};
}

}  // namespace pechecksum
