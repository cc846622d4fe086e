#pragma once
// What every harness shares: a private folder for the files a reader must find on disk,
// a quiet log, a small picture for the readers that load textures, and the pool drained
// after each input, as a frame would.
#include <png.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "engine/AddressSanitizer.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Ref.h"
#include "engine/TextureCache.h"

// The engine's pools must know they run under the sanitizer (clang says so only through
// __has_feature), or freed nodes and actions would be recycled unseen.
#if defined(QUILL_FUZZ_BUILD) && !ENGINE_ASAN
#error "the fuzz build runs under AddressSanitizer, but the engine does not see it"
#endif

namespace fuzzsupport {

// Made once per process; ends with '/'.
inline const std::string& folder() {
    static const std::string dir = [] {
        char templ[] = "/tmp/quill_fuzz_XXXXXX";
        const char* made = mkdtemp(templ);
        std::string d = made ? std::string(made) + "/" : std::string("/tmp/");
        engine::setLogSink([](const std::string&) {});
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->setDefaultResourceRootPath(d);
        files->setWritablePath(d);
        // pictures for fonts and tile sets: "tiles.png", and the board's tile set of four 78-point tiles
        auto picture = [&d](const char* name, unsigned w, unsigned h) {
            std::vector<unsigned char> px(size_t(w) * h * 4, 200);
            png_image img{};
            img.version = PNG_IMAGE_VERSION;
            img.width = w;
            img.height = h;
            img.format = PNG_FORMAT_RGBA;
            png_image_write_to_file(&img, (d + name).c_str(), 0, px.data(), 0, nullptr);
        };
        picture("tiles.png", 8, 8);
        picture("board_tiles.png", 312, 78);
        return d;
    }();
    return dir;
}

inline std::string write(const std::string& name, const uint8_t* data, size_t size) {
    const std::string path = folder() + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

inline std::string write(const std::string& name, const std::string& text) {
    return write(name, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// After each input: what it made is released, as at the end of a frame.
inline void endOfInput() {
    for (int i = 0; i < 4 && engine::AutoreleasePool::getInstance().size() > 0; ++i)
        engine::AutoreleasePool::getInstance().clear();
}

}  // namespace fuzzsupport
