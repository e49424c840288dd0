/*
 * Turns the body of an SWF font tag into glyph shapes, codes and metrics, and turns that model
 * back into a body. Loading stores the raw bytes and, for the two newer tags, reads name and style
 * from the header. The first Lock then decodes the rest through ParseTagBody, which finishes by
 * laying any attached font information over the result, and the last Unlock drops it again.
 * EncodeTagBody goes the other way and replaces the stored body. A font assembled with AddGlyph
 * has an empty body, and Lock and Unlock both test for that so they never discard a model that
 * could not be decoded again.
 */
#include "swf/text/VQRenderFontDef.h"

#include <algorithm>

#include "foundation/archive/VQArchive.h"
#include "foundation/collections/VQLitePtrList.h"
#include "foundation/collections/VQMap.h"
#include "foundation/errors/VQException.h"
#include "foundation/io/VQMemoryFile.h"
#include "foundation/object/VQClassRegistry.h"
#include "foundation/text/VQCodePage.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/movie/VQRenderOpaqueTag.h"
#include "swf/text/VQRenderFontInfoDef.h"

// One class serves all three tag codes; m_tagCode then selects the body layout when parsing and
// encoding, and the metric scale.
VQ_IMPLEMENT_CLASS(VQRenderFontDef, VQRenderDefinition, VQRenderFontDef::kTagFont, VQSchemaDefault)
VQ_IMPLEMENT_CLASS_ALIAS(VQRenderFontDef, 48)
VQ_IMPLEMENT_CLASS_ALIAS(VQRenderFontDef, 75)

namespace {

// DefineFont2 flag byte <-> font flags.
constexpr struct {
    uint8_t swf;
    uint32_t font;
} kFont2Flags[] = {
    {0x01, VQRenderFontDef::flagBold},        {0x02, VQRenderFontDef::flagItalic},
    {0x04, VQRenderFontDef::flagWideCodes},   {0x08, VQRenderFontDef::flagWideOffsets},
    {0x10, VQRenderFontDef::flagANSI},        {0x20, VQRenderFontDef::flagSmallText},
    {0x40, VQRenderFontDef::flagShiftJIS},    {0x80, VQRenderFontDef::flagHasLayout},
};

// DefineFontInfo flag byte -> font flags.
constexpr struct {
    // The bit order differs from DefineFont2: 0x01 means wide codes here but bold there, so the
    // two tables cannot stand in for each other.
    uint8_t swf;
    uint32_t font;
} kFontInfoFlags[] = {
    {0x01, VQRenderFontDef::flagWideCodes}, {0x02, VQRenderFontDef::flagBold},
    {0x04, VQRenderFontDef::flagItalic},    {0x08, VQRenderFontDef::flagANSI},
    {0x10, VQRenderFontDef::flagShiftJIS},  {0x20, VQRenderFontDef::flagSmallText},
};

// Starts from zero, so the result holds nothing but the bits of this byte. For example 0x85
// (layout, wide codes, bold) gives 0x01 | 0x20 | 0x80 = 0xA1.
uint32_t FontFlagsFromFont2Byte(uint8_t byte) {
    uint32_t flags = 0;
    for (const auto& f : kFont2Flags)
        if (byte & f.swf) flags |= f.font;
    return flags;
}

// The inverse walk over the same table: 0xA1 gives 0x85 again. flagDefineFont has no row, so it
// never reaches the stored byte.
uint8_t Font2ByteFromFontFlags(uint32_t flags) {
    uint8_t byte = 0;
    for (const auto& f : kFont2Flags)
        if (flags & f.font) byte |= f.swf;
    return byte;
}

// Bits 0x40 and 0x80 have no row and are dropped. For example 0x07 gives wide codes, bold and
// italic, 0x20 | 0x80 | 0x40 = 0xE0.
uint32_t FontFlagsFromFontInfoByte(uint8_t byte) {
    uint32_t flags = 0;
    for (const auto& f : kFontInfoFlags)
        if (byte & f.swf) flags |= f.font;
    return flags;
}

// A load-mode archive over a body that its holder keeps owning; reading past the end
// throws the archive exception.
class BodyArchive {
public:
    // The memory file wants a writable pointer, hence the cast; the archive is opened for loading
    // only. The vector must outlive this object and must not be resized meanwhile, because the
    // file reads its storage directly.
    explicit BodyArchive(const std::vector<uint8_t>& body)
        : m_size(body.size()),
          m_file(const_cast<uint8_t*>(body.data()), uint32_t(body.size()), false),
          m_archive(&m_file, VQArchive::load | VQArchive::swfTagMode) {}
    VQArchive& operator*() { return m_archive; }
    VQArchive* operator->() { return &m_archive; }
    uint64_t Position() { return uint64_t(m_archive.GetPosition()); }
    // The position is capped at the size so that the unsigned subtraction cannot wrap to a huge
    // count.
    uint64_t Left() { return m_size - std::min<uint64_t>(Position(), m_size); }
    // A position equal to the size is accepted; the next read is then the one that throws.
    void Seek(uint64_t position) {
        if (position > m_size) VQThrowArchiveException(VQArchiveException::endOfFile);
        m_archive.Seek(int64_t(position), VQFile::begin);
    }
    // count bytes, when the body holds them.
    std::vector<uint8_t> Take(uint64_t count) {
        // The check runs on the 64-bit count, so a bad length is refused before ReadBytes is asked
        // for it.
        if (count > Left()) VQThrowArchiveException(VQArchiveException::endOfFile);
        return m_archive.ReadBytes(uint32_t(count));
    }

private:
    uint64_t m_size;
    // Declared before m_archive, which is built on its address: the file is constructed first and
    // destroyed last.
    VQMemoryFile m_file;
    VQArchive m_archive;
};

// Runs the encoder over a store-mode archive on a growing memory file.
template <typename Write>
std::vector<uint8_t> EncodeWith(Write write) {
    VQMemoryFile file(1024, 0x80000);
    {
        // The archive is closed and gone before the file's bytes are copied, so nothing it might
        // still hold is missed.
        VQArchive archive(&file, VQArchive::store | VQArchive::swfTagMode);
        write(archive);
        archive.Close();
    }
    return std::vector<uint8_t>(file.GetData(), file.GetData() + file.GetLength());
}

}  // namespace

VQRenderFontDef::VQRenderFontDef() { m_tagCode = kTagFont2; }

VQRenderFontDef::VQRenderFontDef(int32_t id, VQRenderDictionary* dictionary, int32_t tagCode)
    : VQRenderDefinition(id, dictionary) {
    m_tagCode = tagCode;
    // Marks the form without a header. ParseHeader and ApplyFontInfo both mask this bit through
    // when they replace the other flags.
    if (tagCode == kTagFont) m_fontFlags = flagDefineFont;
}

VQRenderFontDef::~VQRenderFontDef() {
    ClearGlyphs();
    delete m_fontInfo;
}

// Names.

VQString VQRenderFontDef::NameFromBytes(const uint8_t* bytes, size_t count) {
    size_t length = 0;
    while (length < count && bytes[length]) ++length;
    std::string_view text(reinterpret_cast<const char*>(bytes), length);
    std::u16string decoded = VQUtf8ToUtf16(text);
    // A replacement character in the result means bad UTF-8, unless the source bytes spelled that
    // character themselves. For example the bytes 41 E9 are not valid UTF-8, so the name falls
    // back to the two characters U+0041 U+00E9.
    const bool replaced = decoded.find(u'\xFFFD') != std::u16string::npos &&
                          text.find("\xEF\xBF\xBD") == std::string_view::npos;
    if (!replaced) return VQString(std::u16string_view(decoded));
    std::u16string bytewise;
    for (unsigned char c : text) bytewise.push_back(char16_t(c));
    return VQString(std::u16string_view(bytewise));
}

std::string VQRenderFontDef::NameToBytes(const VQString& name) {
    std::string utf8 = name.ToUtf8();
    if (utf8.size() <= 255) return utf8;
    // The name's length is stored in one byte, hence 255. utf8[cut] is the first byte left out;
    // while it is a continuation byte the cut would split a character, so it moves back. With a
    // two-byte character at 254 and 255, the cut moves to 254 and the whole character is dropped.
    size_t cut = 255;
    while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80) --cut;
    return utf8.substr(0, cut);
}

// Serialisation.

void VQRenderFontDef::Serialize(VQArchive& archive) {
    SerializeHeader(archive);
    if (archive.IsLoading()) {
        ReadTagBody(archive);
        // A DefineFont has no header to parse here; its name and style arrive through
        // ApplyFontInfo.
        if (m_tagCode == kTagFont) {
            m_fontFlags |= flagDefineFont;
        } else {
            ParseHeader();
        }
        return;
    }
    WriteTagBody(archive);
}

void VQRenderFontDef::SetTagBody(const uint8_t* bytes, uint32_t size) {
    VQRenderDefinition::SetTagBody(bytes, size);
    // Name and flags must follow the new bytes at once, since fonts are looked up by them before
    // any Lock.
    if (m_tagCode != kTagFont) ParseHeader();
}

void VQRenderFontDef::ParseHeader() {
    if (m_tagBody.empty()) return;
    BodyArchive body(m_tagBody);
    try {
        const uint8_t flags = body->ReadU8();
        // Assigned before the name is read, so the style survives even when the header ends right
        // after this byte.
        m_fontFlags = (m_fontFlags & flagDefineFont) | FontFlagsFromFont2Byte(flags);
        // Read only to step over it; m_language is filled from the font information instead.
        body->ReadU8();  // language code
        const uint8_t length = body->ReadU8();
        // A length larger than the rest of the body takes what is there: a length of 20 with 5
        // bytes left gives a 5-byte name instead of an exception.
        const std::vector<uint8_t> name = body.Take(std::min<uint64_t>(length, body.Left()));
        m_fontName = NameFromBytes(name.data(), name.size());
    } catch (const VQArchiveException&) {
        // A header cut short keeps what was read.
    }
}

// Lifetime.

int VQRenderFontDef::Lock() {
    // Decoding has to come before the base counts the use, because ParseTagBody does nothing while
    // m_useCount is not 0.
    if (!m_tagBody.empty() && m_useCount == 0 && !m_parsed) ParseTagBody();
    return VQRenderDefinition::Lock();
}

int VQRenderFontDef::Unlock() {
    // The last use ends: the decoded model goes first (the base may delete the font).
    if (m_useCount == 1 && !m_tagBody.empty()) {
        // Unload refuses to run while the font is in use, so the count is set to 0 for the call
        // and put back to 1 for the base to take down. A font with no body skips this, since its
        // glyphs could not be rebuilt.
        m_useCount = 0;
        Unload();
        m_useCount = 1;
    }
    return VQRenderDefinition::Unlock();
}

void VQRenderFontDef::Unload() {
    // A font in use keeps its model and the caller gets no signal, which is why ParseTagBody tests
    // the count again. Name, flags and the ascent, descent and leading values are not cleared
    // here.
    if (m_useCount != 0) return;
    ClearGlyphs();
    m_advances.clear();
    m_glyphBounds.clear();
    m_codeMap.clear();
    m_kerning.clear();
    m_parsed = false;
}

void VQRenderFontDef::ClearGlyphs() {
    std::vector<VQRenderDefinition*> glyphs;
    // The member is emptied before any glyph is released, so code reached from a release cannot
    // find a dying pointer in m_glyphs.
    glyphs.swap(m_glyphs);
    for (VQRenderDefinition* glyph : glyphs) {
        if (!glyph) continue;
        // A glyph stays locked (one use) once drawn: both counts go so that it is freed.
        if (glyph->GetUseCount() > 0) glyph->Unlock();
        // Gives back the one reference taken when the glyph was added to m_glyphs.
        glyph->Release();
    }
}

void VQRenderFontDef::ResetMarks() {
    VQRenderDefinition::ResetMarks();
    if (m_fontInfo) m_fontInfo->ResetMarks();
}

// Decoding.

VQRenderDefinition* VQRenderFontDef::NewGlyphShape(int32_t index, std::vector<uint8_t>&& body) {
    VQRenderDefinition* glyph = nullptr;
    // The registered class may be absent or may not produce a definition. In the second case the
    // stray object is deleted, and both cases fall back to an opaque definition that just keeps
    // the bytes.
    if (const VQRuntimeClass* shapeClass = VQClassRegistry::Get()->FindById(kGlyphShapeClassId)) {
        VQObject* object = shapeClass->CreateObject();
        glyph = VQDynamicCast<VQRenderDefinition>(object);
        if (!glyph) delete object;
    }
    if (!glyph) glyph = new VQRenderOpaqueDef(kGlyphShapeClassId, {});
    glyph->SetId(index);
    // The bounds stay zero until SetGlyphBounds supplies them from the layout; a font without
    // layout leaves them so.
    glyph->SetBounds(VQRect(0, 0, 0, 0));
    glyph->SetRefCounted();
    glyph->TakeTagBody(std::move(body));
    glyph->AddFlags(flagSingleUseLock);
    return glyph;
}

void VQRenderFontDef::ParseTagBody() {
    Unload();
    // Unload leaves everything in place for a font in use; decoding on top of that would append a
    // second set of glyphs.
    if (m_useCount != 0) return;
    // Set before decoding, so a damaged body is not tried again by every Lock while the partial
    // result is held.
    m_parsed = true;
    // Unload has already run by now, so calling this directly on an unlocked font built in memory
    // empties it. Lock avoids that by testing m_tagBody first.
    if (m_tagBody.empty()) return;
    if (m_tagCode == kTagFont) {
        ParseDefineFontGlyphs();
    } else {
        ParseHeader();
        ParseGlyphTable();
    }
    // Must come last: the information's codes are assigned by glyph number, so the glyph count has
    // to be known, and they replace any codes set before.
    ApplyFontInfo();
}

void VQRenderFontDef::ParseGlyphTable() {
    BodyArchive body(m_tagBody);
    const uint64_t size = m_tagBody.size();
    std::vector<uint32_t> offsets;
    uint64_t tableStart = 0;
    uint64_t codeTableOffset = 0;
    const bool wideOffsets = (m_fontFlags & flagWideOffsets) != 0;
    const bool wideCodes = (m_fontFlags & flagWideCodes) != 0;
    const uint64_t entry = wideOffsets ? 4 : 2;
    try {
        // Steps over the header again to find the glyph count. Unlike ParseHeader, a name that
        // overruns the body ends the decoding here, because nothing after it could be located.
        body->ReadU8();
        body->ReadU8();
        body.Take(body->ReadU8());
        const uint32_t count = body->ReadU16();
        // Offsets count from the byte after the glyph count. With a 5-byte name that is 3 + 5 + 2
        // = 10, so a stored offset of 6 means byte 16 of the body.
        tableStart = body.Position();
        // The offsets must lie in the body before anything is made of them.
        if (count * entry > body.Left()) return;
        offsets.resize(count);
        for (uint32_t& offset : offsets) offset = wideOffsets ? body->ReadU32() : body->ReadU16();
        // A font without glyphs may end before the code-table offset.
        if (body.Left() >= entry)
            codeTableOffset = wideOffsets ? body->ReadU32() : body->ReadU16();
        else
            codeTableOffset = body.Position() - tableStart;
    } catch (const VQArchiveException&) {
        return;
    }

    // Glyph i runs from its offset to the next one (the last to the code table); a glyph
    // whose bytes lie outside the body or run backwards is empty.
    const size_t glyphCount = offsets.size();
    m_glyphs.reserve(glyphCount);
    for (size_t i = 0; i < glyphCount; ++i) {
        const uint64_t begin = tableStart + offsets[i];
        const uint64_t end = tableStart + (i + 1 < glyphCount ? uint64_t(offsets[i + 1]) : codeTableOffset);
        std::vector<uint8_t> glyphBody;
        // With tableStart 10, offsets 6 and 20 and a code table offset of 30, glyph 0 is bytes 16
        // to 30 and glyph 1 is bytes 30 to 40. A bad range still yields a shape, so later glyph
        // numbers keep matching their codes and advances.
        if (begin <= end && end <= size) glyphBody.assign(m_tagBody.begin() + int64_t(begin), m_tagBody.begin() + int64_t(end));
        VQRenderDefinition* glyph = NewGlyphShape(int32_t(i), std::move(glyphBody));
        // NewGlyphShape returns an unreferenced shape; this is the reference that ClearGlyphs
        // later releases.
        glyph->AddRef();
        m_glyphs.push_back(glyph);
    }

    // The code table, then the layout: each kept only when read whole.
    try {
        if (glyphCount == 0 && tableStart + codeTableOffset >= size) return;
        body.Seek(tableStart + codeTableOffset);
        // Filled aside and swapped in when complete, so a table cut short leaves m_codeMap empty.
        // Where a code occurs twice, the later glyph wins.
        std::unordered_map<uint32_t, int32_t> codes;
        for (size_t i = 0; i < glyphCount; ++i) codes[wideCodes ? body->ReadU16() : body->ReadU8()] = int32_t(i);
        m_codeMap.swap(codes);
        if (!(m_fontFlags & flagHasLayout)) return;
        // The metrics are unsigned 16-bit values, as players read them: a DefineFont3 (in
        // twentieths) holds advances above 32767 for glyphs wider than 1.6 em. Kerning
        // adjustments are signed.
        const int32_t ascent = body->ReadU16();
        const int32_t descent = body->ReadU16();
        const int32_t leading = body->ReadU16();
        std::vector<int32_t> advances(glyphCount);
        for (int32_t& advance : advances) advance = body->ReadU16();
        std::vector<VQRect> bounds(glyphCount);
        for (VQRect& rect : bounds) *body >> rect;
        m_ascent = ascent, m_descent = descent, m_leading = leading;
        m_advances.swap(advances);
        SetGlyphBounds(bounds);
        const uint32_t kerningCount = body->ReadU16();
        // Checked before the vector is sized: a pair takes 6 bytes with wide codes (2 + 2 + 2) and
        // 4 otherwise (1 + 1 + 2). A count that does not fit drops the kerning but keeps the
        // layout already stored.
        if (kerningCount * uint64_t(wideCodes ? 6 : 4) > body.Left()) return;
        std::vector<VQKerningRecord> kerning(kerningCount);
        for (VQKerningRecord& pair : kerning) {
            pair.code1 = wideCodes ? body->ReadU16() : body->ReadU8();
            pair.code2 = wideCodes ? body->ReadU16() : body->ReadU8();
            pair.adjustment = body->ReadS16();
        }
        m_kerning.swap(kerning);
    } catch (const VQArchiveException&) {
        // What was read whole stays.
    }
}

void VQRenderFontDef::ParseDefineFontGlyphs() {
    const std::vector<uint8_t>& body = m_tagBody;
    const size_t size = body.size();
    if (size < 2) return;
    // There is no stored glyph count. Offsets run from the start of the body and the first glyph
    // follows the table directly, so the first offset is also the table's size: a value of 6 means
    // three 2-byte entries.
    const uint32_t first = uint32_t(body[0] | body[1] << 8);
    const size_t count = first / 2;
    if (count == 0 || count * 2 > size) return;
    std::vector<uint32_t> offsets(count);
    for (size_t i = 0; i < count; ++i) offsets[i] = uint32_t(body[2 * i] | body[2 * i + 1] << 8);
    m_glyphs.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const uint64_t begin = offsets[i];
        // No code table follows, so the last glyph runs to the end of the body.
        const uint64_t end = i + 1 < count ? offsets[i + 1] : size;
        std::vector<uint8_t> glyphBody;
        if (begin <= end && end <= size) glyphBody.assign(body.begin() + int64_t(begin), body.begin() + int64_t(end));
        VQRenderDefinition* glyph = NewGlyphShape(int32_t(i), std::move(glyphBody));
        glyph->AddRef();
        m_glyphs.push_back(glyph);
    }
}

void VQRenderFontDef::ApplyFontInfo() {
    if (!m_fontInfo || m_fontInfo->GetTagBody().empty()) return;
    BodyArchive body(m_fontInfo->GetTagBody());
    try {
        // A name that overruns the body throws here, which leaves the font's own name, flags and
        // codes untouched.
        const std::vector<uint8_t> name = body.Take(body->ReadU8());
        m_fontName = NameFromBytes(name.data(), name.size());
        const uint8_t flags = body->ReadU8();
        // The information carries style and code width; whether the font has layout
        // and how wide its offsets are belong to the font's own body.
        const uint32_t ownFlags = flagDefineFont | flagHasLayout | flagWideOffsets;
        m_fontFlags = (m_fontFlags & ownFlags) | FontFlagsFromFontInfoByte(flags);
        // Only this form carries a language byte. It has to be consumed before the codes, or each
        // of them would be read one byte off.
        if (m_fontInfo->GetTagCode() == VQRenderFontInfoDef::kTagFontInfo2) m_language = body->ReadU8();
        const bool wide = (flags & 0x01) != 0;
        std::unordered_map<uint32_t, int32_t> codes;
        // A short table is accepted, unlike in ParseGlyphTable: with 5 glyphs, wide codes and 6
        // bytes left, glyphs 0 to 2 get codes and the others stay unmapped. The map is then
        // replaced as a whole, not merged.
        for (size_t i = 0; i < m_glyphs.size() && body.Left() >= (wide ? 2u : 1u); ++i)
            codes[wide ? body->ReadU16() : body->ReadU8()] = int32_t(i);
        m_codeMap.swap(codes);
    } catch (const VQArchiveException&) {
        // An information body cut short gives what it holds.
    }
}

// Glyphs and metrics.

int32_t VQRenderFontDef::GetStoredAdvance(int32_t glyph) const {
    if (m_advances.empty()) return 0;
    if (glyph < 0 || size_t(glyph) >= m_advances.size()) glyph = 0;
    return m_advances[size_t(glyph)];
}

// Integer division drops the fraction: a stored 10250 in a DefineFont3 gives 512.
int32_t VQRenderFontDef::GetAdvance(int32_t glyph) const { return GetStoredAdvance(glyph) / UnitsPerTwentieth(); }

VQRect& VQRenderFontDef::GetGlyphBounds(VQRect& out, int32_t glyph) const {
    if (glyph < 0 || size_t(glyph) >= m_glyphBounds.size() || m_glyphBounds[size_t(glyph)].IsEmpty()) {
        out = VQRect(0, 0, 0, 0);
        return out;
    }
    const VQRect& r = m_glyphBounds[size_t(glyph)];
    const int32_t d = UnitsPerTwentieth();
    // Each edge is divided on its own and rounds towards zero, so -30 twentieths become -1.
    out = VQRect(r.left / d, r.top / d, r.right / d, r.bottom / d);
    return out;
}

VQRenderDefinition* VQRenderFontDef::GetGlyphShape(int32_t glyph) {
    if (m_glyphs.empty()) return nullptr;
    if (glyph < 0 || size_t(glyph) >= m_glyphs.size()) glyph = 0;
    VQRenderDefinition* shape = m_glyphs[size_t(glyph)];
    if (shape) shape->Lock();
    return shape;
}

VQRenderDefinition* VQRenderFontDef::PeekGlyph(int32_t glyph) const {
    return glyph >= 0 && size_t(glyph) < m_glyphs.size() ? m_glyphs[size_t(glyph)] : nullptr;
}

int32_t VQRenderFontDef::GlyphIndexOfCode(uint32_t code) const {
    auto found = m_codeMap.find(code);
    // The result 0 is also the number of a real glyph; HasCode tells the two cases apart.
    return found == m_codeMap.end() ? 0 : found->second;
}

void VQRenderFontDef::SetCodeTable(const std::vector<uint32_t>& codes) {
    // Entries beyond the glyph count are ignored, so the glyphs must be in place first: called on
    // a font without glyphs, this leaves an empty map.
    m_codeMap.clear();
    for (size_t i = 0; i < codes.size() && i < m_glyphs.size(); ++i) m_codeMap[codes[i]] = int32_t(i);
}

std::vector<uint32_t> VQRenderFontDef::GetCodeTable() const {
    std::vector<uint32_t> codes(m_glyphs.size(), 0);
    std::vector<bool> seen(m_glyphs.size(), false);
    // The lowest code wins where several map to one glyph, so the table is the same on
    // every run.
    std::vector<std::pair<uint32_t, int32_t>> entries(m_codeMap.begin(), m_codeMap.end());
    // Pairs sort by code first, which puts the lowest code of each glyph in front. With 0x20 and
    // 0xA0 both mapped to glyph 3, the table gets 0x20.
    std::sort(entries.begin(), entries.end());
    for (const auto& [code, glyph] : entries) {
        // The separate seen list is needed because 0 is both a possible code and the filler for
        // unmapped glyphs.
        if (glyph < 0 || size_t(glyph) >= codes.size() || seen[size_t(glyph)]) continue;
        codes[size_t(glyph)] = code;
        seen[size_t(glyph)] = true;
    }
    return codes;
}

void VQRenderFontDef::SetGlyphBounds(const std::vector<VQRect>& bounds) {
    m_glyphBounds = bounds;
    // The table is stored whole even when its length differs from the glyph count; shapes beyond
    // its end keep the bounds they had.
    for (size_t i = 0; i < bounds.size() && i < m_glyphs.size(); ++i)
        if (m_glyphs[i]) m_glyphs[i]->SetBounds(bounds[i]);
}

void VQRenderFontDef::SetStoredMetrics(int32_t ascent, int32_t descent, int32_t leading) {
    m_ascent = ascent;
    m_descent = descent;
    m_leading = leading;
}

void VQRenderFontDef::AddGlyph(VQRenderDefinition* shape, uint32_t code, int32_t advance, const VQRect& bounds) {
    const int32_t index = int32_t(m_glyphs.size());
    if (shape) {
        shape->SetId(index);
        shape->SetBounds(bounds);
        shape->AddFlags(flagSingleUseLock);
        shape->AddRef();
    }
    // A null shape is still appended, so that glyph numbers stay in step with codes, advances and
    // bounds.
    m_glyphs.push_back(shape);
    m_codeMap[code] = index;
    // Brings the table to the glyph count before writing the last entry; glyphs that had no
    // advance get 0. The bounds below are treated the same way.
    m_advances.resize(m_glyphs.size(), 0);
    m_advances.back() = advance;
    m_glyphBounds.resize(m_glyphs.size(), VQRect(0, 0, 0, 0));
    m_glyphBounds.back() = bounds;
    // Marks the model as present, so Lock does not decode over it and SetFontInfo applies its
    // codes at once.
    m_parsed = true;
}

// Font information.

void VQRenderFontDef::SetFontInfo(VQRenderFontInfoDef* info) {
    // Setting the same object again must stop here, or the delete below would free the pointer
    // about to be kept.
    if (info == m_fontInfo) return;
    delete m_fontInfo;
    m_fontInfo = info;
    // A font not yet decoded has no glyphs to give codes to; ParseTagBody applies the information
    // later.
    if (m_fontInfo && m_parsed) ApplyFontInfo();
}

bool VQRenderFontDef::AttachFontInfo(VQRenderFontInfoDef& info, VQRenderDictionary& dictionary) {
    auto* font = VQDynamicCast<VQRenderFontDef>(dictionary.GetDefinition(info.GetFontId()));
    if (!font) return false;
    // From here the font owns the information and will delete it, so after a true result the
    // caller must not.
    font->SetFontInfo(&info);
    return true;
}

// Encoding.

bool VQRenderFontDef::EncodeTagBody() {
    // Built aside, so an encoder that throws leaves the stored body as it was.
    std::vector<uint8_t> body;
    try {
        if (m_tagCode == kTagFont)
            EncodeFont1(body);
        else
            EncodeFont2(body);
    } catch (const VQException&) {
        return false;
    }
    // Calls the base version by name, because the override would parse the header just written
    // back into name and flags.
    VQRenderDefinition::SetTagBody(body.data(), uint32_t(body.size()));
    if (m_tagBody.empty()) m_parsed = true;  // nothing to decode again
    return true;
}

void VQRenderFontDef::EncodeFont2(std::vector<uint8_t>& out) {
    // The glyph count is a 16-bit field; glyphs past 65535 are left out.
    const size_t count = std::min<size_t>(m_glyphs.size(), 0xFFFF);
    std::vector<uint32_t> starts(count);
    uint64_t total = 0;
    for (size_t i = 0; i < count; ++i) {
        VQRenderDefinition* glyph = m_glyphs[i];
        // Each shape needs its bytes before the offsets can be summed. The starts collected here
        // are relative to the first glyph; the table size is added when writing, once the offset
        // width is known.
        if (glyph && !glyph->HasTagBody()) glyph->EncodeTagBody();
        starts[i] = uint32_t(total);
        if (glyph) total += glyph->GetTagBody().size();
    }
    // The largest offset is that of the code table: all glyph bytes plus the narrow table of count
    // + 1 entries. With 100 glyphs and 65400 bytes, 65400 + 202 = 65602 exceeds 65535, so 4-byte
    // offsets are used and the table takes 404 bytes.
    if (total + 2 * count + 2 > 0xFFFF)
        m_fontFlags |= flagWideOffsets;
    else
        m_fontFlags &= ~uint32_t(flagWideOffsets);
    // Codes and kerning pairs are written below as 16-bit values whatever the font used before, so
    // the flag must be set before the flag byte goes out.
    m_fontFlags |= flagWideCodes;
    const bool wide = (m_fontFlags & flagWideOffsets) != 0;
    const uint32_t tableSize = uint32_t(wide ? 4 * count + 4 : 2 * count + 2);
    if (total + tableSize > 0xFFFFFFFFull) VQThrowArchiveException(VQArchiveException::badFormat);
    // The format holds one code per glyph, so where several codes share a glyph only the lowest is
    // written.
    const std::vector<uint32_t> codes = GetCodeTable();
    const std::string name = NameToBytes(m_fontName);
    out = EncodeWith([&](VQArchive& a) {
        a.WriteU8(Font2ByteFromFontFlags(m_fontFlags));
        a.WriteU8(0);
        a.WriteU8(uint8_t(name.size()));
        a.Write(name.data(), uint32_t(name.size()));
        a.WriteU16(uint16_t(count));
        for (size_t i = 0; i < count; ++i) {
            if (wide)
                a.WriteU32(starts[i] + tableSize);
            else
                a.WriteU16(uint16_t(starts[i] + tableSize));
        }
        // The extra entry points at the code table and also serves as the end of the last glyph
        // when decoding.
        if (wide)
            a.WriteU32(uint32_t(total) + tableSize);
        else
            a.WriteU16(uint16_t(total + tableSize));
        for (size_t i = 0; i < count; ++i) {
            // A null glyph added nothing to the total, so writing nothing keeps the offsets right;
            // decoding gives it an empty body.
            if (!m_glyphs[i]) continue;
            const std::vector<uint8_t>& glyph = m_glyphs[i]->GetTagBody();
            if (!glyph.empty()) a.Write(glyph.data(), uint32_t(glyph.size()));
        }
        for (size_t i = 0; i < count; ++i) a.WriteU16(uint16_t(codes[i]));
        // Leaves only the lambda; the body then ends after the codes.
        if (!(m_fontFlags & flagHasLayout)) return;
        a.WriteU16(uint16_t(m_ascent));
        a.WriteU16(uint16_t(m_descent));
        a.WriteU16(uint16_t(m_leading));
        // Missing advances, and bounds below, are written as zeros, because the decoder expects
        // exactly one entry per glyph.
        for (size_t i = 0; i < count; ++i) a.WriteU16(uint16_t(i < m_advances.size() ? m_advances[i] : 0));
        for (size_t i = 0; i < count; ++i) a << (i < m_glyphBounds.size() ? m_glyphBounds[i] : VQRect(0, 0, 0, 0));
        const size_t pairs = std::min<size_t>(m_kerning.size(), 0xFFFF);
        a.WriteU16(uint16_t(pairs));
        for (size_t i = 0; i < pairs; ++i) {
            a.WriteU16(uint16_t(m_kerning[i].code1));
            a.WriteU16(uint16_t(m_kerning[i].code2));
            // The cast keeps the two's complement bits, so -50 is written as 65486 and ReadS16
            // returns -50.
            a.WriteU16(uint16_t(m_kerning[i].adjustment));
        }
    });
}

void VQRenderFontDef::EncodeFont1(std::vector<uint8_t>& out) {
    const size_t count = m_glyphs.size();
    // Offsets count from the start of the body, so the first glyph begins right after the table.
    // With 3 glyphs that is 6, the value from which ParseDefineFontGlyphs derives the count.
    uint64_t position = 2 * count;
    std::vector<uint32_t> starts(count);
    for (size_t i = 0; i < count; ++i) {
        VQRenderDefinition* glyph = m_glyphs[i];
        if (glyph && !glyph->HasTagBody()) glyph->EncodeTagBody();
        starts[i] = uint32_t(position);
        if (glyph) position += glyph->GetTagBody().size();
    }
    // Offsets of a DefineFont are 16-bit: a font whose glyphs do not fit cannot be written.
    if (count > 0 && starts.back() > 0xFFFF) VQThrowArchiveException(VQArchiveException::badFormat);
    out = EncodeWith([&](VQArchive& a) {
        for (uint32_t start : starts) a.WriteU16(uint16_t(start));
        for (VQRenderDefinition* glyph : m_glyphs) {
            if (!glyph) continue;
            const std::vector<uint8_t>& bytes = glyph->GetTagBody();
            if (!bytes.empty()) a.Write(bytes.data(), uint32_t(bytes.size()));
        }
    });
}

// Copies, remapping and dependencies.

void VQRenderFontDef::CopyModelFrom(const VQRenderFontDef& other) {
    const std::vector<uint32_t> codes = other.GetCodeTable();
    for (size_t i = 0; i < other.m_glyphs.size(); ++i) {
        // Each glyph is cloned because AddGlyph writes id, bounds and flags into the shape it is
        // given.
        VQRenderDefinition* glyph = other.m_glyphs[i] ? other.m_glyphs[i]->Clone() : nullptr;
        VQRect bounds(0, 0, 0, 0);
        if (i < other.m_glyphBounds.size()) bounds = other.m_glyphBounds[i];
        AddGlyph(glyph, codes[i], i < other.m_advances.size() ? other.m_advances[i] : 0, bounds);
    }
    // Overwrites what AddGlyph built up. It padded short tables, kept one code per glyph and
    // mapped code 0 to glyphs that had none; the plain copies restore the exact tables.
    m_advances = other.m_advances;
    m_glyphBounds = other.m_glyphBounds;
    m_codeMap = other.m_codeMap;
    m_kerning = other.m_kerning;
}

VQRenderDefinition* VQRenderFontDef::Clone() const {
    auto* copy = new VQRenderFontDef;
    copy->CopyBase(*this);
    copy->m_ascent = m_ascent;
    copy->m_descent = m_descent;
    copy->m_fontFlags = m_fontFlags;
    copy->m_fontName = m_fontName;
    copy->m_language = m_language;
    copy->m_leading = m_leading;
    // A font built in memory has no body to decode again: it keeps its glyphs.
    if (m_tagBody.empty()) copy->CopyModelFrom(*this);
    copy->SetRefCounted();
    return copy;
}

void VQRenderFontDef::ApplyIdRemap(const VQMapDWordToDWord& idMap) {
    if (!(m_flags & flagRemapPending)) return;
    // The base runs first so that m_id is final when it is handed to the font information, which
    // names its font by id.
    VQRenderDefinition::ApplyIdRemap(idMap);
    if (m_fontInfo) m_fontInfo->SetFontId(m_id);
}

void VQRenderFontDef::CollectDependencies(VQLitePtrList& walk, const VQMapStringToDWord* exclusions) {
    // A font already written or visited is left out before its information is touched, so the
    // information is not collected a second time through it.
    if (m_flags & (flagWritten | flagVisited)) return;
    if (m_fontInfo) {
        m_fontInfo->SetFontId(m_id);
        m_fontInfo->CollectDependencies(walk, exclusions);
    }
    VQRenderDefinition::CollectDependencies(walk, exclusions);
}
