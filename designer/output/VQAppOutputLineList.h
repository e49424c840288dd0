#pragma once
// The output history of one level of a theme design: the lines the output pane's tab
// shows ("Movie Trace" for level 0, "Errors and Warnings" for level 2). Each line is a
// fixed-size record (colour and at most 511 UTF-16 units), allocated once and never
// moved, so a long trace costs one append per report. The window keeps its measuring
// and scroll state here, so switching between designs shows each one where it was left.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/text/VQString.h"

struct VQAppOutputLine {
    static constexpr int kTextUnits = 512;
    uint32_t colour = 0;  // 0x00BBGGRR
    int32_t length = 0;   // units before the terminator
    char16_t text[kTextUnits]{};
};

class VQAppOutputLineList {
public:
    // A line holds this many units of a report; the rest of a longer one is " ...".
    static constexpr int kLineCap = 507;
    static constexpr const char16_t* kCutMark = u" ...";

    // Appends a report: split at its line feeds, each part continuing the current (last)
    // line, which takes the report's colour; a line feed starts a new empty line.
    void Append(const char16_t* text, uint32_t colour);
    // Frees every line and forgets the measuring (a cleared tab).
    void Clear();

    int GetCount() const { return int(m_lines.size()); }
    const VQAppOutputLine& GetLine(int index) const { return *m_lines[size_t(index)]; }
    VQString GetText(int index) const;

    // Writes every line, each followed by a line feed, as UTF-8 to the file named by
    // path (the name as given, UTF-8). False with error set when the file cannot be
    // opened or written.
    bool SaveToFile(const std::string& path, std::string& error) const;

    // The window's state: scroll position, top line, extents, the widest line and the
    // measuring pass's progress (-1: nothing measured).
    int32_t scrollX = 0;
    int32_t topLine = 0;
    int32_t extentX = 0;
    int32_t extentY = 0;
    int32_t widestLine = 0;
    int32_t measuredCount = 0;
    int32_t lastMeasured = -1;

private:
    void AppendToCurrent(std::u16string_view part, uint32_t colour);

    std::vector<std::unique_ptr<VQAppOutputLine>> m_lines;
};
