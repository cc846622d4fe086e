// The needs list against the code: every resource name, node name and timeline animation that a string
// literal of Classes/ asks for must be in tests/content/needs_list.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "MyAnimation.h"
#include "content/needs_list.h"

namespace {

namespace fs = std::filesystem;

// Literals that look like resources but are not looked up in the resource folders.
const std::set<std::string> kNotResources = {
    // the economy's downloaded update and its picture, kept in the writable folder
    "purchase_default.plist",
    "purchase_default.png",
    "purchase_online.plist",
    "purchase_online.png",
};

// The endings, dot included, that make endsWithExtension take a literal for a resource. A new kind
// of resource file goes unnoticed by the scan until its ending is added here.
const std::vector<std::string> kExtensions = {".png", ".jpg", ".plist", ".fnt", ".mp3", ".csb", ".tmx", ".json"};

// ---- a small C++ lexer: enough to find literals, calls and their arguments ----

struct Token {
    // Ident covers keywords as well as names, so code that looks for a function name has to rule
    // keywords out itself.
    enum Type { Ident, String, Number, Punct } type;
    std::string text;  // a string literal's value, without quotes, escapes resolved
    // The line a token starts on; for joined literals, the line of the first one.
    int line;
};

// Comments and white space leave no token, and preprocessor lines get no special treatment: an
// include becomes the tokens #, include and a string. Each branch that can run over a line break
// counts it in line, or later messages would point to the wrong place.
std::vector<Token> lex(const std::string& src) {
    std::vector<Token> out;
    int line = 1;
    size_t i = 0;
    const size_t n = src.size();
    auto push = [&](Token::Type t, std::string text, int at) {
        // adjacent literals are one literal
        if (t == Token::String && !out.empty() && out.back().type == Token::String) {
            // "swap_" "ok.mp3" becomes the one token swap_ok.mp3, as the language joins them;
            // apart, the first half would be missed and the second misread.
            out.back().text += text;
            return;
        }
        out.push_back({t, std::move(text), at});
    };
    while (i < n) {
        char c = src[i];
        if (c == '\n') {
            ++line;
            ++i;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '/' && i + 1 < n && src[i + 1] == '/') {
            while (i < n && src[i] != '\n') ++i;
        } else if (c == '/' && i + 1 < n && src[i + 1] == '*') {
            i += 2;
            while (i + 1 < n && !(src[i] == '*' && src[i + 1] == '/')) {
                if (src[i] == '\n') ++line;
                ++i;
            }
            // Steps over the end mark. For an unclosed comment this goes past n, which simply ends
            // the loop.
            i += 2;
        } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            size_t start = i;
            while (i < n && (std::isalnum(static_cast<unsigned char>(src[i])) || src[i] == '_')) ++i;
            std::string word = src.substr(start, i - start);
            bool prefix = word == "R" || word == "u8R" || word == "LR" || word == "uR" || word == "UR";
            if (i < n && src[i] == '"' && prefix) {  // raw string
                size_t open = src.find('(', i);
                // The text between the quote and the bracket is the delimiter. In R"x(a)b)x" it is
                // x, so the first closing bracket belongs to the value, which is a)b.
                std::string delim = src.substr(i + 1, open - i - 1);
                std::string close = ")" + delim + "\"";
                size_t end = src.find(close, open);
                // An unclosed raw string ends the scan with the tokens found so far. This has to
                // come before open and end are used as positions.
                if (open == std::string::npos || end == std::string::npos) break;
                int at = line;
                std::string value = src.substr(open + 1, end - open - 1);
                line += static_cast<int>(std::count(value.begin(), value.end(), '\n'));
                push(Token::String, value, at);
                i = end + close.size();
            } else if (i < n && src[i] == '"' && (word == "u8" || word == "L" || word == "u" || word == "U")) {
                // i already stands on the quote, so the next round reads an ordinary literal and
                // the prefix leaves no token that would keep neighbours from joining.
                continue;  // an encoding prefix: the literal follows
            } else {
                push(Token::Ident, word, line);
            }
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            size_t start = i;
            // A sign belongs to the number only after an exponent letter: 1e-5 is one token, 1-5
            // is three. The digit separator in 1'000 has to be taken here, or it would start a
            // character literal.
            while (i < n && (std::isalnum(static_cast<unsigned char>(src[i])) || src[i] == '.' || src[i] == '\'' ||
                             ((src[i] == '+' || src[i] == '-') && (src[i - 1] == 'e' || src[i - 1] == 'E'))))
                ++i;
            push(Token::Number, src.substr(start, i - start), line);
        } else if (c == '"' || c == '\'') {
            int at = line;
            std::string value;
            ++i;
            while (i < n && src[i] != c) {
                if (src[i] == '\\' && i + 1 < n) {
                    char e = src[i + 1];
                    // Only \n and \t are translated; any other escape just loses its backslash, so
                    // an escaped quote ends up in the value and does not close the literal.
                    value += e == 'n' ? '\n' : e == 't' ? '\t' : e;
                    i += 2;
                } else {
                    if (src[i] == '\n') ++line;
                    value += src[i++];
                }
            }
            ++i;
            if (c == '"') push(Token::String, value, at);
            else push(Token::Number, value, at);  // a character literal is a number here
        } else {
            // These pairs must stay whole: forRange looks for a lone colon and assigned for a lone
            // equals sign. A double > is not among them, so two nested template lists close with
            // two tokens.
            static const char* const pairs[] = {"::", "->", "&&", "||", "==", "!=", "<=", ">=", "+=", "-=", "++", "--"};
            std::string p(1, c);
            for (const char* two : pairs)
                if (src.compare(i, 2, two) == 0) p = two;
            push(Token::Punct, p, line);
            i += p.size();
        }
    }
    return out;
}

// Checks the type too, since a string literal may hold the same text as a bracket.
bool is(const Token& t, const char* punct) { return t.type == Token::Punct && t.text == punct; }

// Index of the bracket that closes the one at `open`, or tokens.size().
size_t closing(const std::vector<Token>& t, size_t open) {
    // t[open] must be an opening bracket; whatever is not one of the three named kinds is treated
    // as "<".
    const std::string o = t[open].text;
    const std::string c = o == "(" ? ")" : o == "[" ? "]" : o == "{" ? "}" : ">";
    // Counts brackets of the starting kind alone. From the first bracket of ((a)(b)) the depth
    // runs 1, 2, 1, 2, 1, 0, and the index at 0 is the answer.
    int depth = 0;
    for (size_t i = open; i < t.size(); ++i) {
        if (t[i].type != Token::Punct) continue;
        if (t[i].text == o) ++depth;
        else if (t[i].text == c && --depth == 0) return i;
        else if (o == "<" && (t[i].text == ";" || t[i].text == "{")) break;  // not a template argument list
    }
    return t.size();
}

// Index of the bracket that opens the one at `close`.
size_t opening(const std::vector<Token>& t, size_t close) {
    const std::string c = t[close].text;
    const std::string o = c == ")" ? "(" : c == "]" ? "[" : "{";
    int depth = 0;
    // The decrement inside the condition visits close down to 0 without letting the unsigned index
    // wrap round.
    for (size_t i = close + 1; i-- > 0;) {
        if (t[i].type != Token::Punct) continue;
        if (t[i].text == c) ++depth;
        else if (t[i].text == o && --depth == 0) return i;
    }
    return t.size();
}

// A range of token indexes, not of characters.
struct Span {
    size_t begin, end;  // [begin, end)
};

// The top-level comma-separated parts between two brackets.
std::vector<Span> arguments(const std::vector<Token>& t, size_t open, size_t close) {
    std::vector<Span> args;
    // Without this, empty brackets would count as one empty argument.
    if (close == open + 1) return args;
    size_t start = open + 1;
    int depth = 0;
    for (size_t i = open + 1; i < close; ++i) {
        if (t[i].type != Token::Punct) continue;
        const std::string& p = t[i].text;
        // Commas inside nested brackets do not split: g(a, b), c gives the two parts g(a, b) and
        // c.
        if (p == "(" || p == "[" || p == "{") ++depth;
        else if (p == ")" || p == "]" || p == "}") --depth;
        else if (p == "," && depth == 0) {
            args.push_back({start, i});
            start = i + 1;
        }
    }
    // The last part has no comma after it to end it in the loop.
    args.push_back({start, close});
    return args;
}

// A parameter declaration ("const char* name", "int tag = 0"): its declared name, or "".
std::string declaredName(const std::vector<Token>& t, Span s) {
    // Cuts off a default value, so that "int tag = 0" is judged by "int tag".
    size_t end = s.end;
    for (size_t i = s.begin; i < s.end; ++i)
        if (is(t[i], "=")) {
            end = i;
            break;
        }
    // A declaration needs a type in front of its name, so a lone name, as in a call, gives "".
    if (end < s.begin + 2 || t[end - 1].type != Token::Ident) return "";
    const Token& before = t[end - 2];
    // What stands before the name tells a declaration from an expression: "const char* name" has a
    // star there, while root->name has an arrow and gives "".
    if (before.type == Token::Ident || is(before, "*") || is(before, "&") || is(before, "&&") || is(before, ">"))
        return t[end - 1].text;
    return "";
}

// Adds the parameters without a name: "Node*" ends in a star, which a call's argument cannot do.
bool isDeclaration(const std::vector<Token>& t, Span s) {
    if (s.end - s.begin >= 2 && (is(t[s.end - 1], "*") || is(t[s.end - 1], "&"))) return true;
    return !declaredName(t, s).empty();
}

// Words that can stand before a bracket just as a function's name does. parameter() uses this so
// that a catch block is not learnt as a helper called catch.
bool isKeyword(const std::string& w) {
    static const std::set<std::string> words = {"if",    "for",    "while",  "switch",
                                                "catch", "return", "sizeof", "decltype"};
    return words.count(w) > 0;
}

// ---- what one scan finds ----

struct Found {
    std::string name;  // a name, or a printf pattern
    int line;
};

struct Unresolved {
    std::string what;
    int line;
};

// What one file yields. Node and animation lookups share dynamic, so an entry there does not tell
// which kind of lookup it came from.
struct FileScan {
    std::vector<Found> resources;     // literals naming a resource file or frame
    std::vector<Found> nodes;         // node names looked up
    std::vector<Found> animations;    // timeline animations played
    std::vector<Unresolved> dynamic;  // lookups whose name the scan cannot tell
};

// Name-taking functions: function name -> the argument positions that carry the name.
using Lookups = std::map<std::string, std::set<size_t>>;

// Positions count from zero. seekNodeByName takes the root first, so its name is argument 1.
const Lookups& nodeLookups() {
    static const Lookups l = {{"seekNodeByName", {1}}, {"getChildByName", {0}}};
    return l;
}

// Calls are matched by function name alone, whatever object they are made on, so any play("...")
// counts as an animation.
const Lookups& animationLookups() {
    static const Lookups l = {{"play", {0}}, {"isAnimationInfoExists", {0}}, {"getAnimationInfo", {0}}};
    return l;
}

// The size test leaves out a bare ".png". The ending must close the text, so a message such as
// "blue_0.png is missing" is no resource.
bool endsWithExtension(const std::string& s) {
    for (const std::string& ext : kExtensions)
        if (s.size() > ext.size() && s.compare(s.size() - ext.size(), ext.size(), ext) == 0) return true;
    return false;
}

// Searches the tokens of one source file. resourceLiterals needs nothing more than the tokens.
// scanCalls works out where the name in a lookup call comes from: a literal, a loop over literals,
// a format, an assignment, or a parameter of the function around it. In the last case that
// function becomes a lookup itself, so scanCalls has to be repeated over all files until it learns
// nothing new; only then are its results complete.
class Scanner {
public:
    explicit Scanner(std::vector<Token> tokens) : t_(std::move(tokens)) { classifyBlocks(); }

    std::vector<Found> resourceLiterals() const {
        std::vector<Found> out;
        for (size_t i = 0; i < t_.size(); ++i) {
            if (t_[i].type != Token::String || !endsWithExtension(t_[i].text)) continue;
            // An include path is a string token too, but names no resource.
            if (i >= 2 && t_[i - 1].text == "include" && is(t_[i - 2], "#")) continue;
            out.push_back({t_[i].text, t_[i].line});
        }
        return out;
    }

    // One pass over the calls of `lookups`, of the helpers found so far (`wrappers`, called from any file)
    // and of this file's own helpers (`local`: named lambdas, static and unnamed-namespace functions).
    // Names go to `names`, calls whose name cannot be told to `dynamic`; a function that passes a parameter
    // on to a lookup becomes a helper. True when a new helper was found.
    bool scanCalls(const Lookups& lookups, Lookups& wrappers, std::vector<Found>* names,
                   std::vector<Unresolved>* dynamic, Lookups& local) {
        bool learnt = false;
        // Stops one short of the end, so that the token after the name exists.
        for (size_t i = 0; i + 1 < t_.size(); ++i) {
            if (t_[i].type != Token::Ident) continue;
            // One name may be in more than one table with different positions, so they are merged.
            std::set<size_t> positions;
            for (const Lookups* l : std::initializer_list<const Lookups*>{&lookups, &wrappers, &local}) {
                auto it = l->find(t_[i].text);
                if (it != l->end()) positions.insert(it->second.begin(), it->second.end());
            }
            if (positions.empty()) continue;
            size_t open = i + 1;
            if (is(t_[open], "<")) {  // findWidget<Sprite>(...)
                size_t close = closing(t_, open);
                // No closing bracket means that the "<" was a comparison.
                if (close >= t_.size()) continue;
                open = close + 1;
            }
            if (open >= t_.size() || !is(t_[open], "(")) continue;
            size_t close = closing(t_, open);
            if (close >= t_.size()) continue;
            std::vector<Span> args = arguments(t_, open, close);
            for (size_t k : positions) {
                // A function of the same name with fewer arguments has no name at this position.
                if (k >= args.size()) continue;
                // The compound assignment calls resolve for every position, even once something
                // has been learnt; a short-circuiting "or" would skip the rest.
                learnt |= resolve(args[k], i, wrappers, local, names, dynamic);
            }
        }
        return learnt;
    }

private:
    // true: the span is a single literal; false otherwise
    bool literal(Span s, std::string& value) const {
        if (s.end != s.begin + 1 || t_[s.begin].type != Token::String) return false;
        value = t_[s.begin].text;
        return true;
    }

    // "name" or "name.c_str()"
    bool variable(Span s, std::string& name) const {
        // The two accepted forms are one token long, or five: name . c_str ( ).
        size_t len = s.end - s.begin;
        if (len == 0 || t_[s.begin].type != Token::Ident) return false;
        if (len == 1) {
            name = t_[s.begin].text;
            return true;
        }
        if (len == 5 && is(t_[s.begin + 1], ".") && t_[s.begin + 2].text == "c_str" && is(t_[s.begin + 3], "(") &&
            is(t_[s.begin + 4], ")")) {
            name = t_[s.begin].text;
            return true;
        }
        return false;
    }

    // Tries the sources of a name from the plainest to the least certain, and true means that a
    // helper table grew. names and dynamic are null while helpers are being learnt, so those
    // rounds record nothing.
    bool resolve(Span arg, size_t call, Lookups& wrappers, Lookups& local, std::vector<Found>* names,
                 std::vector<Unresolved>* dynamic) {
        std::string value;
        if (literal(arg, value)) {
            if (names) names->push_back({value, t_[arg.begin].line});
            return false;
        }
        if (isDeclaration(t_, arg)) return false;  // the function's own declaration or definition
        std::string var;
        if (variable(arg, var)) {
            std::vector<Found> listed;
            // Comes before the parameter test, so a parameter that is given a literal inside the
            // function counts as that literal and does not make the function a helper.
            if (forRange(var, call, listed) || formatted(var, call, listed) || assigned(var, call, listed)) {
                if (names) names->insert(names->end(), listed.begin(), listed.end());
                return false;
            }
            std::string fn;
            size_t index = 0;
            bool fileLocal = false;
            if (parameter(var, call, fn, index, fileLocal)) {
                // A file-local helper goes into this file's own table, so that a function of the
                // same name elsewhere is not mistaken for it.
                auto& table = fileLocal ? local : wrappers;
                // insert reports false for a position already known, which is what lets the
                // repeated rounds come to an end.
                return table[fn].insert(index).second;
            }
        }
        if (dynamic) {
            std::string text;
            // Joined without spaces, so the report shows names[i] as one piece.
            for (size_t i = arg.begin; i < arg.end; ++i) text += t_[i].text;
            dynamic->push_back({text, t_[call].line});
        }
        return false;
    }

    // Blocks: for each '{', whether it holds statements (a function body, a lambda, a loop...) rather
    // than declarations (a namespace, class or enum) or an initialiser list.
    void classifyBlocks() {
        code_.assign(t_.size(), false);
        for (size_t i = 0; i < t_.size(); ++i) {
            if (!is(t_[i], "{")) continue;
            size_t j = i;
            bool scope = false;
            // Looks back as far as the previous semicolon or brace for a word that opens a scope.
            while (j-- > 0) {
                if (is(t_[j], ";") || is(t_[j], "{") || is(t_[j], "}")) break;
                const std::string& w = t_[j].text;
                if (t_[j].type == Token::Ident &&
                    (w == "namespace" || w == "class" || w == "struct" || w == "union" || w == "enum" || w == "extern"))
                    scope = true;
            }
            // The token before the brace decides: after a parameter list, a qualifier, else, do or
            // try come statements, while after "=" or "return" the brace starts a list.
            bool statements =
                i > 0 && (is(t_[i - 1], ")") || t_[i - 1].text == "const" || t_[i - 1].text == "override" ||
                          t_[i - 1].text == "mutable" || t_[i - 1].text == "noexcept" || t_[i - 1].text == "else" ||
                          t_[i - 1].text == "do" || t_[i - 1].text == "try" || is(t_[i - 1], "]"));
            code_[i] = statements && !scope;
        }
    }

    // The '{' of the blocks around `at`, innermost first.
    std::vector<size_t> enclosing(size_t at) const {
        // Replays the braces from the start of the file; those still open at the given token are
        // the blocks around it. A closing brace without a partner is ignored.
        std::vector<size_t> stack;
        for (size_t i = 0; i < at; ++i) {
            if (is(t_[i], "{")) stack.push_back(i);
            else if (is(t_[i], "}") && !stack.empty()) stack.pop_back();
        }
        std::reverse(stack.begin(), stack.end());
        return stack;
    }

    // Start of the function body around `at` (its outermost statement block).
    size_t functionStart(size_t at) const {
        // enclosing runs from the inside out, so the last hit is the outermost. For a call in a
        // lambda this gives the function around the lambda, whose variables the lambda may use. 0,
        // the start of the file, means there is no function around it.
        size_t start = 0;
        for (size_t b : enclosing(at))
            if (code_[b]) start = b;
        return start;
    }

    // for (const char* var : {"a", "b"}) ... around the call
    bool forRange(const std::string& var, size_t call, std::vector<Found>& out) const {
        // Goes backwards from the call, so the nearest fitting loop wins over an earlier one with
        // the same variable.
        for (size_t f = call, start = functionStart(call); f-- > start;) {
            if (t_[f].type != Token::Ident || t_[f].text != "for" || !is(t_[f + 1], "(")) continue;
            size_t close = closing(t_, f + 1);
            // A loop whose header is still open at the call does not have the call in its body.
            if (close >= t_.size() || close > call) continue;
            size_t colon = t_.size();
            int depth = 0;
            for (size_t i = f + 2; i < close; ++i) {
                if (is(t_[i], "(") || is(t_[i], "{")) ++depth;
                if (is(t_[i], ")") || is(t_[i], "}")) --depth;
                // At depth 0 this is the colon of the loop itself; a "::" in the variable's type
                // is a token of its own and does not count.
                if (depth == 0 && is(t_[i], ":")) {
                    colon = i;
                    break;
                }
            }
            // Needs exactly the variable before the colon and a braced list after it, so a loop
            // over a container is passed over.
            if (colon >= close || t_[colon - 1].text != var || !is(t_[colon + 1], "{")) continue;
            // A body without braces runs to the next semicolon.
            size_t bodyEnd;
            if (is(t_[close + 1], "{")) {
                bodyEnd = closing(t_, close + 1);
            } else {
                bodyEnd = close + 1;
                while (bodyEnd < t_.size() && !is(t_[bodyEnd], ";")) ++bodyEnd;
            }
            // The loop has ended before the call, so its variable is not the one meant.
            if (call > bodyEnd) continue;
            size_t listEnd = closing(t_, colon + 1);
            for (Span s : arguments(t_, colon + 1, listEnd)) {
                std::string value;
                // One entry that is not a literal makes the names unknowable, so the whole list is
                // given up.
                if (!literal(s, value)) return false;
                out.push_back({value, t_[s.begin].line});
            }
            return true;
        }
        return false;
    }

    // the last snprintf(var, ..., "pattern", ...) before the call in its function
    bool formatted(const std::string& var, size_t call, std::vector<Found>& out) const {
        // Searching backwards finds the latest format: when a buffer holds "prop%d" and later
        // "box%d", a call after both gets box%d.
        for (size_t f = call, start = functionStart(call); f-- > start;) {
            if (t_[f].type != Token::Ident || (t_[f].text != "snprintf" && t_[f].text != "sprintf")) continue;
            if (!is(t_[f + 1], "(")) continue;
            size_t close = closing(t_, f + 1);
            std::vector<Span> args = arguments(t_, f + 1, close);
            std::string first;
            if (args.empty() || !variable(args[0], first) || first != var) continue;
            // snprintf has the buffer's size between the buffer and the format, sprintf does not.
            size_t format = t_[f].text == "snprintf" ? 2 : 1;
            std::string value;
            // Gives up here and looks no further back, since an older format has been overwritten.
            if (args.size() <= format || !literal(args[format], value)) return false;
            out.push_back({value, t_[args[format].begin].line});
            return true;
        }
        return false;
    }

    // the last "var = "literal";" before the call in its function
    bool assigned(const std::string& var, size_t call, std::vector<Found>& out) const {
        for (size_t f = call, start = functionStart(call); f-- > start;) {
            // The last part keeps the look-ahead of three tokens inside the list.
            if (t_[f].type != Token::Ident || t_[f].text != var || f + 3 >= t_.size()) continue;
            if (is(t_[f + 1], "=") && t_[f + 2].type == Token::String && is(t_[f + 3], ";")) {
                out.push_back({t_[f + 2].text, t_[f + 2].line});
                return true;
            }
        }
        return false;
    }

    // var is a parameter of a function or named lambda around the call: its name and the position
    bool inUnnamedNamespace(size_t at) const {
        // Only an unnamed namespace has the word directly before its brace; a named one has its
        // name in between.
        for (size_t b : enclosing(at))
            if (b > 0 && t_[b - 1].text == "namespace") return true;
        return false;
    }

    // "static" among the words before a function's name
    bool declaredStatic(size_t name) const {
        // Goes back to the end of the previous statement or block, which takes in the whole return
        // type.
        for (size_t j = name; j-- > 0;) {
            if (is(t_[j], ";") || is(t_[j], "{") || is(t_[j], "}")) break;
            if (t_[j].type == Token::Ident && t_[j].text == "static") return true;
        }
        return false;
    }

    // Walks outwards through the blocks and lets the first parameter list that declares var
    // decide. fn, index and fileLocal are set only when it returns true.
    bool parameter(const std::string& var, size_t call, std::string& fn, size_t& index, bool& fileLocal) const {
        for (size_t b : enclosing(call)) {
            if (!code_[b]) continue;
            size_t j = b;
            // Steps back over trailing qualifiers to the bracket that ends the parameter list.
            while (j > 0 && t_[j - 1].type == Token::Ident &&
                   (t_[j - 1].text == "const" || t_[j - 1].text == "override" || t_[j - 1].text == "mutable" ||
                    t_[j - 1].text == "noexcept"))
                --j;
            // A block after else or do has no list. An if or while has brackets, but they declare
            // no such name, so the walk goes on outwards.
            if (j == 0 || !is(t_[j - 1], ")")) continue;
            size_t open = opening(t_, j - 1);
            if (open >= t_.size() || open == 0) continue;
            std::vector<Span> params = arguments(t_, open, j - 1);
            for (size_t k = 0; k < params.size(); ++k) {
                if (declaredName(t_, params[k]) != var) continue;
                const Token& before = t_[open - 1];
                // An identifier before the list is the function's name; a keyword such as catch
                // takes a declaration but cannot be called.
                if (before.type == Token::Ident && !isKeyword(before.text)) {
                    fn = before.text;
                    index = k;
                    // a member (X::f) is called from other files; a static or unnamed-namespace helper is not
                    const bool member = open >= 2 && is(t_[open - 2], "::");
                    fileLocal = !member && (inUnnamedNamespace(open) || declaredStatic(open - 1));
                    return true;
                }
                if (is(before, "]")) {  // auto name = [..](params) { ... }
                    // The name stands two tokens before the capture list, in front of the equals
                    // sign. A lambda passed straight to another function has no such name and
                    // cannot become a helper.
                    size_t capture = opening(t_, open - 1);
                    if (capture >= 2 && capture < t_.size() && is(t_[capture - 1], "=") &&
                        t_[capture - 2].type == Token::Ident) {
                        fn = t_[capture - 2].text;
                        index = k;
                        fileLocal = true;
                        return true;
                    }
                }
                // The variable belongs to this function, which has no usable name; a parameter of
                // the same name further out would be a different variable.
                return false;
            }
        }
        return false;
    }

    std::vector<Token> t_;
    // One flag for each token; it means something only at an opening brace.
    std::vector<bool> code_;
};

// Scans a set of sources together, so that a wrapper defined in one file counts in every file.
std::map<std::string, FileScan> scanSources(const std::map<std::string, std::string>& sources) {
    std::map<std::string, Scanner> scanners;
    for (const auto& [file, text] : sources) scanners.emplace(file, Scanner(lex(text)));
    std::map<std::string, FileScan> result;
    // The pointer to a member picks the list of FileScan that this kind of lookup fills, so one
    // loop serves both.
    struct Pass {
        const Lookups* base;
        std::vector<Found> FileScan::*out;
    };
    for (Pass pass : {Pass{&nodeLookups(), &FileScan::nodes}, Pass{&animationLookups(), &FileScan::animations}}) {
        // Starts empty for each kind of lookup, so a helper that finds nodes is not also taken for
        // one that plays animations.
        Lookups wrappers;
        std::map<std::string, Lookups> local;
        bool learnt = true;
        // Repeats until no file adds a helper. If show calls hide and hide, defined below it,
        // calls seekNodeByName, round one learns hide, round two show, and round three ends the
        // loop. It must end, because the tables only grow and the functions and parameters are
        // finite.
        while (learnt) {
            learnt = false;
            for (auto& [file, s] : scanners) learnt |= s.scanCalls(*pass.base, wrappers, nullptr, nullptr, local[file]);
        }
        // The results are collected in one round of their own, with complete tables. Collected
        // earlier, calls of helpers not yet learnt would be missing, and each further round would
        // record the others again.
        for (auto& [file, s] : scanners)
            s.scanCalls(*pass.base, wrappers, &(result[file].*pass.out), &result[file].dynamic, local[file]);
    }
    for (auto& [file, s] : scanners) result[file].resources = s.resourceLiterals();
    return result;
}

// ---- the list's side ----

struct Covered {
    // names holds finished names, patterns the printf forms as the list writes them.
    std::set<std::string> names, patterns;
};

// An entry with ranges counts both ways, as its pattern and as each expanded name, so the code may
// use either. When expand reports failure, no names are added.
void addName(Covered& c, const needs::Name& n) {
    if (!n.ranges.empty()) c.patterns.insert(n.pattern);
    std::vector<std::string> expanded;
    std::string error;
    if (needs::expand(n, expanded, error)) c.names.insert(expanded.begin(), expanded.end());
}

// A pattern is compared as text: a format "prop%d" in the code needs an entry with that very
// pattern, and listing prop1 and prop2 alone does not cover it.
bool covers(const Covered& c, const std::string& literal) {
    return needs::placeholders(literal) > 0 ? c.patterns.count(literal) > 0 : c.names.count(literal) > 0;
}

Covered listedResources() {
    Covered c;
    for (const needs::Need& n : needs::resources()) addName(c, n.name);
    // The scene files are looked up by name as well, so they count as resources without being
    // listed twice.
    for (const needs::SceneNeeds& s : needs::scenes()) addName(c, {s.file, {}});
    return c;
}

// Puts the nodes of all scenes together, since a lookup in the code does not tell which scene it
// searches.
Covered listedNodes() {
    Covered c;
    for (const needs::SceneNeeds& s : needs::scenes())
        for (const needs::Name& n : s.nodes) addName(c, n);
    return c;
}

// Fills names only, so an animation name built with a printf pattern is not covered.
Covered listedAnimations() {
    Covered c;
    for (const needs::SceneNeeds& s : needs::scenes())
        for (const std::string& a : s.animations) c.names.insert(a);
    return c;
}

// An unset or empty variable means the current folder.
std::string sourceDir() {
    const char* dir = std::getenv("QUILL_SOURCE_DIR");
    return dir && *dir ? dir : ".";
}

std::map<std::string, std::string> classesSources() {
    std::map<std::string, std::string> sources;
    const fs::path root = fs::path(sourceDir()) / "Classes";
    // Iterating over a missing folder would throw. The empty result is caught by the test that
    // counts the scanned files.
    if (!fs::is_directory(root)) return sources;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        // The relative path is the key, so a failure message can show it as the place to look.
        sources[fs::relative(entry.path(), sourceDir()).string()] = ss.str();
    }
    return sources;
}

// The tree is read and scanned on the first call and kept, so the tests below share one result.
const std::map<std::string, FileScan>& classesScan() {
    static const std::map<std::string, FileScan> scan = scanSources(classesSources());
    return scan;
}

// ---- the scanner on small sources ----

FileScan scanOne(const std::string& text) { return scanSources({{"a.cpp", text}})["a.cpp"]; }

std::vector<std::string> namesOf(const std::vector<Found>& found) {
    std::vector<std::string> out;
    for (const Found& f : found) out.push_back(f.name);
    return out;
}

TEST(NeedsScanner, FindsResourceLiteralsOutsideComments) {
    const FileScan s = scanOne(
        "#include \"engine/Sprite.h\"\n"
        "// Sprite::create(\"commented.png\")\n"
        "/* \"block.mp3\" */ void f() {\n"
        "  Sprite::createWithSpriteFrameName(\"blue_0.png\");\n"
        "  char c = '\"'; play(\"swap_\" \"ok.mp3\");\n"
        "  load(R\"(raw.csb)\"); log(\"blue_0.png is missing\");\n"
        "  snprintf(b, sizeof b, \"level%d.tmx\", n);\n"
        "}\n");
    EXPECT_EQ(namesOf(s.resources), (std::vector<std::string>{"blue_0.png", "swap_ok.mp3", "raw.csb", "level%d.tmx"}));
    ASSERT_EQ(s.resources.size(), 4u);
    EXPECT_EQ(s.resources[0].line, 4);
    EXPECT_EQ(s.resources[3].line, 7);
}

TEST(NeedsScanner, FollowsTheNamesThatReachANodeLookup) {
    struct Case {
        const char* what;
        const char* source;
        std::vector<std::string> nodes;
    };
    const Case cases[] = {
        {"a literal argument", "void f() { Utils::seekNodeByName(root, \"lab_moves\"); }", {"lab_moves"}},
        {"nested lookups",
         "void f() { seekNodeByName(seekNodeByName(root, \"prop1\"), \"icon\"); }",
         {"prop1", "icon"}},
        {"a named wrapper",
         "Node* find(Node* root, const char* name) { return Utils::seekNodeByName(root, name); }\n"
         "void g() { find(root, \"txt_gold\"); }",
         {"txt_gold"}},
        {"a template wrapper",
         "template <typename T> T* findWidget(Node* root, const char* name) {\n"
         "  return dynamic_cast<T*>(Utils::seekNodeByName(root, name)); }\n"
         "void g() { findWidget<ui::LoadingBar>(root, \"pet_target_bar\"); }",
         {"pet_target_bar"}},
        {"a wrapper of a wrapper",
         "void show(const std::string& name, bool on) { hide(on, name.c_str()); }\n"
         "void hide(bool on, const char* which) { seekNodeByName(root, which); }\n"
         "void g() { show(\"target_star_1\", true); }",
         {"target_star_1"}},
        {"a lambda wrapper and a loop over literals",
         "void f() { auto tint = [&](Node* root, const char* name) { seekNodeByName(root, name); };\n"
         "  for (const char* name : {\"top_group\", \"kuang_3\"}) tint(rootNode, name); }",
         {"top_group", "kuang_3"}},
        {"a loop body in braces",
         "void f() { for (const char* n : {\"target_frame\"}) { Node* x = seekNodeByName(r, n); x->f(); } }",
         {"target_frame"}},
        {"a formatted name, the latest before the call",
         "void f() { char name[32];\n"
         "  snprintf(name, sizeof name, \"prop%d\", i); seekNodeByName(r, name);\n"
         "  std::snprintf(name, sizeof name, \"box%d\", i); seekNodeByName(r, name); }",
         {"prop%d", "box%d"}},
        {"an assigned name", "void f() { const char* n; n = \"bt_playon\"; seekNodeByName(r, n); }", {"bt_playon"}},
        {"declarations only",
         "Node* seekNodeByName(Node* root, const std::string& name);\n"
         "Node* seekNodeByName(Node*, const std::string&);",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FileScan s = scanOne(c.source);
        // The order in which names are found is not part of what is checked, so both sides are
        // sorted.
        std::vector<std::string> got = namesOf(s.nodes);
        std::sort(got.begin(), got.end());
        std::vector<std::string> want = c.nodes;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want);
        // front() is safe to call here because the message is built only when the check fails, and
        // then dynamic has an entry.
        EXPECT_TRUE(s.dynamic.empty()) << s.dynamic.front().what;
    }
}

TEST(NeedsScanner, KeepsFileLocalHelpersToTheirFile) {
    auto scan = scanSources({
        {"a.cpp",
         "namespace { Node* find(Node* r, const char* name) { return seekNodeByName(r, name); } }\n"
         "static Node* pick(const char* name) { return seekNodeByName(root, name); }\n"
         "Node* Screen::widget(const char* name) { return seekNodeByName(m_root, name); }\n"
         "void a() { find(root, \"lab_moves\"); pick(\"lab_score\"); }"},
        {"b.cpp",
         "int find(Node* r, const char* key) { return lookup(key); }\n"
         "void b() { find(nullptr, \"SD_KEY\"); pick(\"other\"); screen->widget(\"lab_level\"); }"},
    });
    // find and pick belong to a.cpp, so "SD_KEY" and "other" in b.cpp are no node names.
    // Screen::widget is a member and is followed across files, which gives lab_level.
    EXPECT_EQ(namesOf(scan["a.cpp"].nodes), (std::vector<std::string>{"lab_moves", "lab_score"}));
    EXPECT_EQ(namesOf(scan["b.cpp"].nodes), (std::vector<std::string>{"lab_level"}));
    EXPECT_TRUE(scan["a.cpp"].dynamic.empty());
    EXPECT_TRUE(scan["b.cpp"].dynamic.empty());
}

TEST(NeedsScanner, ReportsLookupsWhoseNameItCannotTell) {
    const FileScan s = scanOne(
        "void f(int i) {\n"
        "  seekNodeByName(root, names[i]);\n"
        "  auto g = [](const char* n) {};\n"
        "  seekNodeByName(root, std::string(\"prop\") + std::to_string(i));\n"
        "}\n");
    // An array element and a joined string cannot be traced to a name. The unused lambda between
    // them holds no lookup and adds nothing.
    ASSERT_EQ(s.dynamic.size(), 2u);
    EXPECT_EQ(s.dynamic[0].line, 2);
    EXPECT_EQ(s.dynamic[0].what, "names[i]");
    EXPECT_EQ(s.dynamic[1].line, 4);
}

TEST(NeedsScanner, FindsTimelineAnimations) {
    const FileScan s = scanOne(
        "void f() { timeline->play(\"explode_frame\", false); tl->gotoFrameAndPlay(0, 70, true);\n"
        "  auto run = [&](const char* name) { tl->play(name, true); }; run(\"girl_cry\"); }");
    // run is learnt as a helper from the play inside it, and gotoFrameAndPlay is a different name
    // and is left out.
    EXPECT_EQ(namesOf(s.animations), (std::vector<std::string>{"explode_frame", "girl_cry"}));
    EXPECT_TRUE(s.nodes.empty());
}

// ---- the game's code ----

TEST(NeedsCode, TheScanReadsTheGamesSources) {
    const auto& scan = classesScan();
    // Guards the tests below: with no sources their loops would have nothing to check and would
    // pass.
    ASSERT_GT(scan.size(), 20u) << "no sources under " << sourceDir() << "/Classes";
    size_t resources = 0, nodes = 0;
    for (const auto& [file, s] : scan) {
        resources += s.resources.size();
        nodes += s.nodes.size();
    }
    // the board's pieces and the heads-up display alone name this many
    EXPECT_GT(resources, 50u);
    EXPECT_GT(nodes, 20u);
}

// A name or printf pattern that the game's animation table plays (MyAnimation::frameNames); the table
// itself is the list of those frames.
bool inAnimationTable(const std::string& literal) {
    static const std::vector<std::string> frames = MyAnimation::frameNames();
    // A literal without placeholders has to be one of the frames, letter for letter.
    if (needs::placeholders(literal) <= 0) return std::find(frames.begin(), frames.end(), literal) != frames.end();
    // Rewrites the printf pattern as a regular expression: a%02d.png becomes a[0-9]+\.png, which
    // fits a07.png.
    std::string re;
    for (size_t i = 0; i < literal.size(); ++i) {
        if (literal[i] == '%') {
            // Skips the width digits between % and d. Any other conversion is not translated and
            // stays as plain text.
            size_t j = i + 1;
            while (j < literal.size() && (std::isdigit(static_cast<unsigned char>(literal[j])) || literal[j] == '.'))
                ++j;
            if (j < literal.size() && literal[j] == 'd') {
                re += "[0-9]+";
                // Leaves i on the d, and the loop's own step moves past it.
                i = j;
                continue;
            }
        }
        // Escapes characters with a meaning in a regular expression, so that the dot in ".png"
        // fits only a dot.
        if (std::strchr(".^$|()[]{}*+?\\", literal[i])) re += '\\';
        re += literal[i];
    }
    const std::regex pattern(re);
    for (const std::string& frame : frames)
        if (std::regex_match(frame, pattern)) return true;
    return false;
}

TEST(NeedsCode, EveryResourceLiteralIsListed) {
    const Covered listed = listedResources();
    for (const auto& [file, s] : classesScan())
        for (const Found& f : s.resources) {
            // These names are looked up elsewhere than in the resource folders, so the list need
            // not have them.
            if (kNotResources.count(f.name)) continue;
            EXPECT_TRUE(covers(listed, f.name) || inAnimationTable(f.name))
                << file << ":" << f.line << ": \"" << f.name << "\" is not in tests/content/needs_list.cpp"
                << (needs::placeholders(f.name) > 0 ? " (as this pattern, with its ranges)" : "");
        }
}

TEST(NeedsCode, EveryNodeLookupIsListedForASceneFile) {
    const Covered listed = listedNodes();
    for (const auto& [file, s] : classesScan()) {
        for (const Found& f : s.nodes)
            EXPECT_TRUE(covers(listed, f.name))
                << file << ":" << f.line << ": node \"" << f.name << "\" is not listed for any scene file in "
                << "tests/content/needs_list.cpp";
        // An untraceable name counts as a failure, since it could hide a node missing from the
        // list. Animation calls that cannot be traced are reported here too, as they share
        // dynamic.
        for (const Unresolved& u : s.dynamic)
            ADD_FAILURE() << file << ":" << u.line << ": cannot tell which name \"" << u.what
                          << "\" looks up; name it with a literal, a loop over literals or a snprintf pattern";
    }
}

TEST(NeedsCode, EveryTimelineAnimationIsListed) {
    // Untraceable animation names are not checked again here; the node test has already reported
    // them.
    const Covered listed = listedAnimations();
    for (const auto& [file, s] : classesScan())
        for (const Found& f : s.animations)
            EXPECT_TRUE(covers(listed, f.name))
                << file << ":" << f.line << ": animation \"" << f.name
                << "\" is not listed for any scene file in tests/content/needs_list.cpp";
}

}  // namespace
