/*
 * Turns the text of an XML property list into a tree of Value objects. parse() checks the XML and
 * its root, then hands the first element inside the root to readValue(), which makes scalars
 * itself, recurses for array items and passes dicts to readDict(), which calls it back for each
 * value. The first error ends the walk: its text goes into error, false travels up through the
 * callers, and the output may be left partly filled.
 */
#include "Plist.h"

#include <tinyxml2.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace engine {
namespace plist {
namespace {

bool readValue(const tinyxml2::XMLElement* e, Value& out, std::string& error, int depth);

// GetText gives null for an element without text, such as an empty string element; that becomes ""
// here.
std::string textOf(const tinyxml2::XMLElement* e) {
    const char* t = e->GetText();
    return t ? t : "";
}

bool readDict(const tinyxml2::XMLElement* dict, Value& out, std::string& error, int depth) {
    ValueMap& map = out.asValueMap();
    for (const tinyxml2::XMLElement* k = dict->FirstChildElement(); k; k = k->NextSiblingElement()) {
        if (std::strcmp(k->Name(), "key") != 0) {
            error =
                "expected <key> in <dict> at line " + std::to_string(k->GetLineNum()) + ", found <" + k->Name() + ">";
            return false;
        }
        const tinyxml2::XMLElement* v = k->NextSiblingElement();
        if (!v) {
            error = "key '" + textOf(k) + "' has no value";
            return false;
        }
        Value value;
        if (!readValue(v, value, error, depth + 1)) return false;
        map[textOf(k)] = std::move(value);
        // Moves onto the value just read, so the loop's own step lands on the next key. A key that
        // occurs twice keeps its last value.
        k = v;
    }
    return true;
}

bool readValue(const tinyxml2::XMLElement* e, Value& out, std::string& error, int depth) {
    // The top value has depth 0 and each array or dict adds one, so depth 64 is still read and 65
    // fails. This bounds the recursion.
    if (depth > 64) {
        error = "nesting too deep";
        return false;
    }
    const char* name = e->Name();
    if (!std::strcmp(name, "dict")) return readDict(e, out, error, depth);
    if (!std::strcmp(name, "array")) {
        ValueVector& vec = out.asValueVector();
        for (const tinyxml2::XMLElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
            Value v;
            if (!readValue(c, v, error, depth + 1)) return false;
            vec.push_back(std::move(v));
        }
        return true;
    }
    if (!std::strcmp(name, "string") || !std::strcmp(name, "date") || !std::strcmp(name, "data")) {
        out = Value(textOf(e));
        return true;
    }
    if (!std::strcmp(name, "integer")) {
        std::string t = textOf(e);
        char* end = nullptr;
        errno = 0;
        long long v = std::strtoll(t.c_str(), &end, 10);
        // strtoll stops at the first character it cannot use, so trailing text fails. Empty text
        // needs its own test, because end then points at the terminator. 2147483648 fits a long
        // long but not a 32-bit int, hence the range check before the cast.
        if (t.empty() || *end != '\0' || errno == ERANGE || v > INT_MAX || v < INT_MIN) {
            error = "bad <integer> '" + t + "' at line " + std::to_string(e->GetLineNum());
            return false;
        }
        out = Value(static_cast<int>(v));
        return true;
    }
    if (!std::strcmp(name, "real")) {
        std::string t = textOf(e);
        char* end = nullptr;
        double v = std::strtod(t.c_str(), &end);
        // strtod accepts the words nan and inf and turns 1e999 into infinity; isfinite rejects all
        // three.
        if (t.empty() || *end != '\0' || !std::isfinite(v)) {
            error = "bad <real> '" + t + "' at line " + std::to_string(e->GetLineNum());
            return false;
        }
        out = Value(v);
        return true;
    }
    if (!std::strcmp(name, "true")) {
        out = Value(true);
        return true;
    }
    if (!std::strcmp(name, "false")) {
        out = Value(false);
        return true;
    }
    error = std::string("unknown element <") + name + "> at line " + std::to_string(e->GetLineNum());
    return false;
}

}  // namespace

bool parse(const char* data, size_t size, Value& root, std::string& error) {
    tinyxml2::XMLDocument doc;
    if (doc.Parse(data, size) != tinyxml2::XML_SUCCESS) {
        error = std::string("not well-formed XML (") + doc.ErrorStr() + ")";
        return false;
    }
    const tinyxml2::XMLElement* top = doc.RootElement();
    if (!top || std::strcmp(top->Name(), "plist") != 0) {
        error = "the root element is not <plist>";
        return false;
    }
    const tinyxml2::XMLElement* first = top->FirstChildElement();
    if (!first) {
        error = "<plist> is empty";
        return false;
    }
    return readValue(first, root, error, 0);
}

}  // namespace plist
}  // namespace engine
