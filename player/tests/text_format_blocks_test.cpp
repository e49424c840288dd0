// The stored forms of text with its format runs (block lists, class 1121, and their
// blocks, class 1120): every byte both ways, their refusals, and the fonts a block marks
// for publishing.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/archive/VQArchive.h"
#include "foundation/errors/VQException.h"
#include "foundation/io/VQMemoryFile.h"
#include "player/text/VQRenderActionTextFormatBlockList.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/text/VQRenderFontDef.h"

namespace {

using Bytes = std::vector<uint8_t>;
using TF = VQRenderActionTextFormat;

// Runs the writer against a growing memory file and returns a copy of what it wrote, so the result
// outlives the file. The inner scope closes and destroys the archive before the file is read, so
// bytes it might still be buffering can't be missing from the result.
Bytes Store(const std::function<void(VQArchive&)>& write) {
    VQMemoryFile file(256, 256);
    {
        VQArchive archive(&file, VQArchive::store);
        write(archive);
        archive.Close();
    }
    return Bytes(file.GetData(), file.GetData() + file.GetLength());
}

// Takes the bytes by value because the file needs a writable pointer, while callers pass const
// vectors. The parameter lives until the function returns, so the buffer stays valid for as long
// as the file and the archive use it.
void Load(Bytes bytes, const std::function<void(VQArchive&)>& read) {
    VQMemoryFile file(bytes.data(), uint32_t(bytes.size()), false);
    VQArchive archive(&file, VQArchive::load);
    read(archive);
}

// Little-endian fields as the archive writes them.
struct ByteBuilder {
    Bytes bytes;
    ByteBuilder& U8(uint8_t v) {
        bytes.push_back(v);
        return *this;
    }
    // The low byte goes first, so 0xFFFE becomes FE FF. U32 builds on this and writes 0x11223344
    // as 44 33 22 11.
    ByteBuilder& U16(uint16_t v) { return U8(uint8_t(v)).U8(uint8_t(v >> 8)); }
    ByteBuilder& U32(uint32_t v) { return U16(uint16_t(v)).U16(uint16_t(v >> 16)); }
    // An archive string: 0xFF, 0xFFFE, the length (short form), UTF-16LE.
    ByteBuilder& Text(const char16_t* text) {
        const VQString s(text);
        // The length is cut to one byte, so this suits only short strings. It counts UTF-16 units,
        // not bytes: "ab" gives FF FE FF 02 61 00 62 00, eight bytes in all.
        U8(0xFF).U16(0xFFFE).U8(uint8_t(s.GetLength()));
        for (int i = 0; i < s.GetLength(); ++i) U16(s[i]);
        return *this;
    }
    ByteBuilder& Append(const Bytes& more) {
        bytes.insert(bytes.end(), more.begin(), more.end());
        return *this;
    }
};

// Passes only if reading a list from the bytes throws an archive exception with this cause. A read
// that succeeds is reported as a failure, and an exception of another type leaves the helper and
// fails the calling test.
void ExpectCause(const Bytes& bytes, int32_t cause) {
    try {
        Load(bytes, [](VQArchive& archive) {
            VQRenderActionTextFormatBlockList list;
            list.Serialize(archive);
        });
        ADD_FAILURE() << "the list was read";
    } catch (const VQArchiveException& e) {
        EXPECT_EQ(e.m_cause, cause);
    }
}

// Sets bold besides the three arguments, so a stored format carries a number, a colour, a string
// and a boolean. The colour is given as 0xRRGGBB without alpha.
TF FormatWith(double size, int32_t color, const char16_t* font) {
    TF format;
    format.SetProperty(TF::kSize, VQRenderActionObject(size));
    format.SetProperty(TF::kColor, VQRenderActionObject(color));
    format.SetProperty(TF::kFont, VQRenderActionObject(font));
    format.SetProperty(TF::kBold, VQRenderActionObject(true));
    return format;
}

TEST(TextFormatBlocks, AListWithoutBlocksHasTheDocumentedBytes) {
    VQRenderActionTextFormatBlockList list;
    list.text = u"ab";
    list.background = true;
    list.backgroundColor = 0x11223344;
    list.borderColor = 0xAABBCCDD;
    // Both colours are stored whatever their flags say: the border is off here, yet its colour is
    // written and read back. The closing 16-bit zero is the block count.
    const Bytes expected = ByteBuilder()
                               .U32(1)
                               .Text(u"ab")
                               .U8(1)
                               .U32(0x11223344)
                               .U8(0)
                               .U32(0xAABBCCDD)
                               .U16(0)
                               .bytes;
    const Bytes stored = Store([&](VQArchive& archive) { list.Serialize(archive); });
    EXPECT_EQ(stored, expected);

    VQRenderActionTextFormatBlockList loaded;
    Load(expected, [&](VQArchive& archive) { loaded.Serialize(archive); });
    EXPECT_EQ(loaded.text, VQString(u"ab"));
    EXPECT_TRUE(loaded.background);
    EXPECT_EQ(loaded.backgroundColor, 0x11223344u);
    EXPECT_FALSE(loaded.border);
    EXPECT_EQ(loaded.borderColor, 0xAABBCCDDu);
    EXPECT_TRUE(loaded.blocks.empty());
}

TEST(TextFormatBlocks, BlocksFollowTheListUntaggedWithTheirRangesAndFormats) {
    VQRenderActionTextFormatBlockList list;
    list.text = u"abc";
    list.border = true;
    // The returned pointer is still used after the second AddBlock and after the list has been
    // stored, so adding a block must not move the ones already there.
    VQRenderActionTextFormatBlock* first = list.AddBlock();
    first->begin = 0;
    first->end = 1;
    first->SetFormat(FormatWith(12, 0xFF0000, u"_sans"));
    VQRenderActionTextFormatBlock* second = list.AddBlock();
    second->begin = 1;
    second->end = 3;
    second->SetFormat(FormatWith(24, 0x00FF00, u"_serif"));

    // The format body is the TextFormat's own stored form.
    const Bytes firstFormat = Store([&](VQArchive& archive) { first->format.Serialize(archive); });
    const Bytes secondFormat = Store([&](VQArchive& archive) { second->format.Serialize(archive); });
    // The formats are spliced in from their own Serialize, so this pins the framing around them
    // and not their contents. A block is its version, begin, end and format, with no class tag in
    // between. The ranges meet at 1, and the last ends at 3, the length of the text.
    const Bytes expected = ByteBuilder()
                               .U32(1)
                               .Text(u"abc")
                               .U8(0)
                               .U32(0x000000FF)
                               .U8(1)
                               .U32(0x000000FF)
                               .U16(2)
                               .U32(1)
                               .U32(0)
                               .U32(1)
                               .Append(firstFormat)
                               .U32(1)
                               .U32(1)
                               .U32(3)
                               .Append(secondFormat)
                               .bytes;
    EXPECT_EQ(Store([&](VQArchive& archive) { list.Serialize(archive); }), expected);

    VQRenderActionTextFormatBlockList loaded;
    Load(expected, [&](VQArchive& archive) { loaded.Serialize(archive); });
    ASSERT_EQ(loaded.blocks.size(), 2u);
    EXPECT_EQ(loaded.blocks.front().begin, 0);
    EXPECT_EQ(loaded.blocks.front().end, 1);
    EXPECT_EQ(loaded.blocks.back().begin, 1);
    EXPECT_EQ(loaded.blocks.back().end, 3);
    EXPECT_TRUE(TextFormatsEqual(loaded.blocks.front().format, first->format));
    EXPECT_TRUE(TextFormatsEqual(loaded.blocks.back().format, second->format));
    // The colour word holds the alpha in its low byte: 0x00FF00 moves up by eight bits and gets FF
    // below it, which gives 0x00FF00FF.
    EXPECT_EQ(loaded.blocks.back().format.GetColorWord(), 0x00FF00FFu);
    // What was read writes back the same bytes.
    EXPECT_EQ(Store([&](VQArchive& archive) { loaded.Serialize(archive); }), expected);

    // A copy holds copies of the blocks.
    VQRenderActionTextFormatBlockList copy(loaded);
    // Changes the source after the copy was made. Had the two shared a format, the copy would now
    // report 48 and its stored bytes would differ from the expected ones.
    loaded.blocks.front().format.SetProperty(TF::kSize, VQRenderActionObject(48.0));
    EXPECT_EQ(copy.blocks.front().format.GetProperty(TF::kSize).ToNumber(), 12);
    EXPECT_EQ(Store([&](VQArchive& archive) { copy.Serialize(archive); }), expected);
}

TEST(TextFormatBlocks, AListStoredAsAnObjectComesBackByItsClassId) {
    VQRenderActionTextFormatBlockList list;
    list.text = u"x";
    list.AddBlock()->end = 1;
    // WriteObject records the class along with the contents, unlike the direct Serialize calls
    // above, and the reader relies on that to check what it is about to create.
    const Bytes bytes = Store([&](VQArchive& archive) { archive.WriteObject(&list); });
    VQRenderActionTextFormatBlockList* loaded = nullptr;
    Load(bytes, [&](VQArchive& archive) { loaded = VQRenderActionTextFormatBlockList::ReadTextFormatBlockList(archive); });
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->text, VQString(u"x"));
    ASSERT_EQ(loaded->blocks.size(), 1u);
    EXPECT_EQ(loaded->blocks.front().end, 1);
    // The reader hands over a heap object that the caller must delete.
    delete loaded;

    // Another class where a list is expected is refused before anything is made.
    VQRenderActionTextFormatBlock block;
    const Bytes other = Store([&](VQArchive& archive) { archive.WriteObject(&block); });
    try {
        // The delete matters only if the read wrongly succeeds; the expected exception leaves the
        // lambda before it.
        Load(other, [](VQArchive& archive) { delete VQRenderActionTextFormatBlockList::ReadTextFormatBlockList(archive); });
        ADD_FAILURE() << "a block was read as a list";
    } catch (const VQArchiveException& e) {
        EXPECT_EQ(e.m_cause, VQArchiveException::badClass);
    }
}

TEST(TextFormatBlocks, UnknownVersionsAndShortDataAreRefused) {
    VQRenderActionTextFormatBlockList list;
    list.text = u"ab";
    list.AddBlock()->end = 2;
    const Bytes good = Store([&](VQArchive& archive) { list.Serialize(archive); });
    // Offsets: the list's version at 0; the text is 4 + 2 * 2 bytes; the flags and colours
    // 10; the count 2; then the block's version, begin and end, then the format's version.
    const size_t blockVersion = 4 + 8 + 10 + 2;
    // The block's version sits at 4 + 8 + 10 + 2 = 24. The version, begin and end take four bytes
    // apiece, so the format's version is at 36.
    const size_t formatVersion = blockVersion + 12;
    for (size_t at : {size_t(0), blockVersion, formatVersion}) {
        Bytes bad = good;
        // Versions are little-endian, so changing the first byte is enough to turn a stored 1 into
        // 2.
        bad[at] = 2;
        ExpectCause(bad, VQArchiveException::badSchema);
    }
    // A count far beyond the data ends with the data, not with a huge allocation.
    Bytes huge(good.begin(), good.begin() + blockVersion - 2);
    // These six bytes replace the two-byte count: FF FF, then 0x7FFFFFFF in little-endian order.
    // If FF FF alone were taken as the count, the rest would be read as a block version and
    // refused as badSchema, so expecting endOfFile also checks that they belong to the count.
    huge.insert(huge.end(), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F});
    ExpectCause(huge, VQArchiveException::endOfFile);
    // The format comes last, so the cut falls inside it and everything before it still reads
    // normally.
    ExpectCause(Bytes(good.begin(), good.end() - 3), VQArchiveException::endOfFile);
}

// Provides a dictionary with a single font, id 7, whose font name and export name are both
// "Exported". Every test gets a fresh pair, so marks left by one can't affect another. The tests
// hold a reference to the dictionary only and must not use the font after TearDown.
class MarkedFont : public ::testing::Test {
protected:
    void SetUp() override {
        dictionary = new VQRenderDictionary;
        dictionary->SetRefCounted();
        dictionary->AddRef();
        font = new VQRenderFontDef(7, dictionary);
        font->SetRefCounted();
        font->SetFontName(u"Exported");
        dictionary->SetDefinition(7, font);
        dictionary->SetExportName(u"Exported", 7);
    }
    void TearDown() override { dictionary->Release(); }

    VQRenderDictionary* dictionary = nullptr;
    VQRenderFontDef* font = nullptr;
};

TEST_F(MarkedFont, ABlockMarksTheFontItsFormatNames) {
    VQRenderActionTextFormatBlock block;
    block.format.SetProperty(TF::kFont, VQRenderActionObject(u"Exported"));
    // The format has only a name here, so the font has to be found through the dictionary. Passing
    // false marks it without asking for a new id.
    block.MarkFontForExport(dictionary, false);
    EXPECT_TRUE(font->IsMarked());
    EXPECT_TRUE(font->HasFlag(VQRenderDefinition::flagExportedEarly));
    EXPECT_FALSE(font->HasFlag(VQRenderDefinition::flagRemapPending));

    // With a new id the font moves to an id of the dictionary's counter.
    VQRenderActionTextFormatBlock withDefinition;
    withDefinition.format.SetFontDef(font);
    // This time the format holds the font itself. The font is already marked by the first call, so
    // an existing mark must not stop the new id from being assigned.
    withDefinition.MarkFontForExport(dictionary, true);
    EXPECT_TRUE(font->HasFlag(VQRenderDefinition::flagRemapPending));
    EXPECT_NE(font->GetRemappedId(), -1);
}

TEST_F(MarkedFont, AFontTheDictionaryDoesNotHoldUnderItsIdStaysUnmarked) {
    VQRenderActionTextFormatBlock block;
    block.format.SetProperty(TF::kFont, VQRenderActionObject(u"Missing"));
    block.MarkFontForExport(dictionary, true);
    // A name that finds nothing must not fall back to the one font the dictionary does hold.
    EXPECT_FALSE(font->IsMarked());

    // The dictionary has no definition under id 9, so holding the font directly in the format
    // isn't enough to get it marked.
    VQRenderFontDef stranger(9, nullptr);
    block.format.SetFontDef(&stranger);
    block.MarkFontForExport(dictionary, true);
    EXPECT_FALSE(stranger.IsMarked());
    // The stranger is declared after the block and is therefore destroyed first. Clearing the
    // pointer keeps the block's format from referring to a dead font when it is destroyed in turn.
    block.format.ClearFontDef(false);
}

}  // namespace
