/*
 * Turns formatted text, plain text and an actor's states into clipboard bytes and back, keeping
 * nothing between calls. The archive writers fill a growing memory file, close the archive and
 * copy the bytes out. The archive readers work over a private copy of the bytes and turn an
 * exception into a failed read. The order in which WriteLifetime stores its fields is the format
 * itself, so both lifetime readers must follow it.
 */
#include "studio/document/text/VQStageClipboard.h"

#include "foundation/archive/VQArchive.h"
#include "foundation/errors/VQException.h"
#include "foundation/io/VQMemoryFile.h"
#include "player/text/VQRenderActionTextFormatBlockList.h"
#include "presentation/document/VQPresentation.h"
#include "presentation/playback/VQPresentationPlaybackPoint.h"

namespace VQStageClipboard {

namespace {

constexpr uint32_t kGrowStep = 0x10000;

std::vector<uint8_t> BytesOf(VQMemoryFile& file) {
    const uint8_t* data = file.GetData();
    return std::vector<uint8_t>(data, data + file.GetLength());
}

// Runs a reader over the bytes; false when it raised any error of the system.
template <typename Read>
bool ReadBytes(const std::vector<uint8_t>& bytes, Read&& read) {
    // Sizes above 0x7FFFFFFF are turned away here, before the length is narrowed to uint32_t for
    // the memory file.
    if (bytes.empty() || bytes.size() > 0x7FFFFFFF) return false;
    // The archive reads a copy of its own: it never writes, but its file takes a
    // buffer it may own.
    std::vector<uint8_t> copy(bytes);
    VQMemoryFile file(copy.data(), uint32_t(copy.size()), false);
    try {
        VQArchive archive(&file, VQArchive::load, false, 4096);
        read(archive);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

std::vector<uint8_t> WriteTextBlock(VQRenderActionTextFormatBlockList& runs) {
    VQMemoryFile file(kGrowStep);
    {
        VQArchive archive(&file, VQArchive::store, false, 4096);
        runs.Serialize(archive);
        // The archive buffers its output, so it is closed before BytesOf copies the file;
        // otherwise the last bytes could be absent from the copy.
        archive.Close();
    }
    return BytesOf(file);
}

std::unique_ptr<VQRenderActionTextFormatBlockList> ReadTextBlock(const std::vector<uint8_t>& bytes) {
    auto runs = std::make_unique<VQRenderActionTextFormatBlockList>();
    if (!ReadBytes(bytes, [&](VQArchive& archive) { runs->Serialize(archive); })) return nullptr;
    // Runs index the text: one outside it, or backwards, is no text of this system.
    const int32_t length = runs->text.GetLength();
    // With a text of length 5, a run 2 to 5 passes and 3 to 6 fails the whole list. An empty run,
    // where begin equals end, is accepted.
    for (const VQRenderActionTextFormatBlock& block : runs->blocks)
        if (block.begin < 0 || block.end < block.begin || block.end > length) return nullptr;
    return runs;
}

VQString PlainTextToField(const std::vector<uint8_t>& utf8, bool* valid) {
    const std::string_view view(reinterpret_cast<const char*>(utf8.data()), utf8.size());
    const VQString decoded = VQString::FromUtf8(view);
    // A decode that does not give the bytes back was not UTF-8.
    const bool ok = decoded.ToUtf8() == view;
    if (valid) *valid = ok;
    if (!ok) return {};
    std::u16string text;
    text.reserve(size_t(decoded.GetLength()));
    const std::u16string_view chars = decoded.View();
    for (size_t i = 0; i < chars.size(); ++i) {
        // The "\r" of a pair is dropped and the "\n" after it becomes "\r", so "a\r\nb" gives
        // "a\rb" with one break. A "\r" on its own is kept as it is.
        if (chars[i] == u'\r' && i + 1 < chars.size() && chars[i + 1] == u'\n') continue;
        text.push_back(chars[i] == u'\n' ? u'\r' : chars[i]);
    }
    return VQString(text.c_str());
}

std::vector<uint8_t> FieldTextToPlain(const VQString& text) {
    std::u16string chars(text.View());
    for (char16_t& c : chars)
        if (c == u'\r') c = u'\n';
    const std::string utf8 = VQString(chars.c_str()).ToUtf8();
    return std::vector<uint8_t>(utf8.begin(), utf8.end());
}

std::vector<uint8_t> WriteLifetime(const VQUniqueID& themeId, const VQString& label, VQPresentation& presentation,
                                   int32_t actorId) {
    VQMemoryFile file(kGrowStep);
    {
        VQArchive archive(&file, VQArchive::store, false, 4096);
        // Serialize serves loading as well as storing, so it runs on a local copy of the const id.
        VQUniqueID id(themeId);
        id.Serialize(archive);
        archive << label;
        presentation.WriteActorState(archive, actorId);
        archive.Close();
    }
    return BytesOf(file);
}

Lifetime::~Lifetime() { delete chain; }

bool ReadLifetimeThemeId(const std::vector<uint8_t>& bytes, VQUniqueID& id) {
    return ReadBytes(bytes, [&](VQArchive& archive) { id.Serialize(archive); });
}

std::unique_ptr<Lifetime> ReadLifetime(const std::vector<uint8_t>& bytes, void* context) {
    auto lifetime = std::make_unique<Lifetime>();
    const bool read = ReadBytes(bytes, [&](VQArchive& archive) {
        VQArchiveContextScope scope(archive, context);
        lifetime->themeId.Serialize(archive);
        archive >> lifetime->label;
        // If ReadChain throws, chain is still null, and the record's destructor has nothing to
        // delete.
        lifetime->chain = VQPresentationPlaybackPoint::ReadChain(archive);
    });
    return read ? std::move(lifetime) : nullptr;
}

}  // namespace VQStageClipboard
