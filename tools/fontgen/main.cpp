// fontgen [--font-dir DIR]... --out DIR LIST
// Makes <name>.fnt and <name>.png in DIR for every font of LIST. Nothing is written unless every
// font of the list renders, so a bad line never leaves a half-updated set behind.
#include <sys/stat.h>

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "common/files.h"
#include "fnt_writer.h"
#include "font_list.h"
#include "glyph_render.h"
#include "page_pack.h"

namespace {

// Passed to both packGlyphs and fntText, so the gap told to the .fnt writer is the one used for
// packing.
constexpr int kSpacing = 1;

// stat follows symbolic links, so a link to a regular file counts; a directory or a missing path
// does not.
bool isFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// "a/b.txt" gives "a" and "b.txt" gives ".". "/b.txt" gives an empty string, which still works
// because callers append "/" and a name.
std::string dirOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

int usage() {
    std::cerr << "usage: fontgen [--font-dir DIR]... --out DIR LIST\n";
    return 2;
}

}  // namespace

// Works in stages: read the arguments, parse the list, render each font into memory, write the
// files, print the summary. Wrong usage returns 2, any reported failure 1.
int main(int argc, char** argv) {
    std::vector<std::string> fontDirs;
    std::string outDir, listPath;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // An option in last place has no value, fails this test and ends in usage(), as does a
        // second list path.
        if (arg == "--font-dir" && i + 1 < argc) {
            fontDirs.push_back(argv[++i]);
        } else if (arg == "--out" && i + 1 < argc) {
            outDir = argv[++i];
        } else if (!arg.empty() && arg[0] != '-' && listPath.empty()) {
            listPath = arg;
        } else {
            return usage();
        }
    }
    if (outDir.empty() || listPath.empty()) return usage();

    struct Output {
        std::string path, data;
    };
    std::vector<Output> outputs;
    std::vector<std::string> summary;
    try {
        std::string listText;
        if (!toolcommon::readFile(listPath, listText)) {
            std::cerr << "fontgen: cannot open font list '" << listPath << "'\n";
            return 1;
        }
        std::istringstream in(listText);
        std::vector<fontgen::FontRecipe> recipes = fontgen::parseFontList(in, listPath);

        for (const fontgen::FontRecipe& recipe : recipes) {
            const std::string where = listPath + ":" + std::to_string(recipe.line) + ": ";
            std::vector<std::string> candidates;
            // A name with a slash skips the font directories: an absolute path is used as it is,
            // others start from the list's directory. A bare name is tried in each --font-dir in
            // command-line order, then beside the list; the first regular file wins.
            if (recipe.fontFile.find('/') != std::string::npos) {
                candidates.push_back(recipe.fontFile[0] == '/' ? recipe.fontFile
                                                               : dirOf(listPath) + "/" + recipe.fontFile);
            } else {
                for (const std::string& dir : fontDirs) candidates.push_back(dir + "/" + recipe.fontFile);
                candidates.push_back(dirOf(listPath) + "/" + recipe.fontFile);
            }
            std::string fontPath;
            for (const std::string& c : candidates)
                if (isFile(c)) {
                    fontPath = c;
                    break;
                }
            if (fontPath.empty()) {
                std::string looked;
                for (const std::string& c : candidates) looked += (looked.empty() ? "" : ", ") + c;
                std::cerr << "fontgen: " << where << "font file '" << recipe.fontFile << "' not found (looked at "
                          << looked << ")\n";
                return 1;
            }

            // This inner handler adds the recipe's line to the message; the outer one takes errors
            // from parsing the list and from writing.
            try {
                fontgen::RenderedFont font = fontgen::renderFont(recipe, fontPath);
                // Must come before composePage and fntText, because it fills in each glyph's x and
                // y.
                fontgen::PageSize page = fontgen::packGlyphs(font.glyphs, kSpacing);
                std::vector<uint8_t> png =
                    fontgen::encodePng(fontgen::composePage(font, page), page.width, page.height);
                outputs.push_back({outDir + "/" + recipe.name + ".png", std::string(png.begin(), png.end())});
                outputs.push_back({outDir + "/" + recipe.name + ".fnt",
                                   fontgen::fntText(font, page, kSpacing, recipe.name + ".png")});
                summary.push_back(recipe.name + ".fnt: " + std::to_string(font.glyphs.size()) + " glyphs on a " +
                                  std::to_string(page.width) + "x" + std::to_string(page.height) + " page");
            } catch (const std::exception& e) {
                std::cerr << "fontgen: " << where << e.what() << "\n";
                return 1;
            }
        }
        // The contents were all built above, so only writing can still fail here.
        for (const Output& o : outputs) fontgen::writeFileAtomically(o.path, o.data);
    } catch (const std::exception& e) {
        std::cerr << "fontgen: " << e.what() << "\n";
        return 1;
    }
    // Printed last, so these lines appear only after every write has returned.
    for (const std::string& line : summary) std::cout << "fontgen: " << line << "\n";
    return 0;
}
