#pragma once
#include <string>

namespace engine {

// The size of a PNG or JPEG file read from its header, without decoding it. False,
// with the reason, for a file that is not whole by its own header and trailer: those
// go to the full decoder, which knows best why it fails.
bool readPictureSize(const std::string& path, int& width, int& height, std::string& error);

}  // namespace engine
