/*
 * Makes the inputs for the SDL tests and reads their results: pictures and textures built in
 * memory, colour comparison with a tolerance, and temporary files including a generated WAV.
 * Pictures hold four bytes a pixel, row by row from the top, and painting and reading share one
 * offset formula. The texture helpers fill a picture first and then move it into the texture.
 * Coordinates are not checked, so callers stay inside the picture.
 */
#pragma once
// Small pictures, pixel reads and sound files for the desktop backend's tests.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/Color.h"
#include "engine/Image.h"
#include "engine/Texture2D.h"

namespace sdltest {

// Everything here runs without a display or a sound card.
inline void useDummyDrivers() {
    // Override priority beats an SDL_VIDEODRIVER set in the environment. The hints count only if
    // they are set before SDL starts the subsystem.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
}

inline engine::Image picture(int w, int h, const engine::Color4B& c) {
    engine::Image image;
    image.width = w;
    image.height = h;
    image.rgba.resize(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < image.rgba.size(); i += 4) {
        image.rgba[i] = c.r;
        image.rgba[i + 1] = c.g;
        image.rgba[i + 2] = c.b;
        image.rgba[i + 3] = c.a;
    }
    return image;
}

inline void paint(engine::Image& image, int x0, int y0, int w, int h, const engine::Color4B& c) {
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x) {
            // In a picture 10 wide, pixel (3, 2) starts at byte (2 * 10 + 3) * 4 = 92; y counts
            // down from the top row.
            uint8_t* p = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    }
}

inline engine::Texture2D* texture(engine::Image image) { return engine::Texture2D::create(std::move(image)); }

inline engine::Texture2D* solid(int w, int h, const engine::Color4B& c) { return texture(picture(w, h, c)); }

// Left half one colour, right half another.
inline engine::Texture2D* leftRight(int w, int h, const engine::Color4B& left, const engine::Color4B& right) {
    // The whole picture starts in the right colour and the left half is painted over it. An odd
    // width gives the right side the extra column: 5 splits into 2 and 3.
    engine::Image image = picture(w, h, right);
    paint(image, 0, 0, w / 2, h, left);
    return texture(std::move(image));
}

// Top rows (the picture's top) one colour, bottom rows another.
inline engine::Texture2D* topBottom(int w, int h, const engine::Color4B& top, const engine::Color4B& bottom) {
    engine::Image image = picture(w, h, bottom);
    paint(image, 0, 0, w, h / 2, top);
    return texture(std::move(image));
}

inline engine::Color4B pixel(const engine::Image& image, int x, int y) {
    const uint8_t* p = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
    return engine::Color4B(p[0], p[1], p[2], p[3]);
}

inline std::string describe(const engine::Color4B& c) {
    char text[48];
    std::snprintf(text, sizeof text, "(%d, %d, %d, %d)", c.r, c.g, c.b, c.a);
    return text;
}

// Colour channels within `tolerance` (alpha is not compared).
inline ::testing::AssertionResult near(const engine::Color4B& actual, const engine::Color4B& expected,
                                       int tolerance = 2) {
    if (std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
        std::abs(actual.b - expected.b) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "got " << describe(actual) << ", expected " << describe(expected);
}

inline std::string makeTempDir() {
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array.
    char pattern[] = "/tmp/engine_sdl_test_XXXXXX";
    const char* dir = mkdtemp(pattern);
    return dir ? std::string(dir) + "/" : std::string("/tmp/");
}

inline void removeTree(const std::string& dir) {
    // Only directories named by makeTempDir are deleted; its fallback "/tmp/" does not match the
    // prefix and stays.
    if (dir.rfind("/tmp/engine_sdl_test_", 0) == 0) std::system(("rm -rf '" + dir + "'").c_str());
}

inline void writeFile(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    // A failed open ends this function and marks the test failed, but the caller carries on.
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// A mono 16-bit PCM tone of `seconds`.
inline void writeWav(const std::string& path, double seconds, int rate = 22050) {
    const uint32_t samples = static_cast<uint32_t>(seconds * rate);
    std::string out;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    auto u16 = [&](uint16_t v) {
        out.push_back(static_cast<char>(v & 0xff));
        out.push_back(static_cast<char>(v >> 8));
    };
    out += "RIFF";
    // The RIFF size counts what follows this field: 36 header bytes and two bytes a sample. Five
    // seconds at 22050 make 110250 samples, so 220536.
    u32(36 + samples * 2);
    out += "WAVEfmt ";
    u32(16);
    u16(1);  // PCM
    u16(1);
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate) * 2);
    u16(2);
    u16(16);
    out += "data";
    u32(samples * 2);
    for (uint32_t i = 0; i < samples; ++i) {
        // A 440 Hz sine at about a quarter of full scale; the step through int16_t keeps the sign
        // bits of negative samples.
        u16(static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(i * 2 * M_PI * 440 / rate))));
    }
    writeFile(path, out);
}

}  // namespace sdltest
