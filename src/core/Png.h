#pragma once
// Decoding of the program's own pictures: PNG images of 8-bit RGBA or RGB, not interlaced,
// as scripts/make-art.sh writes them. Small enough to decode while the window is built,
// without loading a codec component.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace quill {

// An image as a 32-bit top-down device-independent bitmap wants it: rows from the top, each
// pixel blue, green, red, alpha, with the colours premultiplied by alpha.
struct PremultipliedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bgra; // width * height * 4 bytes
};

// The image, or nothing when the data is not a PNG of those kinds or is damaged (a wrong
// checksum, a stream cut short, sizes that do not agree).
std::optional<PremultipliedImage> DecodePng(const std::uint8_t* data, std::size_t size);

// The data of a zlib stream (RFC 1950/1951) inflated, or nothing when it is damaged or would
// grow beyond maxSize bytes.
std::optional<std::vector<std::uint8_t>> Inflate(const std::uint8_t* data, std::size_t size,
                                                 std::size_t maxSize);

} // namespace quill
