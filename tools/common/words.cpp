/*
 * Cuts a line into words, either by a character scan that tracks double quotes or by stream
 * extraction that knows only blanks.
 */
#include "common/words.h"

#include <cctype>
#include <sstream>

namespace toolcommon {

bool splitQuoted(const std::string& text, std::vector<std::string>& out) {
    std::string cur;
    bool quoted = false, have = false;
    for (char c : text) {
        if (c == '"') {
            quoted = !quoted;
            // Quotes may sit inside a word: a="b c" gives the one word a=b c.
            have = true;
        } else if (!quoted && std::isspace(static_cast<unsigned char>(c))) {
            if (have) out.push_back(cur);
            cur.clear();
            have = false;
        } else {
            cur += c;
            have = true;
        }
    }
    if (quoted) return false;
    if (have) out.push_back(cur);
    return true;
}

std::vector<std::string> splitBlanks(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string word;
    while (in >> word) out.push_back(word);
    return out;
}

}  // namespace toolcommon
