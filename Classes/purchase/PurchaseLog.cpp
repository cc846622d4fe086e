/*
 * Writes failed checks to the engine log as a message followed by a location line, both built only
 * from the caller's arguments.
 */
#include "purchase/PurchaseLog.h"

#include "engine/Log.h"

namespace purchase {

void reportAssertLine(const char* source, const char* function, int line) {
    engine::log("E/assert: %s function:%s line:%d", source, function, line);
}

void reportAssert(const char* message, const char* source, const char* function, int line) {
    engine::log("Assert failed: %s", message);
    reportAssertLine(source, function, line);
}

}  // namespace purchase
