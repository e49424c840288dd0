// Text field definitions: one table of DefineEditText bodies (each optional field) drives
// the reader and the writer; the published flags; undo of the properties; remapping.
#include <gtest/gtest.h>

#include "foundation/undo/VQUndoHistory.h"
#include "foundation/undo/VQUndoManager.h"
#include "swf/tests/MovieFixture.h"
#include "swf/tests/TextTestSupport.h"
#include "swf/text/VQRenderTextFieldDef.h"

namespace {

struct EditCase {
    const char* what;
    Bytes body;
    uint32_t flags;
    int32_t fontId, fontHeight;
    uint32_t color;
    int32_t maxLength;
    int32_t align, leftMargin, rightMargin, indent, leading;
    const char16_t* variable;
    const char16_t* text;
    const char16_t* fontClass;
};

Bytes EditBody(uint16_t flags, const Bytes& fields, const std::string& variable, const std::string& text) {
    Bytes b;
    PutU16(b, 9);
    PutRect(b, 13, -40, 4000, -40, 600);
    PutU16(b, flags);
    b.insert(b.end(), fields.begin(), fields.end());
    b.insert(b.end(), variable.begin(), variable.end());
    b.push_back(0);
    if (flags & 0x0080) {
        b.insert(b.end(), text.begin(), text.end());
        b.push_back(0);
    }
    return b;
}

std::vector<EditCase> EditCases() {
    Bytes font = {0x05, 0x00, 0xF0, 0x00};                    // font 5, height 240
    Bytes color = {0x10, 0x20, 0x30, 0x40};                   // RGBA
    Bytes maxLength = {0x20, 0x00};                           // 32
    Bytes layout = {0x02, 0x28, 0x00, 0x3C, 0x00, 0x14, 0x00, 0xF6, 0xFF};  // centre, 40, 60, 20, -10
    Bytes fontClass = {'M', 'y', 'F', 'o', 'n', 't', 0x00, 0x2C, 0x01};     // class, height 300
    Bytes all = font;
    all.insert(all.end(), color.begin(), color.end());
    all.insert(all.end(), maxLength.begin(), maxLength.end());
    all.insert(all.end(), layout.begin(), layout.end());
    return {
        {"font and text", EditBody(0x0081, font, "", "hello"), 0x0081, 5, 240, 0x000000FF, 0, 0, 0, 0, 0, 0, u"",
         u"hello", u""},
        {"colour", EditBody(0x0004, color, "v", ""), 0x0004, -4, 0, 0x10203040, 0, 0, 0, 0, 0, 0, u"v", u"", u""},
        {"max length", EditBody(0x0002, maxLength, "", ""), 0x0002, -4, 0, 0x000000FF, 32, 0, 0, 0, 0, 0, u"", u"",
         u""},
        {"layout", EditBody(0x2000, layout, "_root.x", ""), 0x2000, -4, 0, 0x000000FF, 0, 2, 40, 60, 20, -10,
         u"_root.x", u"", u""},
        {"font class", EditBody(0x8000, fontClass, "", ""), 0x8000, -4, 300, 0x000000FF, 0, 0, 0, 0, 0, 0, u"", u"",
         u"MyFont"},
        {"everything, UTF-8 texts, the other flags", EditBody(0x7FFF, all, "n\xC3\xA4me", "\xE2\x82\xAC 5"), 0x7FFF, 5,
         240, 0x10203040, 32, 2, 40, 60, 20, -10, u"n\u00E4me", u"\u20AC 5", u""},
    };
}

VQRenderTextFieldDef* ReadField(const Bytes& body) { return ReadTagAs<VQRenderTextFieldDef>(37, body); }

}  // namespace

TEST(VQRenderTextFieldDef, ReadsAndWritesTheTable) {
    for (const EditCase& c : EditCases()) {
        SCOPED_TRACE(c.what);
        VQRenderTextFieldDef* field = ReadField(c.body);
        ASSERT_TRUE(field);
        EXPECT_EQ(field->GetId(), 9);
        EXPECT_EQ(field->GetBoundsField(), VQRect(-40, -40, 4000, 600));
        EXPECT_EQ(field->GetEditFlags(), c.flags);
        EXPECT_EQ(field->GetFontId(), c.fontId);
        EXPECT_EQ(field->GetFontHeight(), c.fontHeight);
        EXPECT_EQ(field->GetTextColor(), c.color);
        EXPECT_EQ(field->GetMaxLength(), c.maxLength);
        EXPECT_EQ(field->GetAlign(), c.align);
        EXPECT_EQ(field->GetLeftMargin(), c.leftMargin);
        EXPECT_EQ(field->GetRightMargin(), c.rightMargin);
        EXPECT_EQ(field->GetIndent(), c.indent);
        EXPECT_EQ(field->GetLeading(), c.leading);
        EXPECT_EQ(field->GetVariableName(), VQString(c.variable));
        EXPECT_EQ(field->GetInitialText(), VQString(c.text));
        EXPECT_EQ(field->GetFontClass(), VQString(c.fontClass));
        EXPECT_EQ(WrittenBody(*field), c.body);
        // The document form reads back the same field.
        const Bytes document = WriteBytes([&](VQArchive& a) { a.WriteObject(field); }, 0);
        VQObject* object = nullptr;
        ReadBytes(document, [&](VQArchive& a) { object = a.ReadObject(); }, 0);
        auto* back = VQDynamicCast<VQRenderTextFieldDef>(object);
        ASSERT_TRUE(back);
        EXPECT_EQ(WrittenBody(*back), c.body);
        delete back;
        delete field;
    }
}

TEST(VQRenderTextFieldDef, APublishingDictionaryWritesTheFieldReadOnly) {
    LoadedMovie movie;
    VQRenderTextFieldDef* field = ReadField(EditCases()[0].body);
    field->SetRefCounted();
    field->SetDictionary(movie.dictionary);
    movie.dictionary->SetDefinition(9, field);
    movie.dictionary->SetFlags(VQRenderDictionary::kFlagPublishing);
    const Bytes written = WrittenBody(*field);
    EXPECT_EQ(written[10] | written[11] << 8, 0x0081 | 0x1108);  // after id and bounds
    EXPECT_EQ(field->GetEditFlags(), 0x0081u);
}

TEST(VQRenderTextFieldDef, TextsStopAtTheEndOfTheTag) {
    // A variable name without its terminator ends with the tag.
    Bytes body = EditBody(0x0000, {}, "abc", "");
    body.pop_back();
    VQRenderTextFieldDef* field = ReadField(body);
    ASSERT_TRUE(field);
    EXPECT_EQ(field->GetVariableName(), u"abc");
    delete field;
}

TEST(VQRenderTextFieldDef, UndoRestoresEachProperty) {
    VQUndoHistory history;
    history.Activate(true);
    auto* field = new VQRenderTextFieldDef;
    field->SetRefCounted();
    field->AddRef();
    VQBeginUndoTransaction(u"edit");
    field->SetSettingB(7);
    field->SetFontHeight(240);
    field->SetTextColor(0xFF0000FF);
    field->SetEditFlags(0x0081);
    field->SetInitialText(u"abc");
    field->SetAlign(2);
    VQEndUndoTransaction();
    // The first height also set settings C and D; a later one leaves them.
    EXPECT_EQ(field->GetSettingC(), 240);
    EXPECT_EQ(field->GetSettingD(), 240);
    VQBeginUndoTransaction(u"again");
    field->SetFontHeight(300);
    field->SetSettingB(9);
    VQEndUndoTransaction();
    EXPECT_EQ(field->GetSettingC(), 240);
    VQUndoLastTransaction();
    EXPECT_EQ(field->GetSettingB(), 7);
    EXPECT_EQ(field->GetFontHeight(), 240);
    VQUndoLastTransaction();
    EXPECT_EQ(field->GetSettingB(), 0);
    EXPECT_EQ(field->GetFontHeight(), 0);
    EXPECT_EQ(field->GetTextColor(), 0x000000FFu);
    EXPECT_EQ(field->GetEditFlags(), 0u);
    EXPECT_EQ(field->GetInitialText(), u"");
    EXPECT_EQ(field->GetAlign(), 0);
    VQRedoLastTransaction();
    EXPECT_EQ(field->GetTextColor(), 0xFF0000FFu);
    EXPECT_EQ(field->GetInitialText(), u"abc");
    history.Deactivate(true);
    history.Clear();
    field->Release();
}

TEST(VQRenderTextFieldDef, RemapsItsFontOnlyThroughTheMap) {
    VQMapDWordToDWord map;
    map[5] = 12;
    VQRenderTextFieldDef* field = ReadField(EditCases()[0].body);
    field->ApplyIdRemap(map);
    EXPECT_EQ(field->GetFontId(), 12);
    VQMapDWordToDWord other;
    other[6] = 13;
    field->ApplyIdRemap(other);
    EXPECT_EQ(field->GetFontId(), 12);
    VQRenderTextFieldDef none;
    VQMapDWordToDWord all;
    all[uint32_t(-4)] = 1;
    none.ApplyIdRemap(all);
    EXPECT_EQ(none.GetFontId(), VQRenderTextFieldDef::kNoFont);
    delete field;
}
