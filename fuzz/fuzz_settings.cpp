// The stored settings file "UserDefault.xml": any file reads without fault (a damaged one
// is moved aside), and what is read is written back and read again the same.
#include <cstdlib>

#include "FuzzSupport.h"
#include "engine/UserDefault.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::folder();
    engine::UserDefault* store = engine::UserDefault::getInstance();
    fuzzsupport::write(engine::UserDefault::fileName(), data, size);
    store->reload();
    const char* keys[] = {"a", "b", "SD_GOLD_1.0", "k", ""};
    int ints[5];
    std::string texts[5];
    for (int i = 0; i < 5; ++i) {
        ints[i] = store->getIntegerForKey(keys[i], -7);
        store->getBoolForKey(keys[i], true);
        store->getFloatForKey(keys[i], 1.5f);
        store->getDoubleForKey(keys[i], 2.5);
        texts[i] = store->getStringForKey(keys[i], "none");
    }
    if (!store->flush()) return 0;
    store->reload();
    for (int i = 0; i < 5; ++i)
        if (store->getIntegerForKey(keys[i], -7) != ints[i] || store->getStringForKey(keys[i], "none") != texts[i])
            std::abort();  // the store did not read back what it wrote
    return 0;
}
