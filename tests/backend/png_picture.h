#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A PNG file read into 8-bit RGB pixels.
struct PngPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;

    // Reads the file; false (with an empty picture) when it is missing or not a PNG.
    bool load(const std::string& file);

    // The pixel as 0xRRGGBB; coordinates must lie inside the picture.
    uint32_t at(int x, int y) const;
};
