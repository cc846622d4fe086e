/*
 * Turns recipe text into a tree of lines. parseRecipe cuts a physical line into words with
 * splitWords, checks its keyword against the table for its place, and appends it to the innermost
 * open block, so nesting in the text becomes nested body and elseBody lists. Arguments are split
 * but not interpreted here. A fault throws RecipeError, so the caller gets a complete tree or
 * nothing.
 */
#include "recipe.h"

#include "common/files.h"

#include <cctype>
#include <fstream>
#include <set>
#include <sstream>

namespace artgen {

namespace {

const std::set<std::string> kTopLevel = {"sheet", "color", "let", "frame", "series", "picture", "group"};
// These words need a closing "end". A block word must also stand in kTopLevel or kDrawing, because
// parseRecipe checks those tables before it opens the block.
const std::set<std::string> kBlocks = {"frame", "series", "picture", "group", "push", "if", "repeat"};
const std::set<std::string> kDrawing = {"let",    "push",    "if",   "repeat", "use",  "clip", "adjust",
                                        "circle", "ellipse", "rect", "poly",   "line", "path", "star",
                                        "arc",    "ring",    "rays", "dots",   "text"};

}  // namespace

bool isBlockKeyword(const std::string& word) { return kBlocks.count(word) != 0; }

std::vector<std::string> splitWords(const std::string& text, const std::string& file, int line) {
    std::vector<std::string> words;
    size_t i = 0;
    const size_t n = text.size();
    auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (i < n) {
        while (i < n && blank(text[i])) ++i;
        if (i >= n) break;
        if (text[i] == '#' && (i + 1 >= n || blank(text[i + 1]))) break;  // comment
        std::string word;
        int depth = 0;
        bool quoted = false;
        while (i < n) {
            char c = text[i];
            if (quoted) {
                // A backslash is dropped and the next character taken as it is, so an escaped
                // quote does not close the text. The enclosing quote marks stay in the word: "a b"
                // yields five characters.
                if (c == '\\' && i + 1 < n) {
                    word += text[i + 1];
                    i += 2;
                    continue;
                }
                word += c;
                ++i;
                if (c == '"') quoted = false;
                continue;
            }
            if (c == '"') {
                quoted = true;
                word += c;
                ++i;
                continue;
            }
            if (c == '(') ++depth;
            if (c == ')') {
                if (depth == 0) throw RecipeError(file, line, "')' without '('");
                --depth;
            }
            // Blanks end a word only outside parentheses, so (a + (b * 2)) stays one word while
            // depth goes 1, 2, 1, 0.
            if (depth == 0 && blank(c)) break;
            word += c;
            ++i;
        }
        if (quoted) throw RecipeError(file, line, "unterminated quoted text");
        if (depth != 0) throw RecipeError(file, line, "missing ')'");
        words.push_back(word);
    }
    return words;
}

std::vector<Line> parseRecipe(const std::string& text, const std::string& file) {
    std::vector<Line> top;
    // Open blocks; each entry points at the list the next line goes into.
    struct Open {
        Line* line;
        bool inElse;
    };
    std::vector<Open> open;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        std::vector<std::string> words = splitWords(raw, file, number);
        if (words.empty()) continue;
        // The reference outlives the moves below: moving words into the line and the line into its
        // list hands over the same string storage, so kw is still readable at isBlockKeyword.
        const std::string& kw = words[0];
        if (kw == "end") {
            if (words.size() != 1) throw RecipeError(file, number, "'end' takes nothing after it");
            if (open.empty()) throw RecipeError(file, number, "'end' without an open block");
            open.pop_back();
            continue;
        }
        if (kw == "else") {
            if (open.empty() || open.back().line->keyword() != "if" || open.back().inElse)
                throw RecipeError(file, number, "'else' outside an 'if' block");
            if (words.size() != 1) throw RecipeError(file, number, "'else' takes nothing after it");
            open.back().inElse = true;
            continue;
        }
        if (open.empty()) {
            if (!kTopLevel.count(kw)) throw RecipeError(file, number, "unknown top-level keyword '" + kw + "'");
        } else if (!kDrawing.count(kw)) {
            throw RecipeError(file, number, "unknown drawing command '" + kw + "'");
        }
        Line line;
        line.file = file;
        line.number = number;
        line.words = std::move(words);
        std::vector<Line>& target =
            open.empty() ? top : (open.back().inElse ? open.back().line->elseBody : open.back().line->body);
        target.push_back(std::move(line));
        // The pointer stays valid while the block is open, because new lines then go into its body
        // or elseBody and not into the list that holds it. That list can grow, and reallocate,
        // only after "end" has popped this entry.
        if (isBlockKeyword(kw)) open.push_back({&target.back(), false});
    }
    // The innermost unclosed block is reported, at the line that opened it.
    if (!open.empty()) {
        const Line* l = open.back().line;
        throw RecipeError(file, l->number, "'" + l->keyword() + "' block is never closed with 'end'");
    }
    return top;
}

std::vector<Line> readRecipeFile(const std::string& path) {
    std::string text;
    if (!toolcommon::readFile(path, text)) throw RecipeError(path, 0, "cannot open recipe file");
    return parseRecipe(text, path);
}

}  // namespace artgen
