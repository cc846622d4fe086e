// The ad client's configuration, as read back from its cached file at start.
#include "FuzzSupport.h"
#include "norrim/SDK.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::folder();
    fuzzsupport::write("cf_" + norrim::getAppId() + ".json", data, size);
    norrim::SDK::getInstance()->getAdVersion();
    norrim::SDK::destroyInstance();
    fuzzsupport::endOfInput();
    return 0;
}
