/*
 * Converts bytes to base-64 text and back by regrouping three 8-bit bytes as four 6-bit values,
 * with the alphabet supplied by the caller. The two class methods at the end bind this codec to
 * the private alphabet below, so text made by one can be read by the other. No state is kept
 * between calls.
 */
#include "BaseData.h"

#include "Base64.h"

namespace {

// The program's alphabet: every base-64 character once, in our own order. Every shipped
// data file is encoded with it, so it must never change.
constexpr char kChars[] = "AQf+v4k1dIJ7GwEN2ViW5b6XgTtloFZhCBRKLjMrYP3am/SUuDcnq0xe8Oypzs9H";
static_assert(base64::isPermutation(kChars), "the alphabet must hold each base-64 character exactly once");
constexpr base64::Alphabet kAlphabet(kChars);
constexpr char kPad = '=';

}  // namespace

namespace base64 {

std::string encode(const Alphabet& alphabet, const char* data, unsigned int length) {
    std::string out;
    if (data == nullptr || length == 0) return out;
    out.reserve((static_cast<size_t>(length) + 2) / 3 * 4);
    // Read as unsigned, since a negative char would be sign-extended and spoil the shifts.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(data);
    unsigned int i = 0;
    for (; i + 3 <= length; i += 3) {
        const unsigned b0 = p[i], b1 = p[i + 1], b2 = p[i + 2];
        out += alphabet.at(b0 >> 2);
        out += alphabet.at(((b0 & 3) << 4) | (b1 >> 4));
        out += alphabet.at(((b1 & 15) << 2) | (b2 >> 6));
        out += alphabet.at(b2 & 63);
    }
    const unsigned int left = length - i;
    if (left > 0) {
        const unsigned b0 = p[i];
        const unsigned b1 = left > 1 ? p[i + 1] : 0;
        // A single leftover byte 0xFF gives 63, 48, 0: the first two are written, then two pads.
        const unsigned s[3] = {b0 >> 2, ((b0 & 3) << 4) | (b1 >> 4), (b1 & 15) << 2};
        for (unsigned int k = 0; k < left + 1; ++k) out += alphabet.at(s[k]);
        for (unsigned int k = left + 1; k < 4; ++k) out += kPad;
    }
    return out;
}

std::string decode(const Alphabet& alphabet, const std::string& text) {
    std::string out;
    // The extra 2 covers a partial last group: 7 characters reserve 5 bytes.
    out.reserve(text.size() / 4 * 3 + 2);
    unsigned s[4];
    int k = 0;
    for (char c : text) {
        const int v = alphabet.valueOf(static_cast<unsigned char>(c));
        if (v < 0) break;  // "=", a line break or any other byte ends the data
        s[k++] = static_cast<unsigned>(v);
        if (k == 4) {
            // The mask drops high bits that already went into the byte before.
            out += static_cast<char>(((s[0] << 2) | (s[1] >> 4)) & 0xFF);
            out += static_cast<char>(((s[1] << 4) | (s[2] >> 2)) & 0xFF);
            out += static_cast<char>(((s[2] << 6) | s[3]) & 0xFF);
            k = 0;
        }
    }
    // One leftover character holds just six bits, too few for a byte, so it is dropped.
    if (k >= 2) out += static_cast<char>(((s[0] << 2) | (s[1] >> 4)) & 0xFF);
    if (k >= 3) out += static_cast<char>(((s[1] << 4) | (s[2] >> 2)) & 0xFF);
    return out;
}

}  // namespace base64

std::string BaseData::saveData(const char* data, unsigned int length) {
    return base64::encode(kAlphabet, data, length);
}

std::string BaseData::parseData(const std::string& text) { return base64::decode(kAlphabet, text); }
