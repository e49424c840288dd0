#pragma once
// VQMovieDescription: the text form swfbuild reads. One statement a line: a keyword,
// then words and name=value settings; "quoted text" (with \" \\ \n escapes) holds spaces.
// A line indented deeper than the statement above belongs to it. A '#' first on a line,
// or standing alone outside quotes, starts a comment. For example:
//
//   movie size=200x100 rate=24 background=#FFFFFF version=8
//   shape box
//       fill solid #FF0000
//       line 2 #000000
//       path fill=1 line=1 "M0 0 H80 V40 H0 Z"
//   frame 1
//       place box depth=1 x=10 y=10
//       script file=main.as

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

struct VQMovieLine {
    std::string keyword;
    std::vector<std::string> words;              // the plain words after the keyword, in order
    std::map<std::string, std::string> settings;  // name=value
    std::vector<std::unique_ptr<VQMovieLine>> children;
    int line = 0;

    bool Has(const std::string& name) const { return settings.count(name) != 0; }
    // The setting's value, or the fallback.
    std::string Get(const std::string& name, const std::string& fallback = std::string()) const;
    // A flag is a bare word among the words (border, multiline ...).
    bool Flag(const std::string& word) const;
};

// A fault of a description: its line and what is wrong.
class VQMovieError : public std::runtime_error {
public:
    VQMovieError(int line, const std::string& message) : std::runtime_error(message), m_line(line) {}
    int Line() const { return m_line; }

private:
    int m_line;
};

// Reads the statements of a description (top level, each with its children).
std::vector<std::unique_ptr<VQMovieLine>> VQParseMovieDescription(const std::string& text);
