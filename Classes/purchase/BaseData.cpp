/*
 * Turns bytes into base-64 text and back by handing both directions to the shared codec with one
 * alphabet, checked at compile time, so parseData reads what saveData writes.
 */
#include "purchase/BaseData.h"

#include "Base64.h"

namespace purchase {
namespace {

constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
static_assert(base64::isPermutation(kChars), "the alphabet must hold each base-64 character exactly once");
constexpr base64::Alphabet kAlphabet(kChars);

}  // namespace

std::string BaseData::saveData(const char* bytes, unsigned int length) {
    return base64::encode(kAlphabet, bytes, length);
}

std::string BaseData::parseData(const std::string& text) { return base64::decode(kAlphabet, text); }

}  // namespace purchase
