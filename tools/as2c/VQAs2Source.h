#pragma once
// Source files of one compilation and the places and errors that refer to them.
// Every file read is kept in one table, so a location is a file number, a line and a
// column (both from 1), and an error prints as "file:line:column: message".

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

struct VQAs2Location {
    int file = -1;
    int line = 0;
    int column = 0;
};

// A compile error: where and what. Thrown by every stage; the compiler stops at the first.
class VQAs2Error : public std::runtime_error {
public:
    VQAs2Error(const VQAs2Location& where, const std::string& message)
        : std::runtime_error(message), m_where(where) {}
    const VQAs2Location& Where() const { return m_where; }

private:
    VQAs2Location m_where;
};

struct VQAs2SourceFile {
    std::string path;  // as given or found
    std::string text;  // UTF-8
};

class VQAs2SourceTable {
public:
    // Reads a file (UTF-8 with or without a byte-order mark; anything that is not valid
    // UTF-8 is read as Windows-1252); -1 when it cannot be read.
    int Load(const std::string& path);
    // Adds a text that comes from no file (tests, generated sources), decoded as a file is.
    int Add(const std::string& path, const std::string& text);
    const VQAs2SourceFile& File(int index) const { return *m_files[size_t(index)]; }
    int Count() const { return int(m_files.size()); }
    // "file:line:column: message", or the message alone without a place.
    std::string Describe(const VQAs2Error& error) const;

    // Text bytes to UTF-8: a leading byte-order mark dropped, invalid UTF-8 as Windows-1252.
    static std::string DecodeText(const std::string& bytes);

private:
    std::vector<std::unique_ptr<VQAs2SourceFile>> m_files;
};
