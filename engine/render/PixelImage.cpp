/*
 * Writes and reads 8-bit RGBA images through stb, logging each failure and returning false.
 */
#include "engine/render/PixelImage.h"

#include <cstring>

#include <stb_image.h>
#include <stb_image_write.h>

#include "engine/core/Log.h"

namespace engine {

bool WritePng(const std::string& path, const PixelImage& image) {
    // stb reads width * height * 4 bytes unchecked, so a 2 x 2 image needs at least 16.
    if (image.width <= 0 || image.height <= 0 || image.rgba.size() < size_t(image.width) * image.height * 4) {
        LogError("screenshot '" + path + "': no pixels to write");
        return false;
    }
    stbi_flip_vertically_on_write(0);
    if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4)) {
        LogError("could not write '" + path + "'");
        return false;
    }
    return true;
}

bool ReadPng(const std::string& path, PixelImage& out) {
    int w = 0, h = 0, n = 0;
    // Asking for 4 channels makes stb expand the file to RGBA; n, the file's own count, goes
    // unused.
    stbi_uc* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!data) {
        LogError("could not read '" + path +
                 "': " + (stbi_failure_reason() ? stbi_failure_reason() : "unknown"));
        return false;
    }
    out.width = w;
    out.height = h;
    out.rgba.assign(data, data + size_t(w) * h * 4);
    stbi_image_free(data);
    return true;
}

} // namespace engine
