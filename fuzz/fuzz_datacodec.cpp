// The data codec: any text decodes without fault, and whatever is encoded decodes back.
#include <cstdlib>
#include <string>

#include "BaseData.h"
#include "Utils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string decoded = Utils::decode(text);
    if (BaseData::parseData(text) != decoded) std::abort();
    const std::string encoded = BaseData::saveData(text.data(), static_cast<unsigned>(text.size()));
    if (BaseData::parseData(encoded) != text) std::abort();
    return 0;
}
