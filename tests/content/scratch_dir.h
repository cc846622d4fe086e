#pragma once
// A fresh folder under the system's temporary folder for each test of a tool, removed afterwards.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace content_test {

// `Path` is the type the test keeps the folder in (a string or a filesystem path).
template <typename Path = std::string>
class ScratchDirTest : public ::testing::Test {
protected:
    explicit ScratchDirTest(const char* prefix) : prefix_(prefix) {}
    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / (prefix_ + "XXXXXX")).string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = Path(tmpl);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    Path dir_;

private:
    std::string prefix_;
};

}  // namespace content_test
