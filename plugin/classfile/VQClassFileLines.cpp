/*
 * Holds a class file as lines without their breaks, so edits work on whole lines and saving gives
 * them uniform CR LF ends. Loading detects the encoding, converts to UTF-16 and splits. The insert
 * functions share FindMarker, which finds the closing marker and, on request, an existing copy of
 * the text on the way there. Edits change the list in memory, and the file changes when SaveToFile
 * is called.
 */
#include "plugin/classfile/VQClassFileLines.h"

#include "foundation/io/VQFileAccess.h"
#include "foundation/text/VQCodePage.h"
#include "platform/files/VQReplacementFile.h"

bool VQClassFileLines::LoadFromFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!VQReadRegularFile(path, kMaxFileBytes, bytes) || bytes.empty()) return false;
    ParseText(bytes.data(), bytes.size());
    return true;
}

bool VQClassFileLines::SaveToFile(const std::string& path) const {
    std::string text;
    // The last line gets a break too, even if the file that was read ended without one.
    for (const VQString& line : m_lines) {
        text += line.ToUtf8();
        text += "\r\n";
    }
    return VQReplaceFileContents(path, text.data(), text.size());
}

void VQClassFileLines::ParseText(const uint8_t* bytes, size_t size) {
    if (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        // An odd last byte is half a character: it is dropped.
        std::u16string text((size - 2) / 2, u'\0');
        // The low byte comes first: 41 00 becomes the letter A. The offset of 2 skips the mark.
        for (size_t i = 0; i < text.size(); ++i) text[i] = char16_t(bytes[2 + 2 * i] | bytes[3 + 2 * i] << 8);
        ParseUtf16Text(text);
        return;
    }
    if (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        bytes += 3;
        size -= 3;
    }
    ParseUtf16Text(VQUtf8ToUtf16(std::string_view(reinterpret_cast<const char*>(bytes), size)));
}

void VQClassFileLines::ParseUtf16Text(std::u16string_view text) { m_lines = Split(text); }

std::vector<VQString> VQClassFileLines::Split(std::u16string_view text) {
    std::vector<VQString> lines;
    size_t start = 0;
    size_t i = 0;
    while (i < text.size()) {
        const char16_t c = text[i];
        if (c != u'\r' && c != u'\n') {
            ++i;
            continue;
        }
        lines.emplace_back(text.substr(start, i - start));
        // CR LF is one break; a lone CR or LF is one too.
        i += (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ? 2 : 1;
        start = i;
    }
    // Text after the last break is a line of its own, but a break at the very end adds no empty
    // one: "a", CR LF, "b" and "a", CR LF, "b", CR LF both give two lines.
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

int VQClassFileLines::ReplaceAll(std::u16string_view find, const VQString& replace) {
    if (find.empty()) return 0;
    int count = 0;
    for (VQString& line : m_lines) {
        std::u16string text(line.View());
        bool changed = false;
        // The search goes on behind the inserted text, so a replacement that contains the search
        // text does not loop for ever.
        for (size_t at = text.find(find); at != std::u16string::npos; at = text.find(find, at + replace.GetLength())) {
            text.replace(at, find.size(), replace.View());
            ++count;
            changed = true;
        }
        if (changed) line = VQString(std::u16string_view(text));
    }
    return count;
}

size_t VQClassFileLines::FindMarker(std::u16string_view marker, const VQString* text, bool& found) const {
    found = false;
    int count = 0;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const std::u16string_view line = m_lines[i].View();
        if (count >= 1 && text && line.find(text->View()) != std::u16string_view::npos) {
            found = true;
            return i;
        }
        if (line.find(marker) != std::u16string_view::npos && ++count == 2) return i;
    }
    return kNone;
}

size_t VQClassFileLines::FindMarkerEnd(std::u16string_view marker) const {
    bool found = false;
    return FindMarker(marker, nullptr, found);
}

bool VQClassFileLines::InsertAfterMarker(std::u16string_view marker, const VQString& line, bool allowDuplicate) {
    bool found = false;
    size_t at = allowDuplicate ? FindMarkerEnd(marker) : FindMarker(marker, &line, found);
    if (at == kNone || found) return false;
    // Inserting at the closing marker's index pushes the marker down, so successive insertions
    // keep the order of their calls.
    m_lines.insert(m_lines.begin() + long(at), line);
    return true;
}

bool VQClassFileLines::InsertBlock(std::u16string_view marker, const VQString& text, bool testDuplicate) {
    std::vector<VQString> lines = Split(text.View());
    bool found = false;
    // Empty text has no first line to compare, so the duplicate test is skipped for it.
    size_t at = testDuplicate && !lines.empty() ? FindMarker(marker, &lines.front(), found) : FindMarkerEnd(marker);
    if (found) return false;
    if (at == kNone) return false;
    m_lines.insert(m_lines.begin() + long(at), lines.begin(), lines.end());
    return true;
}
