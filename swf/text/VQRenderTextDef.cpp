/*
 * Holds a static text in two forms, the raw tag body and the glyph records decoded from it, and
 * converts each into the other. The first Lock decodes the body and locks the fonts its records
 * name; the last Unlock releases them and drops the records if a body can rebuild them. Id
 * remapping and dependency collection decode an idle text for a moment and free the records again.
 * Records without a body are the sole copy of the text, so they are kept. The font id positions
 * noted while decoding or encoding let a remap patch the body in place.
 */
#include "swf/text/VQRenderTextDef.h"

#include <algorithm>

#include "foundation/archive/VQArchive.h"
#include "foundation/collections/VQLitePtrList.h"
#include "foundation/collections/VQMap.h"
#include "foundation/errors/VQException.h"
#include "foundation/io/VQMemoryFile.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/text/VQRenderFontDef.h"
#include "swf/text/VQTextDrawingHooks.h"

VQ_IMPLEMENT_CLASS(VQRenderTextDef, VQRenderDefinition, VQRenderTextDef::kTagText, VQSchemaDefault)
VQ_IMPLEMENT_CLASS_ALIAS(VQRenderTextDef, 33)

namespace {

// Text record style flags.
constexpr uint8_t kRecordStart = 0x80;
constexpr uint8_t kHasFont = 0x08;
constexpr uint8_t kHasColor = 0x04;
constexpr uint8_t kHasYOffset = 0x02;
constexpr uint8_t kHasXOffset = 0x01;

// Saturates instead of wrapping: a sum of 2147483650 becomes 2147483647.
int32_t ClampToInt(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

int64_t VQTextRecord::GetAdvanceSum() const {
    int64_t sum = 0;
    for (int32_t advance : advances) sum += advance;
    return sum;
}

VQRenderTextDef::VQRenderTextDef() { m_tagCode = kTagText; }

VQRenderTextDef::VQRenderTextDef(int32_t id, const VQRect& bounds, VQRenderDictionary* dictionary)
    : VQRenderDefinition(id, dictionary) {
    m_tagCode = kTagText;
    m_bounds = bounds;
}

VQRenderTextDef::~VQRenderTextDef() {
    // The last Unlock empties this list, so fonts are found here when the text is destroyed while
    // still locked. Each entry stands for one Lock to give back.
    for (VQRenderFontDef* font : m_lockedFonts) font->Unlock();
}

// Serialisation.

void VQRenderTextDef::Serialize(VQArchive& archive) {
    SerializeHeader(archive);
    if (archive.IsLoading()) {
        archive >> m_bounds;
        // The body does not say whether its colours have an alpha byte; the tag code does, and
        // ParseTagBody passes the answer on to its archive.
        m_hasAlpha = m_tagCode == kTagText2;
        ReadTagBody(archive);
        return;
    }
    archive << m_bounds;
    WriteTagBody(archive);
}

void VQRenderTextDef::ParseTagBody() {
    // Call this with a body present: the records are cleared first, and an empty body brings none
    // back. The flag is set after the clearing, which resets it, and before decoding, so a body
    // that breaks off still counts as parsed.
    FreeParsedRecords();
    m_parsed = true;
    if (m_tagBody.empty()) return;
    VQMemoryFile file(m_tagBody.data(), uint32_t(m_tagBody.size()), false);
    VQArchive archive(&file, VQArchive::load | VQArchive::swfTagMode);
    archive.SetAlpha(m_hasAlpha);
    const int64_t size = int64_t(m_tagBody.size());
    try {
        ReadSWFMatrix(archive, m_textMatrix);
        const int glyphBits = archive.ReadU8();
        const int advanceBits = archive.ReadU8();
        // Wider fields than 32 bits cannot be meant: such a body holds no records.
        if (glyphBits > 32 || advanceBits > 32) return;
        const VQTextRecord* previous = nullptr;
        for (;;) {
            const uint8_t style = archive.ReadU8();
            if (style == 0) break;
            if (!(style & kRecordStart)) continue;  // not a record: skipped
            VQTextRecord record;
            if (previous) {
                record.fontId = previous->fontId;
                record.color = previous->color;
                // Without an x offset a record starts where the previous one ended: x 100 with
                // advances 50 and 60 gives 210.
                record.x = ClampToInt(previous->x + previous->GetAdvanceSum());
                record.y = previous->y;
                record.height = previous->height;
            }
            if (style & kHasFont) {
                // An offset from the start of the body, used by ApplyIdRemap. The matrix and the
                // two width bytes come first, so a real position is never 0 and 0 can mean an
                // inherited font.
                record.fontIdPosition = int32_t(archive.GetPosition());
                record.fontId = archive.ReadU16();
            }
            if (style & kHasColor) record.color = archive.ReadRGBA();
            if (style & kHasXOffset) record.x = archive.ReadS16();
            if (style & kHasYOffset) record.y = archive.ReadS16();
            // The height shares the font's flag but is stored after the offsets, so it cannot be
            // read together with the font id.
            if (style & kHasFont) record.height = archive.ReadU16();
            // For example, 10 glyphs with 7 glyph bits and 9 advance bits need (160 + 7) / 8 = 20
            // bytes. The test comes before the vectors are sized and filled.
            const uint32_t count = archive.ReadU8();
            // Every entry needs its bits: a count the body cannot hold ends the records.
            if ((int64_t(count) * (glyphBits + advanceBits) + 7) / 8 > size - archive.GetPosition()) break;
            archive.ResetBits();
            record.glyphs.resize(count);
            record.advances.resize(count);
            for (uint32_t i = 0; i < count; ++i) {
                record.glyphs[i] = int32_t(archive.ReadUBits(glyphBits));
                record.advances[i] = archive.ReadSBits(advanceBits);
            }
            m_records.push_back(std::move(record));
            previous = &m_records.back();
        }
    } catch (const VQArchiveException&) {
        // The records read whole stay.
    }
}

void VQRenderTextDef::FreeParsedRecords() {
    m_records.clear();
    m_parsed = false;
}

bool VQRenderTextDef::ParseWhileIdle() {
    // A text in use is left alone, because the caller's later FreeParsedRecords would take the
    // records away from its user. False also covers records that are already decoded, which the
    // caller must not free.
    if (m_tagBody.empty() || m_useCount != 0 || m_parsed) return false;
    ParseTagBody();
    return true;
}

// Lifetime.

VQRenderFontDef* VQRenderTextDef::FontOf(const VQTextRecord& record) const {
    if (record.font) return record.font;
    return VQDynamicCast<VQRenderFontDef>(FindCharacter(record.fontId));
}

int VQRenderTextDef::Lock() {
    // Tested before the base class counts this lock, so 0 means the first one; nested locks reuse
    // the records and fonts.
    if (m_useCount == 0) {
        if (!m_tagBody.empty() && !m_parsed) ParseTagBody();
        for (VQTextRecord& record : m_records) {
            auto* font = VQDynamicCast<VQRenderFontDef>(FindCharacter(record.fontId));
            // A font that is not found does not fail the lock; the other records still get theirs.
            if (!font) continue;
            // Each font is locked once however many records use it.
            if (std::find(m_lockedFonts.begin(), m_lockedFonts.end(), font) == m_lockedFonts.end()) {
                font->Lock();
                m_lockedFonts.push_back(font);
            }
            record.font = font;
        }
    }
    return VQRenderDefinition::Lock();
}

int VQRenderTextDef::Unlock() {
    if (m_useCount == 1) {
        std::vector<VQRenderFontDef*> fonts;
        // Emptying the member here keeps the destructor from unlocking the same fonts again.
        fonts.swap(m_lockedFonts);
        // Pointers to the fonts about to be unlocked are cleared first; a pointer to a font
        // outside the list did not come from Lock and stays.
        for (VQTextRecord& record : m_records)
            if (std::find(fonts.begin(), fonts.end(), record.font) != fonts.end()) record.font = nullptr;
        for (VQRenderFontDef* font : fonts) font->Unlock();
        // Without a body the records could not be decoded again, so they survive the last Unlock.
        if (!m_tagBody.empty()) FreeParsedRecords();
    }
    return VQRenderDefinition::Unlock();
}

bool VQRenderTextDef::Render(VQRenderDisplayServices* displayObject, const VQRenderMatrix& matrix,
                             const VQRenderColorTransform* colorTransform, bool clip, VQRasterFillStyle* clipChain,
                             VQRasterFillStyle* maskStyle) {
    // With no hooks installed nothing is drawn and the result is false.
    VQTextDrawingHooks* hooks = VQTextDrawingHooks::Get();
    return hooks && hooks->RenderText(*this, displayObject, matrix, colorTransform, clip, clipChain, maskStyle);
}

// Encoding.

bool VQRenderTextDef::EncodeTagBody() {
    // The body stores one pair of field widths for all its records, so the widest value anywhere
    // decides. A largest glyph index of 200, for instance, needs 8 bits.
    uint32_t largestGlyph = 0;
    int bitsForAdvance = 0;
    for (const VQTextRecord& record : m_records) {
        for (int32_t glyph : record.glyphs)
            if (glyph > 0) largestGlyph = std::max(largestGlyph, uint32_t(glyph));
        // Advances are signed fields.
        for (int32_t advance : record.advances) bitsForAdvance = std::max(bitsForAdvance, VQCountSignedBits(advance));
    }
    const int glyphBits = VQCountBits(largestGlyph);
    const int advanceBits = bitsForAdvance;
    VQMemoryFile file(1024, 0x80000);
    try {
        VQArchive archive(&file, VQArchive::store | VQArchive::swfTagMode);
        archive.SetAlpha(m_hasAlpha);
        WriteSWFMatrix(archive, m_textMatrix);
        archive.WriteU8(uint8_t(glyphBits));
        archive.WriteU8(uint8_t(advanceBits));
        const VQTextRecord* previous = nullptr;
        int64_t previousEnd = 0;  // x after the previous piece's glyphs
        for (VQTextRecord& record : m_records) {
            // A record of more glyphs than its one-byte count holds goes out as several
            // records, each continuing where the previous one ended.
            const size_t count = record.glyphs.size();
            size_t first = 0;
            // The test comes last so that a record without glyphs is still written once, with a
            // count of 0.
            do {
                // 600 glyphs go out as pieces of 255, 255 and 90.
                const size_t pieceCount = std::min(count - first, kMaxGlyphsPerRecord);
                // A later piece starts after the advances already written, which is exactly
                // previousEnd. Font, colour and y match too, so its style byte is just
                // kRecordStart.
                int64_t pieceX = record.x;
                for (size_t i = 0; i < first; ++i) pieceX += record.advances[i];
                uint8_t style = kRecordStart;
                // One flag covers both font id and height, so a change in either writes both.
                if (!previous || previous->fontId != record.fontId || previous->height != record.height)
                    style |= kHasFont;
                if (!previous || previous->color != record.color) style |= kHasColor;
                if (!previous || pieceX != previousEnd) style |= kHasXOffset;
                if (!previous || previous->y != record.y) style |= kHasYOffset;
                archive.WriteU8(style);
                if (style & kHasFont) {
                    if (first == 0) record.fontIdPosition = int32_t(archive.GetPosition());
                    archive.WriteU16(uint16_t(record.fontId));
                } else if (first == 0) {
                    // Clears a position left from an earlier body, which a later remap would
                    // otherwise patch in the wrong place.
                    record.fontIdPosition = 0;
                }
                if (style & kHasColor) archive.WriteRGBA(record.color);
                if (style & kHasXOffset) archive.WriteS16(int16_t(pieceX));
                if (style & kHasYOffset) archive.WriteS16(int16_t(record.y));
                if (style & kHasFont) archive.WriteU16(uint16_t(record.height));
                archive.WriteU8(uint8_t(pieceCount));
                int64_t end = pieceX;
                for (size_t i = first; i < first + pieceCount; ++i) {
                    // Negative indexes go out as 0, in line with the width count above, which
                    // skips them.
                    archive.WriteUBits(uint32_t(std::max(0, record.glyphs[i])), glyphBits);
                    archive.WriteBits(record.advances[i], advanceBits);
                    end += record.advances[i];
                }
                // Pads to a whole byte, since the next style byte starts on one.
                archive.FlushBits();
                previous = &record;
                previousEnd = end;
                first += pieceCount;
            } while (first < count);
        }
        // A zero style byte ends the records; ParseTagBody stops on it.
        archive.WriteU8(0);
        archive.Close();
    } catch (const VQException&) {
        return false;
    }
    VQRenderDefinition::SetTagBody(file.GetData(), uint32_t(file.GetLength()));
    return true;
}

// Copies, remapping and dependencies.

VQRenderDefinition* VQRenderTextDef::Clone() const {
    auto* copy = new VQRenderTextDef;
    copy->CopyBase(*this);
    copy->m_hasAlpha = m_hasAlpha;
    copy->m_textMatrix = m_textMatrix;
    // A text laid out in memory has no body to decode again: it keeps its records.
    if (m_tagBody.empty()) {
        copy->m_records = m_records;
        // The copy holds no locks of its own, so it must not keep the source's font pointers; its
        // first Lock finds the fonts by id.
        for (VQTextRecord& record : copy->m_records) record.font = nullptr;
        copy->m_parsed = true;
    }
    copy->SetRefCounted();
    return copy;
}

void VQRenderTextDef::ApplyIdRemap(const VQMapDWordToDWord& idMap) {
    if (m_flags & flagRemapPending) VQRenderDefinition::ApplyIdRemap(idMap);
    const bool parseHere = ParseWhileIdle();
    for (VQTextRecord& record : m_records) {
        uint32_t newId;
        // Each record is looked up once by its old id, so a map of 5 to 7 and 7 to 9 turns 5 into
        // 7, not 9.
        if (!idMap.Lookup(uint32_t(record.fontId), newId)) continue;
        record.fontId = int32_t(newId);
        // Record and body must change together: an idle text frees its records below, and the
        // patched body is then what carries the new id. A record that inherits its font has no
        // bytes to patch.
        if (record.fontIdPosition != 0) PatchTagBodyU16(uint16_t(newId), uint32_t(record.fontIdPosition));
    }
    if (parseHere) FreeParsedRecords();
}

void VQRenderTextDef::CollectDependencies(VQLitePtrList& walk, const VQMapStringToDWord* exclusions) {
    if ((m_flags & (flagWritten | flagVisited)) || !m_dictionary) return;
    VQRenderDefinition::CollectDependencies(walk, exclusions);
    const bool parseHere = ParseWhileIdle();
    // The ids are gathered first, each once, so that the records can be freed before the walk goes
    // on into the fonts.
    std::vector<int32_t> fontIds;
    for (const VQTextRecord& record : m_records)
        if (std::find(fontIds.begin(), fontIds.end(), record.fontId) == fontIds.end()) fontIds.push_back(record.fontId);
    if (parseHere) FreeParsedRecords();
    for (int32_t id : fontIds)
        if (auto* font = VQDynamicCast<VQRenderFontDef>(m_dictionary->GetDefinition(id))) CollectChild(font, walk, exclusions);
}
