/*
 * Splits reports into fixed-size line records and writes them out as UTF-8. Append cuts a report
 * at its line feeds and hands each part to AppendToCurrent, which writes only to the last line, so
 * earlier lines keep their text and width. Clear also resets the measuring state kept in the
 * public fields, with lastMeasured at -1 to mark that nothing is measured.
 */
#include "designer/output/VQAppOutputLineList.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

// The reports "ab\ncd" and then "ef\n" give the lines "ab", "cdef" and an empty one, which the
// next report fills. Null text adds nothing.
void VQAppOutputLineList::Append(const char16_t* text, uint32_t colour) {
    if (!text) return;
    std::u16string_view rest(text);
    while (!rest.empty()) {
        const size_t feed = rest.find(u'\n');
        if (feed == std::u16string_view::npos) {
            AppendToCurrent(rest, colour);
            return;
        }
        AppendToCurrent(rest.substr(0, feed), colour);
        auto line = std::make_unique<VQAppOutputLine>();
        line->colour = colour;
        m_lines.push_back(std::move(line));
        rest.remove_prefix(feed + 1);
    }
}

void VQAppOutputLineList::AppendToCurrent(std::u16string_view part, uint32_t colour) {
    if (m_lines.empty()) {
        auto line = std::make_unique<VQAppOutputLine>();
        m_lines.push_back(std::move(line));
    }
    VQAppOutputLine& line = *m_lines.back();
    line.colour = colour;
    const size_t length = size_t(line.length);
    // A cut line ends with at least 510 units, which is above the cap, so later parts change only
    // its colour.
    if (length + part.size() < size_t(kLineCap)) {
        std::memcpy(line.text + length, part.data(), part.size() * sizeof(char16_t));
        line.length = int32_t(length + part.size());
    } else if (length < size_t(kLineCap)) {
        // With 500 units present, room is 7: seven more units and the four of the mark make 511,
        // which leaves the last of the 512 places for the terminator.
        size_t room = size_t(kLineCap) - length;
        // The cut never keeps half of a surrogate pair.
        if (part[room - 1] >= 0xD800 && part[room - 1] <= 0xDBFF) --room;
        std::memcpy(line.text + length, part.data(), room * sizeof(char16_t));
        const std::u16string_view mark(kCutMark);
        std::memcpy(line.text + length + room, mark.data(), mark.size() * sizeof(char16_t));
        line.length = int32_t(length + room + mark.size());
    }
    line.text[line.length] = 0;
}

void VQAppOutputLineList::Clear() {
    m_lines.clear();
    scrollX = topLine = extentX = extentY = widestLine = measuredCount = 0;
    lastMeasured = -1;
}

VQString VQAppOutputLineList::GetText(int index) const {
    const VQAppOutputLine& line = GetLine(index);
    return VQString(std::u16string_view(line.text, size_t(line.length)));
}

bool VQAppOutputLineList::SaveToFile(const std::string& path, std::string& error) const {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    bool ok = true;
    for (int i = 0; i < GetCount() && ok; ++i) {
        const std::string text = GetText(i).ToUtf8() + "\n";
        ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    }
    if (std::fclose(file) != 0) ok = false;
    if (!ok) error = path + ": " + std::strerror(errno);
    return ok;
}
