/*
 * Finds the smallest power-of-two page that holds all cells and gives each cell its place.
 * packGlyphs first tries every width with shelfHeight as a mere measurement, then runs it again at
 * the chosen width to record positions.
 */
#include "page_pack.h"

#include <algorithm>
#include <numeric>

namespace fontgen {
namespace {

// 300 gives 512; anything up to 1 gives 1.
int nextPow2(int v) {
    int p = 1;
    while (p < v) p <<= 1;
    return p;
}

// Shelf packing at a fixed width; returns the height used, or -1 if a cell is too wide.
int shelfHeight(const std::vector<Glyph>& glyphs, const std::vector<size_t>& order, int width, int spacing,
                std::vector<std::pair<int, int>>* places) {
    int x = 0, y = 0, shelf = 0;
    if (places) places->assign(glyphs.size(), {0, 0});
    for (size_t i : order) {
        const Glyph& g = glyphs[i];
        // Blank glyphs take no room and keep place (0, 0).
        if (g.width == 0 || g.height == 0) continue;
        if (g.width > width) return -1;
        // The gap after a row's last cell need not fit: at width 16 and spacing 1, cells 8 and 7
        // wide share a shelf, at 0 and 9.
        if (x > 0 && x + g.width > width) {
            y += shelf + spacing;
            x = 0;
            shelf = 0;
        }
        if (places) (*places)[i] = {x, y};
        x += g.width + spacing;
        shelf = std::max(shelf, g.height);
    }
    return y + shelf;
}

}  // namespace

PageSize packGlyphs(std::vector<Glyph>& glyphs, int spacing, int maxSide) {
    std::vector<size_t> order(glyphs.size());
    std::iota(order.begin(), order.end(), 0);
    // Being stable, the sort keeps equal heights in input order, so the same glyphs give the same
    // page.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return glyphs[a].height > glyphs[b].height; });

    PageSize best;
    long bestArea = 0;
    for (int width = 16; width <= maxSide; width <<= 1) {
        int used = shelfHeight(glyphs, order, width, spacing, nullptr);
        if (used < 0) continue;
        int height = nextPow2(std::max(used, 1));
        if (height > maxSide) continue;
        long area = long(width) * height;
        // Smallest page; on a tie the squarer one.
        if (bestArea == 0 || area < bestArea ||
            (area == bestArea && std::max(width, height) < std::max(best.width, best.height))) {
            best = {width, height};
            bestArea = area;
        }
    }
    // Still 0 only if no width was accepted.
    if (bestArea == 0)
        throw PackError("glyphs do not fit on one " + std::to_string(maxSide) + "x" + std::to_string(maxSide) +
                        " page; use a smaller size");

    std::vector<std::pair<int, int>> places;
    shelfHeight(glyphs, order, best.width, spacing, &places);
    for (size_t i = 0; i < glyphs.size(); ++i) {
        glyphs[i].x = places[i].first;
        glyphs[i].y = places[i].second;
    }
    return best;
}

}  // namespace fontgen
