#pragma once

namespace purchase {

// A failed check of the economy: logs "Assert failed: <message>" and then the
// engine-style assertion line naming the source, the function and the line.
// It never stops the program; the caller carries on.
void reportAssert(const char* message, const char* source, const char* function, int line);

// The assertion line alone (for a configuration that does not parse).
void reportAssertLine(const char* source, const char* function, int line);

}  // namespace purchase
