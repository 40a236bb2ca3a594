/*
 * Decodes a PNG file with libpng's simplified API into tightly packed RGB rows, from which single
 * pixels are then looked up.
 */
#include "tests/backend/png_picture.h"

#include <png.h>

#include <cstring>

bool PngPicture::load(const std::string& file) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    width = height = 0;
    rgb.clear();
    if (!png_image_begin_read_from_file(&image, file.c_str())) {
        return false;
    }
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    // Pixels are handed over only after a full decode, so a failed one leaves the picture empty.
    rgb.swap(pixels);
    return true;
}

uint32_t PngPicture::at(int x, int y) const {
    // Three bytes a pixel, no row padding: at width 40, (10, 10) starts at byte 1230.
    size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
    return (uint32_t{rgb[i]} << 16) | (uint32_t{rgb[i + 1]} << 8) | rgb[i + 2];
}
