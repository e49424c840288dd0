/*
 * Loads and decodes source text into a table whose indexes serve as file numbers in error
 * locations. Loaded and added text both pass through the same decoding, so later stages see one
 * encoding.
 */
#include "VQAs2Source.h"

#include <fstream>
#include <iterator>

#include "foundation/text/VQCodePage.h"

namespace {
bool IsValidUtf8(const std::string& text) {
    size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte sets how many continuation bytes must follow: 0xE9 >> 4 is 0xE, so two. A
        // stray continuation byte such as 0x80 gives -1.
        int follow = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        if (follow < 0) return false;
        for (int k = 1; k <= follow; ++k) {
            if (i + size_t(k) >= text.size()) return false;
            if ((static_cast<unsigned char>(text[i + size_t(k)]) & 0xC0) != 0x80) return false;
        }
        i += size_t(follow) + 1;
    }
    return true;
}
}  // namespace

std::string VQAs2SourceTable::DecodeText(const std::string& bytes) {
    std::string text = bytes;
    if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF && static_cast<unsigned char>(text[1]) == 0xBB &&
        static_cast<unsigned char>(text[2]) == 0xBF)
        text.erase(0, 3);
    // One bad sequence sends the whole text through the fallback: E9 20 fails because 0x20 is no
    // continuation byte.
    if (IsValidUtf8(text)) return text;
    return VQUtf16ToUtf8(VQAnsiToUtf16(text));
}

int VQAs2SourceTable::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return -1;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The iterators stop alike at end of file and on a read error; only bad() tells them apart.
    if (in.bad()) return -1;
    return Add(path, bytes);
}

int VQAs2SourceTable::Add(const std::string& path, const std::string& text) {
    auto file = std::make_unique<VQAs2SourceFile>();
    file->path = path;
    file->text = DecodeText(text);
    // Entries are only appended, so an index stays valid.
    m_files.push_back(std::move(file));
    return int(m_files.size()) - 1;
}

std::string VQAs2SourceTable::Describe(const VQAs2Error& error) const {
    const VQAs2Location& where = error.Where();
    if (where.file < 0 || where.file >= Count()) return error.what();
    return File(where.file).path + ":" + std::to_string(where.line) + ":" + std::to_string(where.column) + ": " +
           error.what();
}
