/*
 * Draws the win rate and the moves left of each measured level as two lines on one chart and saves
 * it as a PNG. Levels and shares are turned into pixels by the same two mappings for the bands,
 * the grid and the curves, so these line up. Later painting covers earlier painting, so the island
 * bands come first and the two series go on top of the grid. The image is finished in memory
 * before a temporary file is written and moved to its final path.
 */
#include "CurvePlot.h"

#include "common/files.h"

#include <cairo.h>

#include <cstdio>
#include <string>

namespace quillbot {

namespace {

constexpr double kW = 1600, kH = 640;
constexpr double kLeft = 70, kRight = 30, kTop = 70, kBottom = 70;

// The centre of a level's slot, a hundred slots sharing the 1500 pixels between the margins: level
// 1 lies at 77.5, level 100 at 1562.5.
double xOf(int level) { return kLeft + (level - 0.5) * (kW - kLeft - kRight) / 100.0; }
// Cairo's y grows downwards, so the share is turned over: 1 lies at 70, 0.5 at 320, 0 at 570.
double yOf(double share) { return kTop + (1 - share) * (kH - kTop - kBottom); }

void text(cairo_t* cr, double x, double y, const std::string& s, double size, bool centred, bool bold = false) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.c_str(), &e);
    // y is the baseline. Taking off the bearing centres the ink itself, not the pen's starting
    // point.
    cairo_move_to(cr, centred ? x - e.width / 2 - e.x_bearing : x, y);
    cairo_show_text(cr, s.c_str());
}

template <typename F>
void series(cairo_t* cr, const std::map<int, LevelStats>& stats, F value, double r, double g, double b) {
    cairo_set_source_rgb(cr, r, g, b);
    cairo_set_line_width(cr, 2);
    bool open = false;
    int last = -1;
    for (const auto& [n, s] : stats) {
        // A level without games leaves `last` alone, so the next played level starts a new stretch
        // of line.
        if (!s.games) continue;
        const double x = xOf(n), y = yOf(value(s));
        // a gap in the levels breaks the line
        if (open && n == last + 1) cairo_line_to(cr, x, y);
        else cairo_move_to(cr, x, y);
        open = true;
        last = n;
    }
    cairo_stroke(cr);
    // The stroke emptied the path, and each fill does so again; otherwise cairo would join a dot
    // to the one before it.
    for (const auto& [n, s] : stats) {
        if (!s.games) continue;
        cairo_arc(cr, xOf(n), yOf(value(s)), isPeak(n) ? 5 : 3, 0, 6.2832);
        cairo_fill(cr);
    }
}

}  // namespace

bool writeCurvePlot(const std::string& path, const std::map<int, LevelStats>& stats, int games) {
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(kW), static_cast<int>(kH));
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);

    // islands as bands, named at the top
    for (const Island& isl : islands()) {
        // Half a slot is added at each end, so the bands of neighbouring islands meet between two
        // levels.
        const double x0 = xOf(isl.first) - (xOf(2) - xOf(1)) / 2, x1 = xOf(isl.last) + (xOf(2) - xOf(1)) / 2;
        const double shade = isl.number % 2 ? 0.95 : 0.90;
        cairo_set_source_rgb(cr, shade, shade + 0.03, shade);
        cairo_rectangle(cr, x0, kTop, x1 - x0, kH - kTop - kBottom);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0.3, 0.35, 0.3);
        text(cr, (x0 + x1) / 2, kTop - 10, std::to_string(isl.number) + ": " + isl.name, 15, true);
    }
    // battle levels
    cairo_set_source_rgba(cr, 0.6, 0.2, 0.2, 0.35);
    cairo_set_line_width(cr, 1);
    for (int n = 10; n <= 100; n += 10) {
        cairo_move_to(cr, xOf(n), kTop);
        cairo_line_to(cr, xOf(n), kH - kBottom);
    }
    cairo_stroke(cr);
    // grid and axis labels
    cairo_set_line_width(cr, 1);
    for (int p = 0; p <= 100; p += 25) {
        cairo_set_source_rgba(cr, 0, 0, 0, p == 0 ? 0.8 : 0.2);
        cairo_move_to(cr, kLeft, yOf(p / 100.0));
        cairo_line_to(cr, kW - kRight, yOf(p / 100.0));
        cairo_stroke(cr);
        cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
        text(cr, kLeft - 45, yOf(p / 100.0) + 5, std::to_string(p) + "%", 13, false);
    }
    for (int n = 10; n <= 100; n += 10) text(cr, xOf(n), kH - kBottom + 20, std::to_string(n), 13, true);
    text(cr, kW / 2, kH - 20, "level (red lines: battle levels; large dots: battles and island ends)", 14, true);

    // Moves left go first, so that the win rate stays visible where the two cross.
    series(
        cr, stats, [](const LevelStats& s) { return s.movesLeftShare(); }, 0.9, 0.55, 0.1);
    series(
        cr, stats, [](const LevelStats& s) { return s.winRate(); }, 0.1, 0.45, 0.2);

    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    text(cr, kLeft, 28, "The bot's difficulty curve, " + std::to_string(games) + " games per level", 20, false, true);
    cairo_set_source_rgb(cr, 0.1, 0.45, 0.2);
    text(cr, kW - 560, 28, "win rate", 16, false, true);
    cairo_set_source_rgb(cr, 0.9, 0.55, 0.1);
    text(cr, kW - 470, 28, "moves left in won games, share of the moves", 16, false, true);

    // The surface has its own reference and outlives the context. Had its creation failed, the
    // write below would report that status.
    cairo_destroy(cr);
    const std::string tmp = toolcommon::tempPathFor(path);
    const bool ok = cairo_surface_write_to_png(surface, tmp.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    if (!ok) {
        std::remove(tmp.c_str());
        return false;
    }
    return toolcommon::commitFile(tmp, path);
}

}  // namespace quillbot
