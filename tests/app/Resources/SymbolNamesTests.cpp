/*
 * Reads the C++ sources under app/ and fails for each string literal that stands where a symbol is
 * named but has no entry in the symbol map. tokenize cuts a file into tokens, literalsBySlot walks
 * them with a stack of open brackets and files each literal under a text key, and
 * unresolvedSymbolNames then judges the literals of one key together. Tokens are views into the
 * source text, which has to outlive the walk, while the uses handed on own their strings. One test
 * scans the real sources, the other small snippets with known answers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ui/images/SymbolImage.h"
#include "support/SampleBackend.h"

// A symbol name missing from the bundle's symbol map draws nothing at all, so every name the
// program's sources give a symbol has to be in the map. The names stand in many places: straight in
// `ui::Image::systemName("...")`, in tables whose rows pair a title with a symbol, as the argument of
// a screen's own button helper, as what a switch returns. The scan below reads the sources the way
// those places are written: every string literal gets a slot (the argument of a call by the call's
// name and position, the column of a table, the returns of one block), and a slot holds symbols
// when a literal in it is given to systemName, is a dotted symbol name ("heart.fill"), or when it
// holds nothing but symbol names. Every literal of such a slot must be in the map.
namespace {

struct Token {
    std::string_view text;
    int line = 0;
    bool literal = false;
};

// The cast keeps bytes above 127, negative where char is signed, within the range std::isalpha
// accepts.
bool identifierStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool identifierPart(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool isIdentifier(std::string_view token) { return !token.empty() && identifierStart(token.front()); }
bool is(std::string_view token, char punctuation) { return token.size() == 1 && token.front() == punctuation; }

// C++ source as tokens, comments dropped; a string literal keeps its text without the quotes.
std::vector<Token> tokenize(std::string_view source) {
    std::vector<Token> tokens;
    int line = 1;
    std::size_t i = 0;
    // Moving i only through here keeps line right, since each newline passed is counted. The bound
    // on the source's size also lets a failed find (npos) mean "to the end of the file".
    const auto advance = [&](std::size_t to) {
        for (; i < to && i < source.size(); ++i)
            if (source[i] == '\n') ++line;
    };
    while (i < source.size()) {
        const char c = source[i];
        const char next = i + 1 < source.size() ? source[i + 1] : '\0';
        if (c == '/' && next == '/') {
            advance(source.find('\n', i));
        } else if (c == '/' && next == '*') {
            const std::size_t end = source.find("*/", i + 2);
            advance(end == std::string_view::npos ? source.size() : end + 2);
        } else if (c == 'R' && next == '"') {
            // This branch has to stand before the identifier one, which would take the R as a
            // name. The delimiter lies between the quote and the parenthesis: for R"x(a)x" the
            // closing text is )x".
            const std::size_t open = source.find('(', i);
            const std::string close = ")" + std::string(source.substr(i + 2, open - i - 2)) + "\"";
            const std::size_t end = source.find(close, open);
            // Taken before advancing, because a raw string may span lines and is reported where it
            // starts.
            const int at = line;
            advance(end == std::string_view::npos ? source.size() : end + close.size());
            // Only an empty literal takes the raw string's place, so brackets and commas in its
            // content never reach the bracket stack.
            tokens.push_back({"", at, true});
        } else if (c == '"' || c == '\'') {
            // A backslash skips the character after it too, so an escaped quote does not end the
            // literal; the escape stays in the text undecoded.
            std::size_t end = i + 1;
            while (end < source.size() && source[end] != c) end += source[end] == '\\' ? 2 : 1;
            // A character literal becomes a lone quote token, so '{' or ',' in quotes does not
            // open a bracket or count as a comma.
            if (c == '"') tokens.push_back({source.substr(i + 1, end - i - 1), line, true});
            else tokens.push_back({"'", line, false});
            advance(end + 1);
        } else if (identifierPart(c)) {
            // Numbers come through here as well; isIdentifier later turns them down by their first
            // character.
            std::size_t end = i;
            while (end < source.size() && identifierPart(source[end])) ++end;
            tokens.push_back({source.substr(i, end - i), line, false});
            advance(end);
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            advance(i + 1);
        } else {
            // Both pairs are kept whole because literalsBySlot compares against them, and because
            // the > of an arrow would otherwise pass for the > that may precede a list.
            const std::size_t length = (c == ':' && next == ':') || (c == '-' && next == '>') ? 2 : 1;
            tokens.push_back({source.substr(i, length), line, false});
            advance(i + length);
        }
    }
    return tokens;
}

struct Use {
    std::string name;
    std::string where; // file:line
};

// Every string literal of the sources, by the slot it stands in.
std::map<std::string, std::vector<Use>> literalsBySlot(const std::vector<std::pair<std::string, std::string>>& files) {
    static const std::set<std::string_view> blockOpeners{"else",     "do",       "try",     "const",
                                                         "override", "noexcept", "mutable", "final",
                                                         "struct",   "class",    "enum",    "namespace"};
    // Tokens after which a brace opens a list. A closing parenthesis is not among them, so a
    // function's body counts as a block.
    static const std::set<std::string_view> listOpeners{"=", ",", "{", "(", "return", ">"};
    static const std::set<std::string_view> declarations{"struct", "class", "enum", "namespace", "union"};
    std::map<std::string, std::vector<Use>> slots;
    for (const auto& [file, source] : files) {
        const std::vector<Token> tokens = tokenize(source);
        struct Open {
            char kind; // '(' a call, '{' a list, 'B' a block of statements
            std::string key;
            // Commas met so far directly inside this bracket, which is the argument's or column's
            // number.
            int index = 0;
        };
        std::vector<Open> open;
        bool declaring = false; // a struct, class, enum or namespace is being named
        const auto at = [&](std::size_t i, std::size_t back) {
            return i >= back ? tokens[i - back].text : std::string_view();
        };
        // The token's index makes the key differ from those of other places in the same file.
        const auto unique = [&](std::string_view what, std::size_t i) {
            return std::string(what) + " " + file + ":" + std::to_string(i);
        };
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            const Token& token = tokens[i];
            const std::string_view t = token.text, prev = at(i, 1), prev2 = at(i, 2);
            if (token.literal) {
                // Inside a call or list the key is the bracket's plus its comma count. Both sides
                // of on ? "heart.fill" : "nosuch" share one slot, as no comma parts them. Returns
                // take the key of the innermost block, so the cases of one switch are judged
                // together.
                std::string key;
                if (!open.empty() && open.back().kind != 'B')
                    key = open.back().key + "#" + std::to_string(open.back().index);
                else if (is(prev, '=')) key = "variable " + file + ":" + std::string(prev2);
                else if (prev == "return") key = "returns of " + (open.empty() ? file : open.back().key);
                else key = unique("statement", i);
                slots[key].push_back({std::string(t), file + ":" + std::to_string(token.line)});
            } else if (is(t, '(')) {
                std::string key = unique("group", i);
                if (isIdentifier(prev)) {
                    // For ui::Image::systemName( the key is "call Image::systemName", the one
                    // unresolvedSymbolNames looks for. Qualified and member calls share a slot
                    // across files; a plain call's key carries its file, so helpers of the same
                    // name in two files stay apart.
                    if (prev2 == "::") key = "call " + std::string(at(i, 3)) + "::" + std::string(prev);
                    else if (is(prev2, '.') || prev2 == "->") key = "member " + std::string(prev);
                    else key = "call " + file + ":" + std::string(prev);
                }
                open.push_back({'(', std::move(key)});
            } else if (is(t, '{')) {
                // An identifier before the brace means a list, as in Type{...}, unless it is a
                // word that opens a block, a name being declared, or a return type after an arrow.
                const bool list = !declaring && (listOpeners.contains(prev) ||
                                                 (isIdentifier(prev) && !blockOpeners.contains(prev) && prev2 != "->"));
                // A row's key leaves out its position, so all rows of a table share their columns:
                // in {{"a", "heart.fill"}, {"b", "nosuch"}} the second column holds "heart.fill"
                // and "nosuch".
                if (!list) open.push_back({'B', unique("block", i)});
                else if (!open.empty() && open.back().kind == '{') open.push_back({'{', "row of " + open.back().key});
                else if (!open.empty() && open.back().kind == '(')
                    open.push_back({'{', open.back().key + "#" + std::to_string(open.back().index) + " list"});
                else open.push_back({'{', unique("list", i)});
                declaring = false;
            } else if (is(t, ')') || is(t, '}')) {
                if (!open.empty()) open.pop_back();
            } else if (is(t, ',')) {
                if (!open.empty()) ++open.back().index;
            } else if (is(t, ';')) {
                // Ends a forward declaration, which has no brace to clear the flag.
                declaring = false;
            } else if (declarations.contains(t)) {
                declaring = true;
            }
        }
    }
    return slots;
}

// "file:line: name" for every literal in a symbol's slot that names no symbol of the map.
std::vector<std::string> unresolvedSymbolNames(const std::map<std::string, std::vector<Use>>& slots,
                                               const std::function<bool(const std::string&)>& resolves) {
    std::vector<std::string> unresolved;
    for (const auto& [slot, uses] : slots) {
        std::set<std::string> names;
        bool symbols = slot == "call Image::systemName#0";
        for (const Use& use : uses) {
            // A set, so that one name used many times counts once below.
            names.insert(use.name);
            // A dot alone is not enough: a dotted text outside the map, such as a file name, does
            // not make its slot a symbol's.
            if (use.name.find('.') != std::string::npos && resolves(use.name)) symbols = true;
        }
        // A single plain word may match a symbol by chance, as the key "message" could, so at
        // least two different names are asked for.
        if (!symbols && names.size() >= 2)
            symbols = std::all_of(names.begin(), names.end(), [&](const std::string& name) { return resolves(name); });
        if (!symbols) continue;
        // Each use is reported, so a name missing in two places gives two lines.
        for (const Use& use : uses)
            if (!resolves(use.name)) unresolved.push_back(use.where + ": \"" + use.name + "\"");
    }
    return unresolved;
}

bool inSymbolMap(const std::string& name) { return ui::SymbolImage::codepoint(name).has_value(); }

// A file that cannot be opened reads as empty text and so adds no tokens.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

TEST(SymbolNamesTest, EveryNameTheSourcesGiveASymbolIsInTheMap) {
    const std::filesystem::path root = testsupport::SampleBackend::sourceDir();
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / "app")) {
        const std::string extension = entry.path().extension().string();
        if (entry.is_regular_file() && (extension == ".cpp" || extension == ".h"))
            files.emplace_back(std::filesystem::relative(entry.path(), root).string(), readFile(entry.path()));
    }
    // With no files found, nothing would be unresolved and the test would pass without checking
    // anything.
    ASSERT_GT(files.size(), 500u) << "the sources are read from " << root;

    const auto slots = literalsBySlot(files);
    std::size_t symbolUses = 0;
    for (const auto& [slot, uses] : slots)
        for (const Use& use : uses) symbolUses += use.name.find('.') != std::string::npos && inSymbolMap(use.name);
    // Guards the tokenizer and the slots in the same way: a scan that lost the literals would also
    // report nothing.
    EXPECT_GT(symbolUses, 200u) << "the scan finds the sources' symbol names";

    const std::vector<std::string> unresolved = unresolvedSymbolNames(slots, inSymbolMap);
    EXPECT_TRUE(unresolved.empty()) << "symbol names that draw nothing:\n" << joined(unresolved);
}

TEST(SymbolNamesTest, TheScanFindsANameWhereverItStands) {
    struct Case {
        const char* where;
        const char* source;
        // The names expected, in the order they are reported; empty where no literal may be taken
        // for a symbol.
        std::vector<std::string> unresolved;
    } cases[] = {
        {"straight in systemName",
         R"(icon->setImage(ui::Image::systemName("no.such.symbol", 20));)",
         {"no.such.symbol"}},
        {"either side of a choice", R"(b->setImage(ui::Image::systemName(on ? "heart.fill" : "nosuch"));)", {"nosuch"}},
        {"a table's column",
         R"(const Gift gifts[] = {{"小心心", "heart.fill", 1}, {"玫瑰花", "nosuch", 52}, {"火箭", "rocket.fill", 5}};)",
         {"nosuch"}},
        {"a helper's argument",
         R"(Row::Row() : a(makeButton("heart.fill", 1)), b(makeButton("nosuch", 2)) {})",
         {"nosuch"}},
        {"a member call's argument",
         R"(void f() { p.install(root, *t, "trophy.fill", "暂无"); q.install(root, *t, "nosuch", "暂无"); })",
         {"nosuch"}},
        {"what a switch returns",
         R"(const char* icon(Kind k) { switch (k) { case Kind::a: return "clock.fill"; case Kind::b: return "nosuch"; } })",
         {"nosuch"}},
        {"keys, identifiers and texts",
         R"(void read(R& r) { r.optional("message", m); r.optional("nosuch", n); }
            void look() { v->setAccessibilityIdentifier("home.search"); core::log("[x] y"); })",
         {}},
    };
    for (const Case& c : cases) {
        // Cuts the name out from between the first and last quote of a line: case.cpp:1: "nosuch"
        // has them at 12 and 19, which leaves the 6 characters from 13.
        std::vector<std::string> names;
        for (const std::string& line : unresolvedSymbolNames(literalsBySlot({{"case.cpp", c.source}}), inSymbolMap))
            names.push_back(line.substr(line.find('"') + 1, line.rfind('"') - line.find('"') - 1));
        // Whole lists are compared, so a name reported beyond the expected ones fails the case
        // too.
        EXPECT_EQ(names, c.unresolved) << c.where;
    }
}

} // namespace
