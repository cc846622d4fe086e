#ifndef QUILL_NORRIM_ADJSON_H
#define QUILL_NORRIM_ADJSON_H

#include <cstddef>
#include <string>

#include <rapidjson/document.h>

namespace norrim {

// Nesting allowed in a configuration; ours is three levels deep.
constexpr int kMaxJsonDepth = 16;

// Parses server text without recursion and refuses documents nested deeper than
// kMaxJsonDepth (RapidJSON frees values recursively, so depth must be bounded
// before a tree is built). False with a reason when the text is not JSON or too deep.
bool parseBoundedJson(const char* text, size_t length, rapidjson::Document& doc, std::string& error);

}  // namespace norrim

#endif
