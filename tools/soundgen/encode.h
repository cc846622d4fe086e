// Output: a WAV file, or an MP3 made by the lame encoder.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace soundgen {

class EncodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string wavBytes(const std::vector<int16_t>& pcm, int rate);

// Runs `lame` on the samples; the MP3 appears at outPath only when lame succeeded.
void encodeMp3(const std::vector<int16_t>& pcm, int rate, int kbps, const std::string& lame,
               const std::string& outPath);

void writeFileAtomically(const std::string& path, const std::string& data);

}  // namespace soundgen
