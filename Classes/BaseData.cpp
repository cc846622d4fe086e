#include "BaseData.h"

#include <array>

namespace {

// The program's alphabet: every base-64 character once, in our own order. Every shipped
// data file is encoded with it, so it must never change.
constexpr char kAlphabet[] = "AQf+v4k1dIJ7GwEN2ViW5b6XgTtloFZhCBRKLjMrYP3am/SUuDcnq0xe8Oypzs9H";
constexpr char kPad = '=';

struct DecodeTable {
    std::array<signed char, 256> value{};
};

constexpr bool isBase64Char(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/';
}

constexpr DecodeTable makeDecodeTable()
{
    DecodeTable t{};
    for (int i = 0; i < 256; ++i)
        t.value[i] = -1;
    for (int i = 0; i < 64; ++i)
        t.value[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
    return t;
}

constexpr bool alphabetIsPermutation()
{
    if (sizeof(kAlphabet) != 65)
        return false;
    for (int i = 0; i < 64; ++i) {
        if (!isBase64Char(kAlphabet[i]))
            return false;
        for (int j = i + 1; j < 64; ++j)
            if (kAlphabet[i] == kAlphabet[j])
                return false;
    }
    return true;
}

static_assert(alphabetIsPermutation(), "the alphabet must hold each base-64 character exactly once");

// Built at compile time: no static initialisation order to worry about.
constexpr DecodeTable kDecode = makeDecodeTable();

} // namespace

std::string BaseData::saveData(const char* data, unsigned int length)
{
    std::string out;
    if (data == nullptr || length == 0)
        return out;
    out.reserve((static_cast<size_t>(length) + 2) / 3 * 4);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(data);
    unsigned int i = 0;
    for (; i + 3 <= length; i += 3) {
        const unsigned b0 = p[i], b1 = p[i + 1], b2 = p[i + 2];
        out += kAlphabet[b0 >> 2];
        out += kAlphabet[((b0 & 3) << 4) | (b1 >> 4)];
        out += kAlphabet[((b1 & 15) << 2) | (b2 >> 6)];
        out += kAlphabet[b2 & 63];
    }
    const unsigned int left = length - i;
    if (left > 0) {
        const unsigned b0 = p[i];
        const unsigned b1 = left > 1 ? p[i + 1] : 0;
        const unsigned s[3] = {b0 >> 2, ((b0 & 3) << 4) | (b1 >> 4), (b1 & 15) << 2};
        for (unsigned int k = 0; k < left + 1; ++k)
            out += kAlphabet[s[k]];
        for (unsigned int k = left + 1; k < 4; ++k)
            out += kPad;
    }
    return out;
}

std::string BaseData::parseData(const std::string& text)
{
    std::string out;
    out.reserve(text.size() / 4 * 3 + 2);
    unsigned s[4];
    int k = 0;
    for (char c : text) {
        const int v = kDecode.value[static_cast<unsigned char>(c)];
        if (v < 0)
            break; // "=", a line break or any other byte ends the data
        s[k++] = static_cast<unsigned>(v);
        if (k == 4) {
            out += static_cast<char>(((s[0] << 2) | (s[1] >> 4)) & 0xFF);
            out += static_cast<char>(((s[1] << 4) | (s[2] >> 2)) & 0xFF);
            out += static_cast<char>(((s[2] << 6) | s[3]) & 0xFF);
            k = 0;
        }
    }
    if (k >= 2)
        out += static_cast<char>(((s[0] << 2) | (s[1] >> 4)) & 0xFF);
    if (k >= 3)
        out += static_cast<char>(((s[1] << 4) | (s[2] >> 2)) & 0xFF);
    return out;
}
