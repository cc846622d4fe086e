#pragma once
// Tile data of TMX layers: CSV, base64, and zlib or gzip streams.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {
namespace tmx {

// Each returns false and sets `error` on bad input.
bool decodeCsv(const std::string& text, std::vector<uint32_t>& out, std::string& error);
bool decodeBase64(const std::string& text, std::vector<unsigned char>& out, std::string& error);
// Inflates a zlib (gzip = false) or gzip stream that must hold exactly `expected` bytes.
bool inflateExactly(const std::vector<unsigned char>& in, bool gzip, size_t expected, std::vector<unsigned char>& out,
                    std::string& error);
// Little-endian 32-bit gids; the byte count must be a multiple of four.
bool gidsFromBytes(const std::vector<unsigned char>& bytes, std::vector<uint32_t>& out, std::string& error);

}  // namespace tmx
}  // namespace engine
