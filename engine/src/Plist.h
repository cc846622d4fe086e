#pragma once
// Reads XML property lists into Value trees (internal to the engine).
#include <string>

#include "engine/Value.h"

namespace engine {
namespace plist {

// Parses a whole plist document. On failure returns false with a reason in `error`.
bool parse(const char* data, size_t size, Value& root, std::string& error);

}  // namespace plist
}  // namespace engine
