#pragma once
// VQClassFileLines: an ActionScript class file as a list of lines, for the class files
// the plug-in writes for actors and extends between pairs of marker comments
// ("// VQC_VARIABLES" and the like: the first line holding a marker opens the block,
// the second closes it).
//
// Files are read as UTF-8, UTF-8 with a byte-order mark or UTF-16LE (FF FE), and
// written as UTF-8 without a mark with CR LF breaks. Every line break of the author's
// file is kept: LF, CR LF and a lone CR each end one line, so blank lines survive.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/text/VQString.h"

class VQClassFileLines {
public:
    static constexpr size_t kNone = size_t(-1);
    // Class files are small; anything larger is not one.
    static constexpr uint64_t kMaxFileBytes = 16u << 20;

    // False when the file cannot be read or is empty; the list is then unchanged.
    bool LoadFromFile(const std::string& path);
    // Writes a new file beside path and renames it over path; false on failure.
    bool SaveToFile(const std::string& path) const;
    // Bytes in any of the three encodings (see above).
    void ParseText(const uint8_t* bytes, size_t size);
    void ParseUtf16Text(std::u16string_view text);

    // Replacements made in all lines.
    int ReplaceAll(std::u16string_view find, const VQString& replace);
    // The closing marker line's position, or the position of the first line after the
    // opening marker that contains text (found set); kNone without a closing marker.
    size_t FindMarker(std::u16string_view marker, const VQString* text, bool& found) const;
    size_t FindMarkerEnd(std::u16string_view marker) const;
    // Inserts a line before the closing marker; false when there is none, or when the
    // block already holds the line and duplicates are not allowed.
    bool InsertAfterMarker(std::u16string_view marker, const VQString& line, bool allowDuplicate);
    // Inserts the lines of text before the closing marker; with the duplicate test
    // false when the block already holds the text's first line.
    bool InsertBlock(std::u16string_view marker, const VQString& text, bool testDuplicate);

    const std::vector<VQString>& GetLines() const { return m_lines; }

private:
    static std::vector<VQString> Split(std::u16string_view text);

    std::vector<VQString> m_lines;
};
