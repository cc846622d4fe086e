/*
 * Finds the width and height of a PNG or JPEG file from its headers, without decoding the picture.
 * readPictureSize chooses the format by the leading bytes, not the file name, and hands the open
 * descriptor to the matching reader. Both readers also check how the file ends, so that one cut
 * short is refused. On failure an error text is set and the sizes are left as they were.
 */
#include "PictureSize.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace engine {
namespace {

constexpr unsigned kMaxSide = 4096;  // the decoder refuses larger pictures too

uint32_t be32(const unsigned char* p) {
    // Each byte is widened to unsigned before the shift, so a first byte of 0x80 or more cannot
    // overflow a signed int.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
unsigned be16(const unsigned char* p) { return (unsigned(p[0]) << 8) | unsigned(p[1]); }

bool readAt(int fd, off_t at, unsigned char* buf, size_t n) {
    size_t done = 0;
    while (done < n) {
        ssize_t got = ::pread(fd, buf + done, n - done, at + static_cast<off_t>(done));
        // pread may deliver less than asked, hence the loop. End of file and a read error both
        // fail, so true means the buffer is completely filled.
        if (got <= 0) return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

bool pngSize(int fd, off_t size, int& w, int& h, std::string& error) {
    // signature, IHDR length and type, width, height; the file ends with an empty IEND chunk
    static const unsigned char iend[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    unsigned char head[24], tail[12];
    // The size test comes first, which keeps size - 12 from going negative.
    if (size < 24 + 12 || !readAt(fd, 0, head, sizeof head) || !readAt(fd, size - 12, tail, sizeof tail)) {
        error = "PNG too short";
        return false;
    }
    if (be32(head + 8) != 13 || std::memcmp(head + 12, "IHDR", 4) != 0) {
        error = "PNG without a header chunk";
        return false;
    }
    if (std::memcmp(tail, iend, sizeof iend) != 0) {
        error = "PNG does not end with its end chunk";
        return false;
    }
    uint32_t pw = be32(head + 16), ph = be32(head + 20);
    // Checked while still unsigned, so a huge value cannot turn into a negative int.
    if (pw == 0 || ph == 0 || pw > kMaxSide || ph > kMaxSide) {
        error = "PNG size out of range";
        return false;
    }
    w = static_cast<int>(pw);
    h = static_cast<int>(ph);
    return true;
}

bool jpegSize(int fd, off_t size, int& w, int& h, std::string& error) {
    unsigned char tail[2];
    if (size < 4 || !readAt(fd, size - 2, tail, 2) || tail[0] != 0xFF || tail[1] != 0xD9) {
        error = "JPEG does not end with its end marker";
        return false;
    }
    off_t at = 2;
    unsigned char seg[9];
    while (at + 4 <= size) {
        if (!readAt(fd, at, seg, 2) || seg[0] != 0xFF) break;
        unsigned marker = seg[1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        // These markers stand alone, with no length field after them, so only their two bytes are
        // skipped.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) break;  // image data before any frame header
        if (!readAt(fd, at + 2, seg, 2)) break;
        // The length includes its own two bytes, so less than 2 is malformed. A segment at 2 with
        // length 16 puts the next marker at 2 + 2 + 16 = 20.
        unsigned length = be16(seg);
        if (length < 2) break;
        // C4, C8 and CC lie within the range of frame markers but do not start a frame.
        bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (length < 8 || !readAt(fd, at + 4, seg, 5)) break;
            // The byte at seg[0] is the sample precision; height comes before width, the reverse
            // of PNG.
            unsigned ph = be16(seg + 1), pw = be16(seg + 3);
            if (pw == 0 || ph == 0 || pw > kMaxSide || ph > kMaxSide) {
                error = "JPEG size out of range";
                return false;
            }
            w = static_cast<int>(pw);
            h = static_cast<int>(ph);
            return true;
        }
        at += 2 + static_cast<off_t>(length);
    }
    error = "JPEG without a readable frame header";
    return false;
}

}  // namespace

bool readPictureSize(const std::string& path, int& width, int& height, std::string& error) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot read file";
        return false;
    }
    struct stat st {};
    unsigned char sig[8];
    bool ok = false;
    if (::fstat(fd, &st) != 0 || st.st_size == 0) {
        // Files under 8 bytes fill only three bytes of sig, which is why the PNG comparison below
        // tests the size again.
        error = "empty file";
    } else if (!readAt(fd, 0, sig, st.st_size >= 8 ? 8 : 3)) {
        error = "cannot read file";
    } else if (st.st_size >= 8 && std::memcmp(sig, "\x89PNG\r\n\x1a\n", 8) == 0) {
        ok = pngSize(fd, st.st_size, width, height, error);
    } else if (sig[0] == 0xFF && sig[1] == 0xD8 && sig[2] == 0xFF) {
        ok = jpegSize(fd, st.st_size, width, height, error);
    } else {
        error = "neither PNG nor JPEG";
    }
    ::close(fd);
    return ok;
}

}  // namespace engine
