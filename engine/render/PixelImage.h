#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

// 8-bit RGBA pixels, rows from the top.
struct PixelImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    glm::u8vec4 At(int x, int y) const {
        const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
    }
};

// Returns false (and logs why) when the file cannot be written or read.
bool WritePng(const std::string& path, const PixelImage& image);
bool ReadPng(const std::string& path, PixelImage& out);

} // namespace engine
