/*
 * Measures how deeply a JSON text nests with a flat character scan, and hands the text to
 * RapidJSON only if the depth is within the limit. Either failure leaves the document null with
 * the reason in why; success leaves why untouched.
 */
#include "JsonParse.h"

#include <rapidjson/error/en.h>

namespace json {

int nestingDepth(const char* text, size_t size, int limit) {
    int depth = 0, deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < size; ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;  // the escaped character never ends the string
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > deepest) {
                deepest = depth;
                if (deepest > limit) return limit + 1;
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            // A stray closing bracket keeps the depth at 0; a negative count would hide later
            // levels. The text [{"a":"]"}] gives 2.
            --depth;
        }
    }
    return deepest;
}

bool parseBounded(rapidjson::Document& doc, const char* text, size_t size, std::string& why, int maxDepth) {
    // A depth equal to the limit passes: with 64, 64 nested arrays are parsed and 65 are refused.
    if (nestingDepth(text, size, maxDepth) > maxDepth) {
        doc.SetNull();
        why = "nested deeper than " + std::to_string(maxDepth) + " levels";
        return false;
    }
    // Iterative as well, so nothing here recurses with the input.
    doc.Parse<rapidjson::kParseIterativeFlag>(text, size);
    if (doc.HasParseError()) {
        why = std::string("JSON: ") + rapidjson::GetParseError_En(doc.GetParseError()) + " at offset " +
              std::to_string(doc.GetErrorOffset());
        doc.SetNull();
        return false;
    }
    return true;
}

}  // namespace json
