/*
 * Turns drawn artwork into the game's files and draws labelled contact sheets from finished sprite
 * sheets. writeArtwork groups the frames by sheet, has packFrames place every group, then composes
 * each texture, fills the padding where asked and writes a PNG with its property list; single
 * pictures follow. writeContactSheet goes the other way: it reads property lists back, lays their
 * frames out in cells, and only then creates and paints the page. Output goes through a temporary
 * file that is renamed into place, and failures are thrown as std::runtime_error, so a call can
 * stop with its earlier files already written.
 */
#include "sheets.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <numeric>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>

#include "common/files.h"
#include "common/jpeg.h"

namespace artgen {

namespace {

// Being noreturn, it lets callers use a pointer or a result right after the check that calls it.
// Unwinding frees what sits in holders, but a raw cairo_t has to be destroyed before the call.
[[noreturn]] void fail(const std::string& message) { throw std::runtime_error(message); }

// Creates each level in turn: "/a/b" makes "/a/" and then "/a/b/". The result of mkdir is ignored
// because a level usually exists already; a real failure shows when the file inside cannot be
// written.
void makeDirs(const std::string& dir) {
    std::string cur;
    std::stringstream ss(dir);
    std::string part;
    if (!dir.empty() && dir[0] == '/') cur = "/";
    while (std::getline(ss, part, '/')) {
        if (part.empty()) continue;
        cur += part + "/";
        mkdir(cur.c_str(), 0755);
    }
}

// A bare name gives ".", while "/x.png" gives an empty string: makeDirs then has nothing to
// create, and adding "/" and a name still leads to the root folder.
std::string dirOf(const std::string& path) {
    size_t s = path.rfind('/');
    return s == std::string::npos ? "." : path.substr(0, s);
}

// Files are written next to their place and renamed, so a reader never sees half a file.
void commit(const std::string& tmp, const std::string& path) {
    if (!toolcommon::commitFile(tmp, path)) fail("cannot write " + path);
}

void writeText(const std::string& path, const std::string& text) {
    makeDirs(dirOf(path));
    if (!toolcommon::writeFileAtomically(path, text)) fail("cannot write " + path);
}

void writePng(const std::string& path, cairo_surface_t* s) {
    makeDirs(dirOf(path));
    std::string tmp = toolcommon::tempPathFor(path);
    cairo_status_t st = cairo_surface_write_to_png(s, tmp.c_str());
    if (st != CAIRO_STATUS_SUCCESS) {
        // cairo may have written part of the picture, so the temporary file goes before the error
        // is thrown; the file at path is untouched.
        std::remove(tmp.c_str());
        fail("cannot write " + path + ": " + cairo_status_to_string(st));
    }
    commit(tmp, path);
}

void writeJpeg(const std::string& path, cairo_surface_t* s, int quality) {
    makeDirs(dirOf(path));
    // Drawing that cairo still holds back must reach memory before the pixels are read directly.
    cairo_surface_flush(s);
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    toolcommon::JpegOptions options;
    options.quality = quality;
    options.optimizeCoding = true;
    const std::string bytes = toolcommon::encodeJpeg(
        w, h,
        [&](int y, unsigned char* row) {
            // Rows are stride bytes apart, which may be more than w * 4. Each pixel is one native
            // 32-bit word with alpha on top, so the shifts below work in either byte order.
            const uint32_t* px = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
            for (int x = 0; x < w; ++x) {
                // Premultiplied pixels over black: an opaque picture comes out unchanged.
                row[x * 3 + 0] = static_cast<unsigned char>((px[x] >> 16) & 255);
                row[x * 3 + 1] = static_cast<unsigned char>((px[x] >> 8) & 255);
                row[x * 3 + 2] = static_cast<unsigned char>(px[x] & 255);
            }
        },
        options);
    // An empty result is the encoder's refusal, for instance of a size it cannot encode. The
    // picture is complete in memory before the old file is replaced.
    if (bytes.empty() || !toolcommon::writeFileAtomically(path, bytes)) fail("cannot write " + path);
}

// Copies the outermost pixels of a placed frame into its padding, so that a stretched
// frame does not fade towards its edges.
void extrudeEdges(cairo_surface_t* sheet, int x, int y, int w, int h) {
    // Direct pixel access needs a flush before it and mark_dirty after it, or cairo may go on
    // working with stale contents.
    cairo_surface_flush(sheet);
    unsigned char* data = cairo_image_surface_get_data(sheet);
    const int stride = cairo_image_surface_get_stride(sheet);
    const int sw = cairo_image_surface_get_width(sheet), sh = cairo_image_surface_get_height(sheet);
    auto at = [&](int px, int py) -> uint32_t& { return reinterpret_cast<uint32_t*>(data + py * stride)[px]; };
    for (int py = y - kPadding; py < y + h + kPadding; ++py) {
        for (int px = x - kPadding; px < x + w + kPadding; ++px) {
            if (px < 0 || py < 0 || px >= sw || py >= sh) continue;
            // The frame's own pixels are only read; just the ring of kPadding pixels around them
            // is written.
            if (px >= x && px < x + w && py >= y && py < y + h) continue;
            // Clamping finds the nearest frame pixel: with x = 10 and w = 4, column 9 copies from
            // 10 and column 14 from 13. Corners of the ring repeat the frame's corner pixel.
            int cx = std::min(std::max(px, x), x + w - 1), cy = std::min(std::max(py, y), y + h - 1);
            at(px, py) = at(cx, cy);
        }
    }
    cairo_surface_mark_dirty(sheet);
}

// Entry i joins frames[i] with pack.places[i], so frames must be in the order in which their sizes
// went to packFrames. Frames are stored whole and upright, hence the zero offset and the source
// rectangle equal to the frame size; the padding is not part of any rectangle.
std::string plistFor(const std::string& sheet, const std::vector<const DrawnFrame*>& frames, const PackResult& pack) {
    std::ostringstream o;
    o << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\">\n"
         "    <dict>\n"
         "        <key>frames</key>\n"
         "        <dict>\n";
    for (size_t i = 0; i < frames.size(); ++i) {
        const DrawnFrame& f = *frames[i];
        const Placement& p = pack.places[i];
        o << "            <key>" << f.name << "</key>\n"
          << "            <dict>\n"
          << "                <key>frame</key>\n"
          << "                <string>{{" << p.x << "," << p.y << "},{" << f.width << "," << f.height << "}}</string>\n"
          << "                <key>offset</key>\n"
          << "                <string>{0,0}</string>\n"
          << "                <key>rotated</key>\n"
          << "                <false/>\n"
          << "                <key>sourceColorRect</key>\n"
          << "                <string>{{0,0},{" << f.width << "," << f.height << "}}</string>\n"
          << "                <key>sourceSize</key>\n"
          << "                <string>{" << f.width << "," << f.height << "}</string>\n"
          << "            </dict>\n";
    }
    o << "        </dict>\n"
         "        <key>metadata</key>\n"
         "        <dict>\n"
         "            <key>format</key>\n"
         "            <integer>2</integer>\n"
         "            <key>realTextureFileName</key>\n"
         "            <string>"
      << sheet
      << ".png</string>\n"
         "            <key>size</key>\n"
         "            <string>{"
      << pack.width << "," << pack.height
      << "}</string>\n"
         "            <key>textureFileName</key>\n"
         "            <string>"
      << sheet
      << ".png</string>\n"
         "        </dict>\n"
         "    </dict>\n"
         "</plist>\n";
    return o.str();
}

// Owns one cairo surface and destroys it on every way out, exceptions included. Keep it in place:
// a copy would share the pointer and destroy the surface a second time.
struct SurfaceHolder {
    cairo_surface_t* s = nullptr;
    ~SurfaceHolder() {
        if (s) cairo_surface_destroy(s);
    }
};

}  // namespace

// Fills shelves from left to right for each doubling width and keeps the sheet with the smallest
// area. Say the padded cells are 40x30, 30x20 and 20x10. At width 64 the second does not fit
// beside the first and opens a shelf at y = 30, where the third joins it: height 50, rounded to
// 52, area 3328. Width 128 takes all on one shelf, 128x32 = 4096, so 64 wins. The places come back
// in the order of sizes, not in packing order.
PackResult packFrames(const std::vector<std::pair<int, int>>& sizes, const std::string& sheetName) {
    std::vector<size_t> order(sizes.size());
    std::iota(order.begin(), order.end(), 0);
    // Tallest first keeps the shelves full; ties keep recipe order for stable output.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (sizes[a].second != sizes[b].second) return sizes[a].second > sizes[b].second;
        return sizes[a].first > sizes[b].first;
    });
    PackResult best;
    // Negative means that no width has worked so far.
    long bestArea = -1;
    for (int width = 64; width <= kMaxSheet; width *= 2) {
        PackResult r;
        r.places.resize(sizes.size());
        int x = 0, y = 0, shelf = 0;
        bool fits = true;
        for (size_t idx : order) {
            int w = sizes[idx].first + 2 * kPadding, h = sizes[idx].second + 2 * kPadding;
            // One padded frame is wider than the whole sheet; this width is given up, but a later,
            // larger one may do.
            if (w > width) {
                fits = false;
                break;
            }
            // The shelf is full. The next one starts below its tallest cell, so cells never
            // overlap.
            if (x + w > width) {
                y += shelf;
                x = 0;
                shelf = 0;
            }
            // The stored corner is that of the frame itself, inside its padding, and idx puts it
            // back at the caller's position.
            r.places[idx] = {x + kPadding, y + kPadding};
            x += w;
            shelf = std::max(shelf, h);
        }
        // Rounds up to a multiple of 4: 50 becomes 52, and 52 stays 52.
        int height = (y + shelf + 3) / 4 * 4;
        if (!fits || height > kMaxSheet) continue;
        r.width = width;
        // With no frames the height would be 0; 4 keeps the texture a valid size.
        r.height = std::max(height, 4);
        long area = static_cast<long>(r.width) * r.height;
        // Prefer the smaller sheet; between equal areas the squarer one.
        if (bestArea < 0 || area < bestArea ||
            (area == bestArea && std::max(r.width, r.height) < std::max(best.width, best.height))) {
            // On equal areas 128x128 replaces 64x256, but 128x64 does not replace 64x128, as their
            // longer sides are equal and the earlier one stays.
            best = r;
            bestArea = area;
        }
    }
    if (bestArea < 0)
        fail("sheet '" + sheetName + "' does not fit in " + std::to_string(kMaxSheet) + "x" +
             std::to_string(kMaxSheet) + "; move frames to another sheet");
    return best;
}

// Returns the paths in the order of writing: the PNG and property list of each sheet, then the
// single pictures. The art is only borrowed; the groups below point into art.frames.
std::vector<std::string> writeArtwork(const Artwork& art, const std::string& resourceDir) {
    std::vector<std::string> written;
    std::vector<std::string> sheetOrder;
    std::map<std::string, std::vector<const DrawnFrame*>> bySheet;
    for (const DrawnFrame& f : art.frames) {
        // The map sorts by name, so the order in which sheets first appear is kept separately and
        // decides the order of writing.
        if (!bySheet.count(f.sheet)) sheetOrder.push_back(f.sheet);
        bySheet[f.sheet].push_back(&f);
    }
    // Pack every sheet first: a sheet that does not fit must not leave the others half written.
    std::map<std::string, PackResult> packs;
    for (const std::string& sheet : sheetOrder) {
        std::vector<std::pair<int, int>> sizes;
        // Same order as bySheet[sheet], which is what lets places[i] be matched with frames[i]
        // below.
        for (const DrawnFrame* f : bySheet[sheet]) sizes.emplace_back(f->width, f->height);
        packs[sheet] = packFrames(sizes, sheet);
    }
    for (const std::string& sheet : sheetOrder) {
        const auto& frames = bySheet[sheet];
        const PackResult& pack = packs[sheet];
        SurfaceHolder holder;
        // A new image surface is fully transparent, so padding that is not extruded and unused
        // space stay clear.
        holder.s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pack.width, pack.height);
        cairo_t* cr = cairo_create(holder.s);
        // SOURCE copies colour and alpha as they are instead of blending them with what is below.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        for (size_t i = 0; i < frames.size(); ++i) {
            cairo_set_source_surface(cr, frames[i]->pixels.get(), pack.places[i].x, pack.places[i].y);
            cairo_rectangle(cr, pack.places[i].x, pack.places[i].y, frames[i]->width, frames[i]->height);
            cairo_fill(cr);
        }
        cairo_destroy(cr);
        // Runs after the context is gone, since it writes pixels directly. Padded cells do not
        // overlap, so one frame's ring cannot reach into a neighbour.
        for (size_t i = 0; i < frames.size(); ++i)
            if (frames[i]->extrude)
                extrudeEdges(holder.s, pack.places[i].x, pack.places[i].y, frames[i]->width, frames[i]->height);
        // The folder name is spelled "altas" in the resource tree too; the two must match for the
        // game to find its sheets.
        std::string base = resourceDir + "/altas/" + sheet;
        writePng(base + ".png", holder.s);
        writeText(base + ".plist", plistFor(sheet, frames, pack));
        written.push_back(base + ".png");
        written.push_back(base + ".plist");
    }
    for (const DrawnPicture& p : art.pictures) {
        std::string path = resourceDir + "/" + p.path;
        // Only a lower-case ".jpg" ending selects JPEG, and the quality matters only there; other
        // names get PNG data.
        if (path.compare(path.size() - 4, 4, ".jpg") == 0) writeJpeg(path, p.pixels.get(), p.quality);
        else writePng(path, p.pixels.get());
        written.push_back(path);
    }
    return written;
}

namespace {

// One frame's name and its rectangle in texture pixels, as read from a property list.
struct SheetFrame {
    std::string name;
    int x = 0, y = 0, w = 0, h = 0;
};

// "{{2,2},{30,40}}" gives x = 2, y = 2, w = 30, h = 40. All four numbers must be found; missing
// text counts as a failure.
bool parseRect(const char* text, SheetFrame& f) {
    return text && std::sscanf(text, "{{%d,%d},{%d,%d}}", &f.x, &f.y, &f.w, &f.h) == 4;
}

// Reads the frames of one property list and its texture.
std::vector<SheetFrame> readSheet(const std::string& plist, std::string& texture) {
    tinyxml2::XMLDocument doc;
    if (doc.LoadFile(plist.c_str()) != tinyxml2::XML_SUCCESS) fail("cannot read " + plist);
    tinyxml2::XMLElement* root = doc.FirstChildElement("plist");
    tinyxml2::XMLElement* top = root ? root->FirstChildElement("dict") : nullptr;
    if (!top) fail(plist + ": not a property list");
    std::vector<SheetFrame> frames;
    for (tinyxml2::XMLElement* k = top->FirstChildElement("key"); k; k = k->NextSiblingElement("key")) {
        // A property list dictionary is a flat run of key, value, key, value, so a key's value is
        // simply the element after it.
        tinyxml2::XMLElement* val = k->NextSiblingElement();
        if (!val) break;
        // GetText returns null for an element without text, which must not reach std::string or
        // strcmp; the same guard is repeated below.
        std::string key = k->GetText() ? k->GetText() : "";
        if (key == "frames") {
            for (tinyxml2::XMLElement* fk = val->FirstChildElement("key"); fk; fk = fk->NextSiblingElement("key")) {
                tinyxml2::XMLElement* fd = fk->NextSiblingElement("dict");
                if (!fd) fail(plist + ": frame without a dict");
                SheetFrame f;
                f.name = fk->GetText() ? fk->GetText() : "";
                for (tinyxml2::XMLElement* pk = fd->FirstChildElement("key"); pk; pk = pk->NextSiblingElement("key")) {
                    if (std::strcmp(pk->GetText() ? pk->GetText() : "", "frame") == 0) {
                        tinyxml2::XMLElement* s = pk->NextSiblingElement("string");
                        if (!s || !parseRect(s->GetText(), f)) fail(plist + ": bad frame rect of " + f.name);
                    }
                }
                // A frame without a "frame" key is still listed, with a rectangle of zeros.
                frames.push_back(f);
            }
        } else if (key == "metadata") {
            for (tinyxml2::XMLElement* mk = val->FirstChildElement("key"); mk; mk = mk->NextSiblingElement("key")) {
                if (std::strcmp(mk->GetText() ? mk->GetText() : "", "textureFileName") == 0) {
                    tinyxml2::XMLElement* s = mk->NextSiblingElement("string");
                    // The texture name is relative to the property list, so the list's folder is
                    // put in front.
                    if (s && s->GetText()) texture = dirOf(plist) + "/" + s->GetText();
                }
            }
        }
    }
    // Relies on the caller passing an empty string; otherwise a list without a texture name would
    // go unnoticed.
    if (texture.empty()) fail(plist + ": no textureFileName");
    return frames;
}

// Centres the text on cx with its baseline at y, in the context's current colour. Text that is too
// wide is shrunk in proportion: an advance of 200 at size 10 with room for 100 is drawn at size 5.
void drawLabel(cairo_t* cr, const std::string& text, double cx, double y, double maxWidth, double size) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    if (e.x_advance > maxWidth) {
        cairo_set_font_size(cr, size * maxWidth / e.x_advance);
        // Measured again because the centring below needs the advance at the new size.
        cairo_text_extents(cr, text.c_str(), &e);
    }
    cairo_move_to(cr, cx - e.x_advance / 2, y);
    cairo_show_text(cr, text.c_str());
}

}  // namespace

// Works in two passes, as the page height is known only after every frame has its cell. Unreadable
// input throws before outPng is touched.
void writeContactSheet(const std::string& outPng, const std::vector<std::string>& plists) {
    const int pageWidth = 1560, margin = 12, labelH = 16, headerH = 30, maxShow = 240;
    struct Item {
        SheetFrame f;
        int cellW, cellH, x, y;
        double scale;
        size_t sheet;
    };
    struct Sheet {
        std::string name, texture;
        std::vector<SheetFrame> frames;
        int headerY = 0;
    };
    std::vector<Sheet> sheets;
    for (const std::string& p : plists) {
        Sheet s;
        // Keeps what follows the last slash, or the whole path when there is none.
        s.name = p.substr(p.rfind('/') == std::string::npos ? 0 : p.rfind('/') + 1);
        s.frames = readSheet(p, s.texture);
        sheets.push_back(s);
    }
    // Lay out: a header per sheet, then the frames in rows.
    std::vector<Item> items;
    int y = margin;
    for (size_t si = 0; si < sheets.size(); ++si) {
        sheets[si].headerY = y;
        y += headerH;
        int x = margin, rowH = 0;
        for (const SheetFrame& f : sheets[si].frames) {
            // Shrinks only: 480x240 gets 0.5 and is shown at 240x120, while smaller frames keep
            // their size. The division is in double, so an empty frame gives infinity and min
            // turns it into 1.
            double scale = std::min(1.0, static_cast<double>(maxShow) / std::max(f.w, f.h));
            int showW = static_cast<int>(std::ceil(f.w * scale)), showH = static_cast<int>(std::ceil(f.h * scale));
            // The smallest cell is 104 wide and 102 high including the label strip, so tiny frames
            // still have room for a name.
            int cellW = std::max(showW, 96) + 8, cellH = std::max(showH, 78) + 8 + labelH;
            // A cell is at most 248 wide, so the first one of a row always fits and no empty row
            // arises. Of the narrowest cells 14 fit in a row: the last starts at 12 + 13 * 110 =
            // 1442 and ends at 1546, within 1548.
            if (x + cellW > pageWidth - margin) {
                x = margin;
                y += rowH + 6;
                rowH = 0;
            }
            items.push_back({f, cellW, cellH, x, y, scale, si});
            x += cellW + 6;
            rowH = std::max(rowH, cellH);
        }
        y += rowH + margin;
    }
    const int pageHeight = y;
    if (pageHeight > 32000) fail("contact sheet too tall; give fewer sheets");
    SurfaceHolder page;
    page.s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pageWidth, pageHeight);
    cairo_t* cr = cairo_create(page.s);
    cairo_set_source_rgb(cr, 0.16, 0.2, 0.16);
    cairo_paint(cr);
    // Created at full length, so the holders are never copied or moved by a growing vector.
    std::vector<SurfaceHolder> textures(sheets.size());
    for (size_t si = 0; si < sheets.size(); ++si) {
        textures[si].s = cairo_image_surface_create_from_png(sheets[si].texture.c_str());
        // cairo reports a missing or broken file through the status of the surface it returns, not
        // through a null pointer.
        if (cairo_surface_status(textures[si].s) != CAIRO_STATUS_SUCCESS) {
            // The context has no holder, so it is released by hand before fail throws.
            cairo_destroy(cr);
            fail("cannot read " + sheets[si].texture);
        }
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        cairo_set_font_size(cr, 18);
        std::string title = sheets[si].name + "  (" + std::to_string(sheets[si].frames.size()) + " frames, " +
                            std::to_string(cairo_image_surface_get_width(textures[si].s)) + "x" +
                            std::to_string(cairo_image_surface_get_height(textures[si].s)) + ")";
        cairo_move_to(cr, margin, sheets[si].headerY + 21);
        cairo_show_text(cr, title.c_str());
    }
    for (const Item& it : items) {
        // Cell background: two board-like tones in a checker, so both cell colours are seen.
        const int tile = 13;
        for (int ty = 0; ty * tile < it.cellH - labelH; ++ty)
            for (int tx = 0; tx * tile < it.cellW; ++tx) {
                bool dark = (tx + ty) % 2 != 0;
                cairo_set_source_rgb(cr, dark ? 0.74 : 0.86, dark ? 0.84 : 0.93, dark ? 0.62 : 0.74);
                // The last tile of a row or column is cut at the cell's edge: a picture area 86
                // high has six tiles of 13 and a seventh of 8.
                cairo_rectangle(cr, it.x + tx * tile, it.y + ty * tile, std::min(tile, it.cellW - tx * tile),
                                std::min(tile, it.cellH - labelH - ty * tile));
                cairo_fill(cr);
            }
        double showW = it.f.w * it.scale, showH = it.f.h * it.scale;
        // Centres the frame in the part of the cell above the label strip.
        double ox = it.x + (it.cellW - showW) / 2, oy = it.y + (it.cellH - labelH - showH) / 2;
        cairo_save(cr);
        cairo_rectangle(cr, ox, oy, showW, showH);
        // Without the clip the paint below would show the neighbouring frames of the sheet as
        // well. It is set before the scaling, so it is in page pixels.
        cairo_clip(cr);
        cairo_translate(cr, ox, oy);
        cairo_scale(cr, it.scale, it.scale);
        // Moves the texture so that the frame's corner lies on the origin, which the translation
        // has put at (ox, oy).
        cairo_set_source_surface(cr, textures[it.sheet].s, -it.f.x, -it.f.y);
        cairo_paint(cr);
        // Drops clip, shift and scale, so the edge and label are drawn in page units.
        cairo_restore(cr);
        // Thin frame edge so the frame's true size shows.
        cairo_set_source_rgba(cr, 0.2, 0.3, 0.6, 0.5);
        cairo_set_line_width(cr, 1);
        // A line of width 1 centred half a pixel outside covers the pixels just around the frame
        // and none of its own, when the frame starts on a whole pixel.
        cairo_rectangle(cr, ox - 0.5, oy - 0.5, showW + 1, showH + 1);
        cairo_stroke(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        std::string label = it.f.name + (it.scale < 1 ? " (scaled)" : "");
        drawLabel(cr, label, it.x + it.cellW / 2.0, it.y + it.cellH - 4, it.cellW - 2, 10);
    }
    cairo_destroy(cr);
    writePng(outPng, page.s);
}

}  // namespace artgen
