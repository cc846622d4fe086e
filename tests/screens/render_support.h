#pragma once
// Drawing a screen offscreen to a picture that people can look at, for the screens' render tests.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "engine/Image.h"
#include "engine/sdl/Offscreen.h"
#include "engine/testing/Harness.h"

namespace screens_render {

// The folder the pictures go to, <build>/screens/, made when missing.
inline std::string pictureDir() {
    std::string dir = engine::testkit::Harness::binaryDir() + "screens/";
    ::mkdir(dir.c_str(), 0755);
    return dir;
}

// Draws the running scene on `screen`, keeps the picture in `image` and saves it as `path`.
inline void drawAndSave(engine::sdl::OffscreenRenderer& screen, const std::string& path, engine::Image& image) {
    ASSERT_TRUE(screen.drawRunningScene());
    ASSERT_TRUE(screen.capture(image));
    std::string error;
    EXPECT_TRUE(screen.savePng(path, &error)) << error;
}

// The same through a renderer of its own, attached for this one picture.
inline void drawAndSaveOnce(const std::string& path, engine::Image& image) {
    engine::sdl::OffscreenRenderer screen;
    ASSERT_TRUE(screen.isValid());
    screen.attach();
    drawAndSave(screen, path, image);
    screen.detach();
}

}  // namespace screens_render
