/*
 * Turns 16-bit mono samples into the bytes of a WAV file, or into an MP3 by running an external
 * encoder. The MP3 path builds on the WAV path: the WAV bytes go to a temporary file, a child
 * process encodes that into a second one, and this is moved to its final name once the child's
 * exit status and the file's size have been checked. Failures are thrown as EncodeError.
 */
#include "encode.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/files.h"

namespace soundgen {
namespace {

// Writes the low byte first whatever the host's byte order: 0x1234 becomes 34 12.
void put16(std::string& out, uint32_t v) {
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}
void put32(std::string& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

std::string littleEndian(const std::vector<int16_t>& pcm) {
    std::string out;
    out.reserve(pcm.size() * 2);
    // The cast keeps the bit pattern of negative samples: -2 becomes 0xFFFE, stored as FE FF.
    for (int16_t s : pcm) put16(out, uint16_t(s));
    return out;
}

}  // namespace

std::string wavBytes(const std::vector<int16_t>& pcm, int rate) {
    const uint32_t data = uint32_t(pcm.size() * 2);
    std::string out = "RIFF";
    // The size field counts what follows it: 4 bytes of "WAVE", 24 of the format chunk, 8 of the
    // data header, then the samples. For 1000 samples that is 36 + 2000.
    put32(out, 36 + data);
    out += "WAVEfmt ";
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, uint32_t(rate));
    // Bytes per second, at two bytes a sample; the next two fields are bytes per sample frame and
    // bits per sample.
    put32(out, uint32_t(rate) * 2);
    put16(out, 2);
    put16(out, 16);
    out += "data";
    put32(out, data);
    return out + littleEndian(pcm);
}

void writeFileAtomically(const std::string& path, const std::string& data) {
    if (!toolcommon::writeFileAtomically(path, data))
        throw EncodeError("cannot write '" + path + "': " + std::strerror(errno));
}

void encodeMp3(const std::vector<int16_t>& pcm, int rate, int kbps, const std::string& lame,
               const std::string& outPath) {
    // lame reads a WAV file more reliably than raw samples on a pipe; the file sits beside the output.
    const std::string wavTmp = outPath + ".wav.tmp";
    const std::string tmp = outPath + ".tmp";
    writeFileAtomically(wavTmp, wavBytes(pcm, rate));
    const std::string khz = rate == 44100 ? "44.1" : "22.05";
    const std::string bitrate = std::to_string(kbps);
    // --resample pins the output rate: lame would otherwise pick a lower one at low bitrates.
    const char* args[] = {lame.c_str(), "--quiet",       "-m",        "m",    "--cbr",
                          "-b",         bitrate.c_str(), "-q",        "2",    "--resample",
                          khz.c_str(),  wavTmp.c_str(),  tmp.c_str(), nullptr};

    pid_t pid = fork();
    if (pid < 0) {
        std::remove(wavTmp.c_str());
        throw EncodeError(std::string("fork: ") + std::strerror(errno));
    }
    if (pid == 0) {
        // execvp returns only on failure. _exit then ends the child without running exit handlers
        // or flushing buffers copied from the parent, which sees 127 as a failed run.
        execvp(args[0], const_cast<char* const*>(args));
        std::fprintf(stderr, "soundgen: cannot run '%s': %s\n", args[0], std::strerror(errno));
        _exit(127);
    }
    int status = 0;
    // A signal can interrupt the wait, so it is repeated until the child is collected.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    std::remove(wavTmp.c_str());
    struct stat st;
    const bool made = stat(tmp.c_str(), &st) == 0 && st.st_size > 0;
    // A child killed by a signal fails the first test, and an empty output counts as failure even
    // with exit status 0.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !made) {
        std::remove(tmp.c_str());
        throw EncodeError("lame ('" + lame + "') failed to encode '" + outPath + "'");
    }
    if (!toolcommon::commitFile(tmp, outPath))
        throw EncodeError("cannot write '" + outPath + "': " + std::strerror(errno));
}

}  // namespace soundgen
