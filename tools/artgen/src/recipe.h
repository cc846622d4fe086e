// Reading recipe files: lines of words, grouped into blocks by "end".
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace artgen {

// An error tied to a place in a recipe; what() is "file:line: message".
struct RecipeError : std::runtime_error {
    RecipeError(const std::string& file, int line, const std::string& message)
        : std::runtime_error(file + ":" + std::to_string(line) + ": " + message) {}
};

struct Line {
    std::string file;
    int number = 0;
    std::vector<std::string> words;  // words[0] is the keyword
    std::vector<Line> body;          // for block keywords
    std::vector<Line> elseBody;      // for "if"

    const std::string& keyword() const { return words.front(); }
};

// Splits one line into words: whitespace separates, "quoted text" and (parenthesised
// text) stay whole, a '#' that starts a word and is followed by a blank or the end
// of the line starts a comment.
std::vector<std::string> splitWords(const std::string& text, const std::string& file, int line);

// Reads a whole recipe file into its top-level lines.
std::vector<Line> readRecipeFile(const std::string& path);
std::vector<Line> parseRecipe(const std::string& text, const std::string& file);

bool isBlockKeyword(const std::string& word);

}  // namespace artgen
