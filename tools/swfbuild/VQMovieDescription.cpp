/*
 * Turns the text of a movie description into a tree of statements. Each line is cut into items;
 * the first becomes the keyword, the rest words or settings. A stack of open statements uses the
 * indentation to find the parent, so one pass is enough. Get and Flag then answer lookups on a
 * finished statement. Keywords are not checked here, and a syntax fault ends the parse.
 */
#include "VQMovieDescription.h"

// A setting with nothing after its '=' counts as present and returns an empty text, not the
// fallback.
std::string VQMovieLine::Get(const std::string& name, const std::string& fallback) const {
    auto it = settings.find(name);
    return it == settings.end() ? fallback : it->second;
}

bool VQMovieLine::Flag(const std::string& word) const {
    for (const std::string& w : words)
        if (w == word) return true;
    return false;
}

namespace {
struct Item {
    std::string text;
    bool quotedStart = false;  // "a=b" in quotes is a word, not a setting
};

// Splits a line into items: words, "quoted texts" and name=value (the value may be
// quoted). A '#' outside quotes ends the line.
std::vector<Item> SplitItems(const std::string& text, int lineNumber) {
    std::vector<Item> items;
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        // A comment: '#' first on the line, or '#' standing alone (colours are #RRGGBB).
        bool alone = i + 1 >= text.size() || text[i + 1] == ' ' || text[i + 1] == '\t' || text[i + 1] == '\r';
        // Tested at the start of an item, so color=#FF0000 is kept whole, while a line that opens
        // with #FF0000 is dropped.
        if (c == '#' && (items.empty() || alone)) break;
        std::string item;
        bool quotedStart = text[i] == '"';
        // Quotes may open inside an item: text="a b" yields the single item text=a b.
        while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\r') {
            if (text[i] != '"') {
                item += text[i++];
                continue;
            }
            ++i;
            while (true) {
                if (i >= text.size()) throw VQMovieError(lineNumber, "A quoted text is not closed.");
                char q = text[i++];
                if (q == '"') break;
                if (q == '\\' && i < text.size()) {
                    char e = text[i++];
                    item += e == 'n' ? '\n' : e == 't' ? '\t' : e;
                } else {
                    item += q;
                }
            }
        }
        items.push_back({item, quotedStart});
    }
    return items;
}
}  // namespace

std::vector<std::unique_ptr<VQMovieLine>> VQParseMovieDescription(const std::string& text) {
    std::vector<std::unique_ptr<VQMovieLine>> top;
    // The open statements with their indentation, outermost first.
    std::vector<std::pair<int, VQMovieLine*>> open;
    size_t start = 0;
    int lineNumber = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string raw = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        int indent = 0;
        while (size_t(indent) < raw.size() && (raw[size_t(indent)] == ' ' || raw[size_t(indent)] == '\t')) {
            // Runs before comments are recognised, so a tab indenting a blank or comment line
            // faults too.
            if (raw[size_t(indent)] == '\t') throw VQMovieError(lineNumber, "Indent with spaces, not tabs.");
            ++indent;
        }
        std::vector<Item> items = SplitItems(raw, lineNumber);
        // Blank and comment lines leave the stack alone, so their indentation closes no block.
        if (items.empty()) {
            if (end == text.size()) break;
            continue;
        }
        auto line = std::make_unique<VQMovieLine>();
        line->line = lineNumber;
        line->keyword = items[0].text;
        for (size_t k = 1; k < items.size(); ++k) {
            const std::string& item = items[k].text;
            // The first '=' splits, so a value may hold more of them.
            size_t equals = item.find('=');
            if (items[k].quotedStart || equals == std::string::npos || equals == 0) {
                line->words.push_back(item);
                continue;
            }
            std::string name = item.substr(0, equals);
            if (line->settings.count(name)) throw VQMovieError(lineNumber, "The setting " + name + " is given twice.");
            line->settings[name] = item.substr(equals + 1);
        }
        while (!open.empty() && open.back().first >= indent) open.pop_back();
        // Taken before the move empties line; the heap object keeps its address inside the vector,
        // so the stack's pointer stays valid.
        VQMovieLine* raw_ptr = line.get();
        // Entries at the same depth are already popped: indents 0, 4, 4 give the first line two
        // children.
        if (open.empty()) top.push_back(std::move(line));
        else open.back().second->children.push_back(std::move(line));
        open.push_back({indent, raw_ptr});
        if (end == text.size()) break;
    }
    return top;
}
