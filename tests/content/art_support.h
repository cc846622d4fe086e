// Helpers for the art checks: reading sprite-sheet property lists and PNG pixels.
#pragma once

#include <png.h>
#include <tinyxml2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace art_test {

// These helpers turn asset files into plain structs that tests can compare. readSheet walks the
// XML of a plist into a Sheet with its frames, readPng decodes a picture into an Image, and
// jpegSize scans only the headers. Failure is told through the result, as an error text, an empty
// image or false, so the caller has to check it before using the rest. A frame's Rect can be used
// directly as coordinates for Image::at, with y counted from the top.
struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

// The defaults are the failing values: rotated stays true and parsed stays false until readSheet
// meets the matching keys, so a frame without them does not pass as good.
struct SheetFrame {
    std::string name;
    Rect frame;
    bool rotated = true;
    bool parsed = false;
    std::string offset, sourceColorRect, sourceSize;
};

struct Sheet {
    std::string error;  // empty when the plist read well
    int format = 0;
    std::string texture, realTexture, size;
    std::vector<SheetFrame> frames;
};

// All four numbers must convert: "{{2,4},{78,78}}" gives x 2, y 4, w 78, h 78. On failure some
// fields may already be written, so only the return value tells whether r is usable. Null text
// gives false.
inline bool parseRect(const char* text, Rect& r) {
    return text && std::sscanf(text, "{{%d,%d},{%d,%d}}", &r.x, &r.y, &r.w, &r.h) == 4;
}

// Never returns null. The text belongs to the XML document, so it has to be copied or parsed while
// that document exists.
inline const char* textOf(const tinyxml2::XMLElement* e) { return e && e->GetText() ? e->GetText() : ""; }

// Reads a format-2 property list of a sprite sheet.
inline Sheet readSheet(const std::string& path) {
    Sheet s;
    tinyxml2::XMLDocument doc;
    if (doc.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS) {
        s.error = "cannot parse " + path;
        return s;
    }
    const tinyxml2::XMLElement* plist = doc.FirstChildElement("plist");
    const tinyxml2::XMLElement* top = plist ? plist->FirstChildElement("dict") : nullptr;
    if (!top) {
        s.error = "no top dict in " + path;
        return s;
    }
    for (const tinyxml2::XMLElement* k = top->FirstChildElement("key"); k; k = k->NextSiblingElement("key")) {
        // A plist dict holds keys and values as alternating siblings, so the value is the element
        // right after its key.
        const tinyxml2::XMLElement* v = k->NextSiblingElement();
        std::string key = textOf(k);
        if (key == "frames" && v) {
            for (const tinyxml2::XMLElement* fk = v->FirstChildElement("key"); fk; fk = fk->NextSiblingElement("key")) {
                const tinyxml2::XMLElement* fd = fk->NextSiblingElement();
                SheetFrame f;
                f.name = textOf(fk);
                // A frame without a value element skips this loop but is still added with its
                // defaults, so the checks can report it by name.
                for (const tinyxml2::XMLElement* pk = fd ? fd->FirstChildElement("key") : nullptr; pk;
                     pk = pk->NextSiblingElement("key")) {
                    const tinyxml2::XMLElement* pv = pk->NextSiblingElement();
                    std::string pkey = textOf(pk);
                    // A plist boolean is an element named true or false with no text inside, which
                    // is why rotated looks at the element's name while the others read its text.
                    if (pkey == "frame") f.parsed = parseRect(textOf(pv), f.frame);
                    else if (pkey == "rotated") f.rotated = pv && std::strcmp(pv->Name(), "true") == 0;
                    else if (pkey == "offset") f.offset = textOf(pv);
                    else if (pkey == "sourceColorRect") f.sourceColorRect = textOf(pv);
                    else if (pkey == "sourceSize") f.sourceSize = textOf(pv);
                }
                s.frames.push_back(f);
            }
        } else if (key == "metadata" && v) {
            for (const tinyxml2::XMLElement* mk = v->FirstChildElement("key"); mk; mk = mk->NextSiblingElement("key")) {
                const tinyxml2::XMLElement* mv = mk->NextSiblingElement();
                std::string mkey = textOf(mk);
                if (mkey == "format") s.format = std::atoi(textOf(mv));
                else if (mkey == "textureFileName") s.texture = textOf(mv);
                else if (mkey == "realTextureFileName") s.realTexture = textOf(mv);
                else if (mkey == "size") s.size = textOf(mv);
            }
        }
    }
    return s;
}

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;  // straight (not premultiplied) RGBA, rows top to bottom

    bool empty() const { return rgba.empty(); }
    // Points to the four bytes of one pixel and checks no bounds. With width 100, pixel (3, 2)
    // starts at byte (2 * 100 + 3) * 4 = 812.
    const unsigned char* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

inline Image readPng(const std::string& path) {
    Image img;
    png_image p;
    // libpng needs the struct zeroed and its version set before the first call.
    std::memset(&p, 0, sizeof p);
    p.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&p, path.c_str())) return img;
    // This has to follow the begin call, which fills in the file's own format, and precede
    // PNG_IMAGE_SIZE, which depends on the format.
    p.format = PNG_FORMAT_RGBA;
    img.width = static_cast<int>(p.width);
    img.height = static_cast<int>(p.height);
    img.rgba.resize(PNG_IMAGE_SIZE(p));
    if (!png_image_finish_read(&p, nullptr, img.rgba.data(), 0, nullptr)) {
        png_image_free(&p);
        return Image{};
    }
    return img;
}

// Width and height from a baseline or progressive JPEG's frame header; false if not a JPEG.
inline bool jpegSize(const std::string& path, int& w, int& h) {
    std::ifstream f(path, std::ios::binary);
    std::vector<unsigned char> d((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (d.size() < 4 || d[0] != 0xFF || d[1] != 0xD8) return false;
    size_t i = 2;
    // The bound keeps the reads below, up to d[i + 8], inside the data.
    while (i + 9 < d.size()) {
        if (d[i] != 0xFF) return false;
        unsigned char m = d[i + 1];
        // The length is big-endian and counts its own two bytes but not the two marker bytes. A
        // length of 16 therefore moves i on by 18.
        size_t len = (static_cast<size_t>(d[i + 2]) << 8) | d[i + 3];
        // In these frame headers one precision byte follows the length, then height, then width.
        // The height bytes 0x05 0x00 give 1280.
        if (m == 0xC0 || m == 0xC1 || m == 0xC2) {
            h = (d[i + 5] << 8) | d[i + 6];
            w = (d[i + 7] << 8) | d[i + 8];
            return true;
        }
        i += 2 + len;
    }
    return false;
}

inline std::string envOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return v && *v ? v : fallback;
}

// A file that cannot be opened gives an empty string, so callers that compare contents should also
// check that they are not empty. Binary mode keeps the bytes as they are.
inline std::string readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

}  // namespace art_test
