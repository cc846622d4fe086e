/*
 * Parses JSON in two passes over the same text. The first sends the reader's events to DepthGuard
 * and builds nothing; the second fills the caller's document, and runs only if the first found the
 * text valid and shallow enough. A text refused by the first pass therefore leaves the document
 * untouched.
 */
#include "norrim/AdJson.h"

#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

namespace norrim {

namespace {

// Counts nesting while the reader walks the text; stops it past the bound.
struct DepthGuard : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, DepthGuard> {
    int depth = 0;
    bool tooDeep = false;
    // Scalars and object keys arrive here through the base handler and leave the depth alone.
    bool Default() { return true; }
    bool StartObject() { return enter(); }
    bool EndObject(rapidjson::SizeType) { return leave(); }
    bool StartArray() { return enter(); }
    bool EndArray(rapidjson::SizeType) { return leave(); }
    bool enter()
    {
        // Objects and arrays count alike: 16 nested arrays pass, and the 17th opening bracket
        // returns false, which makes the reader stop.
        if (++depth > kMaxJsonDepth) {
            tooDeep = true;
            return false;
        }
        return true;
    }
    bool leave()
    {
        --depth;
        return true;
    }
};

// Without kParseStopWhenDoneFlag anything after the document is an error.
constexpr unsigned kFlags = rapidjson::kParseIterativeFlag;

}  // namespace

bool parseBoundedJson(const char* text, size_t length, rapidjson::Document& doc, std::string& error)
{
    if (!text || length == 0) {
        error = "empty text";
        return false;
    }
    DepthGuard guard;
    rapidjson::Reader reader;
    rapidjson::MemoryStream probe(text, length);
    rapidjson::ParseResult checked = reader.Parse<kFlags>(probe, guard);
    // Tested before the parse result, because a stop by the guard also counts as a parse error and
    // would hide the real reason.
    if (guard.tooDeep) {
        error = "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
        return false;
    }
    if (!checked) {
        error = std::string(rapidjson::GetParseError_En(checked.Code())) + " at offset " +
                std::to_string(checked.Offset());
        return false;
    }
    // The probe has been read to its end, so the second pass needs a new stream.
    rapidjson::MemoryStream stream(text, length);
    doc.ParseStream<kFlags>(stream);
    if (doc.HasParseError()) {
        error = std::string(rapidjson::GetParseError_En(doc.GetParseError())) + " at offset " +
                std::to_string(doc.GetErrorOffset());
        return false;
    }
    return true;
}

}  // namespace norrim
