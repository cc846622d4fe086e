// soundgen [--lame PATH] (--mp3 OUT | --wav OUT) RECIPE
// Synthesises RECIPE and writes it as MP3 (through lame) or as a 16-bit mono WAV.
#include <iostream>
#include <sstream>
#include <string>

#include "common/files.h"
#include "encode.h"
#include "recipe.h"
#include "synth.h"

namespace {

int usage() {
    std::cerr << "usage: soundgen [--lame PATH] (--mp3 OUT | --wav OUT) RECIPE\n";
    return 2;
}

// The noise seed follows the recipe's file name, so a build anywhere gives the same bytes.
uint64_t seedFor(const std::string& path) {
    std::string base = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : base) h = (h ^ c) * 1099511628211ull;
    return h;
}

}  // namespace

int main(int argc, char** argv) {
    std::string lame = "lame", mp3, wav, recipePath;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--lame" && i + 1 < argc) lame = argv[++i];
        else if (arg == "--mp3" && i + 1 < argc) mp3 = argv[++i];
        else if (arg == "--wav" && i + 1 < argc) wav = argv[++i];
        else if (!arg.empty() && arg[0] != '-' && recipePath.empty()) recipePath = arg;
        else return usage();
    }
    if (recipePath.empty() || mp3.empty() == wav.empty()) return usage();

    try {
        std::string text;
        if (!toolcommon::readFile(recipePath, text)) {
            std::cerr << "soundgen: cannot open recipe '" << recipePath << "'\n";
            return 1;
        }
        std::istringstream in(text);
        soundgen::Recipe recipe = soundgen::parseRecipe(in, recipePath);
        std::vector<int16_t> pcm;
        try {
            pcm = soundgen::render(recipe, seedFor(recipePath));
        } catch (const soundgen::SynthError& e) {
            std::cerr << "soundgen: " << recipePath << ": " << e.what() << "\n";
            return 1;
        }
        if (!wav.empty()) soundgen::writeFileAtomically(wav, soundgen::wavBytes(pcm, recipe.rate));
        else soundgen::encodeMp3(pcm, recipe.rate, recipe.kbps, lame, mp3);
    } catch (const std::exception& e) {
        std::cerr << "soundgen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
