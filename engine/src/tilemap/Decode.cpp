/*
 * Turns the encoded text of a tile layer into 32-bit gids in small steps. CSV goes straight to
 * gids, while base64 becomes bytes, may pass through inflation, and is then packed four bytes to a
 * gid. The steps share no state and hand results on through their out parameters. After a failure
 * the output may hold partial data, so a caller must drop it.
 */
#include "Decode.h"

#include <zlib.h>

#include <cctype>
#include <cstdlib>

namespace engine {
namespace tmx {

// expectValue alternates between value and comma: it starts true, so a leading comma or ",,"
// fails, while "1,2," passes. Blank text succeeds with no tiles, which leaves the count check to
// the caller.
bool decodeCsv(const std::string& text, std::vector<uint32_t>& out, std::string& error) {
    out.clear();
    size_t i = 0, n = text.size();
    bool expectValue = true;
    while (true) {
        while (i < n && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        if (i == n) break;
        if (text[i] == ',') {
            if (expectValue) {
                error = "CSV data has an empty value after " + std::to_string(out.size()) + " tiles";
                return false;
            }
            expectValue = true;
            ++i;
            continue;
        }
        if (!expectValue) {
            error = "CSV data lacks a comma after " + std::to_string(out.size()) + " tiles";
            return false;
        }
        size_t start = i;
        while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
        // A sign or letter leaves start == i. Ten digits are enough for 4294967295 and keep
        // strtoull far from overflow, so the test below can catch values such as 9999999999.
        if (start == i || i - start > 10) {
            error = "CSV data has a bad value after " + std::to_string(out.size()) + " tiles";
            return false;
        }
        unsigned long long v = std::strtoull(text.c_str() + start, nullptr, 10);
        if (v > 0xFFFFFFFFull) {
            error = "CSV data has a value beyond 32 bits after " + std::to_string(out.size()) + " tiles";
            return false;
        }
        out.push_back(static_cast<uint32_t>(v));
        expectValue = false;
    }
    // Tiled ends every row but the last with a comma; a trailing one is fine.
    return true;
}

bool decodeBase64(const std::string& text, std::vector<unsigned char>& out, std::string& error) {
    out.clear();
    out.reserve(text.size() / 4 * 3);
    unsigned int acc = 0;
    int bits = 0;
    size_t padding = 0, symbols = 0;
    for (char ch : text) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (std::isspace(c)) continue;
        int v;
        if (c >= 'A' && c <= 'Z') {
            v = c - 'A';
        } else if (c >= 'a' && c <= 'z') {
            v = c - 'a' + 26;
        } else if (c >= '0' && c <= '9') {
            v = c - '0' + 52;
        } else if (c == '+') {
            v = 62;
        } else if (c == '/') {
            v = 63;
        } else if (c == '=') {
            ++padding;
            ++symbols;
            continue;
        } else {
            error = "base64 data has a character that does not belong there";
            return false;
        }
        if (padding) {
            error = "base64 data goes on after its padding";
            return false;
        }
        ++symbols;
        // Bits shifted out at the top of acc were already written. For "TW", 19 and 22 give 12
        // bits, 1238; shifting right by 4 yields the byte 77 and leaves 4 bits waiting.
        acc = (acc << 6) | static_cast<unsigned int>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<unsigned char>((acc >> bits) & 0xFF));
        }
    }
    // Padding counts as symbols, so "TQ==" passes with one byte but "TQ" fails.
    if (symbols % 4 != 0 || padding > 2) {
        error = "base64 data is cut short";
        return false;
    }
    return true;
}

bool inflateExactly(const std::vector<unsigned char>& in, bool gzip, size_t expected, std::vector<unsigned char>& out,
                    std::string& error) {
    out.assign(expected + 1, 0);  // one spare byte tells a longer stream from an exact one
    z_stream zs{};
    // Adding 16 to the window bits makes zlib expect a gzip wrapper instead of its own.
    if (inflateInit2(&zs, gzip ? 15 + 16 : 15) != Z_OK) {
        error = "cannot start decompression";
        return false;
    }
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = static_cast<uInt>(in.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    int rc = inflate(&zs, Z_FINISH);
    size_t produced = out.size() - zs.avail_out;
    std::string detail = zs.msg ? std::string(" (") + zs.msg + ")" : "";
    inflateEnd(&zs);
    std::string what = gzip ? "gzip" : "zlib";
    if (rc == Z_STREAM_END && produced == expected) {
        out.resize(expected);
        return true;
    }
    // Tested before the return codes because an overlong stream also stops for lack of room: with
    // 16 bytes expected it fills all 17 and would otherwise be reported as cut short.
    if (produced > expected) {
        error = what + " data holds more bytes than the layer's tiles";
    } else if (rc == Z_STREAM_END) {
        error = what + " data holds fewer bytes than the layer's tiles";
    } else if (rc == Z_OK || rc == Z_BUF_ERROR) {
        error = what + " data is cut short";
    } else {
        error = what + " data is damaged" + detail;
    }
    return false;
}

bool gidsFromBytes(const std::vector<unsigned char>& bytes, std::vector<uint32_t>& out, std::string& error) {
    if (bytes.size() % 4 != 0) {
        error = "tile data is not a whole number of 32-bit gids";
        return false;
    }
    out.resize(bytes.size() / 4);
    for (size_t i = 0; i < out.size(); ++i) {
        // Widening before the shift keeps a high byte of 0x80 out of the sign bit of int. Bytes 01
        // 00 00 80 give 0x80000001 on hosts of either byte order.
        out[i] = static_cast<uint32_t>(bytes[4 * i]) | static_cast<uint32_t>(bytes[4 * i + 1]) << 8 |
                 static_cast<uint32_t>(bytes[4 * i + 2]) << 16 | static_cast<uint32_t>(bytes[4 * i + 3]) << 24;
    }
    return true;
}

}  // namespace tmx
}  // namespace engine
