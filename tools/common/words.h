// Splitting a line of a tool's text input into words.
#pragma once

#include <string>
#include <vector>

namespace toolcommon {

// Splits on blanks; a double-quoted stretch keeps its blanks (the quotes themselves are dropped, `""` is an
// empty word). False, with the words so far, on a quote that is never closed.
bool splitQuoted(const std::string& text, std::vector<std::string>& out);

// Splits on blanks only; quotes are ordinary characters.
std::vector<std::string> splitBlanks(const std::string& text);

}  // namespace toolcommon
