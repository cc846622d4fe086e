#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Decoded picture: RGBA8, rows top to bottom. Plain data, safe to move between threads.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    // PNG or JPEG, told apart by their signatures. On failure returns false with a reason.
    bool decode(const unsigned char* data, size_t size, std::string& error);
    bool load(const std::string& path, std::string& error);
};

}  // namespace engine
