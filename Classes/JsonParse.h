#pragma once

#include <rapidjson/document.h>

#include <cstddef>
#include <string>

// The one way the game parses its JSON documents (the economy configuration and its
// update, the level table, the tutorial table, the ad configuration). RapidJSON's
// default parse recurses once per nesting level, so a small file nested a few
// hundred thousand levels deep would overflow the stack: nesting is bounded first,
// then the document is parsed iteratively.
namespace json {

// Far above anything the game's documents need (they nest four or five levels).
constexpr int kMaxDepth = 64;

// The deepest nesting of arrays and objects in `text` (brackets inside strings do not
// count); stops counting once past `limit` and returns limit + 1.
int nestingDepth(const char* text, size_t size, int limit = kMaxDepth);

// Parses `text` into `doc`. On failure `doc` holds no data and `why` says what is
// wrong ("nested deeper than 64 levels", "JSON: <error> at offset N").
bool parseBounded(rapidjson::Document& doc, const char* text, size_t size, std::string& why, int maxDepth = kMaxDepth);
inline bool parseBounded(rapidjson::Document& doc, const std::string& text, std::string& why,
                         int maxDepth = kMaxDepth) {
    return parseBounded(doc, text.data(), text.size(), why, maxDepth);
}

}  // namespace json
