// TextFormat: the script class and what text fields read of a format (alignment code,
// colour word, tab stops in twips, leading kept in proportion to size, merging,
// intersecting, the stored form).

#include "script/tests/script_test_support.h"

#include "foundation/archive/VQArchive.h"
#include "foundation/errors/VQException.h"
#include "foundation/io/VQMemoryFile.h"
#include "script/builtins/VQRenderActionArray.h"
#include "script/builtins/VQRenderActionTextFormat.h"
#include "script/exec/VQActionCalls.h"
#include "script/player/VQActionPlayer.h"
#include "script/value/VQActionHeap.h"
#include "script/value/VQRenderActionVariable.h"
#include "swf/text/VQRenderFontDef.h"

namespace {

using TF = VQRenderActionTextFormat;

// tf = new TextFormat(arguments...), kept as _global.tf.
A& NewTextFormat(A& a, std::initializer_list<A::Item> arguments) {
    a.Push("_global").GetVariable().Push("tf");
    std::vector<A::Item> args(arguments);
    for (auto it = args.rbegin(); it != args.rend(); ++it) a.Push({*it});
    a.Push(int32_t(args.size())).Push("TextFormat").NewObject();
    return a.SetMember();
}

A& TraceMember(A& a, const char* member) { return a.Push("tf").GetVariable().Push(member).GetMember().Trace(); }

A& SetTfMember(A& a, const char* member, A::Item value) {
    return a.Push("tf").GetVariable().Push(member).Push({value}).SetMember();
}

// A counted format held for the test's duration.
struct HeldFormat {
    explicit HeldFormat(VQActionPlayer* player) : value(TF::Create(player)) {}
    TF* operator->() const { return TF::From(&value); }
    TF& operator*() const { return *TF::From(&value); }
    VQRenderActionObject value;
};

VQRenderActionObject Number(double d) { return VQRenderActionObject(d); }
VQRenderActionObject Text(const char16_t* text) { return VQRenderActionObject(text); }

}  // namespace

class TextFormatTest : public ScriptTest {
protected:
    TF* GlobalFormat() {
        VQRenderActionObject value;
        if (!player.GetGlobalObject()->GetMember(u"tf", value)) return nullptr;
        held = value;
        return TF::From(&held);
    }
    VQRenderActionObject held;
};

TEST_F(TextFormatTest, ConstructorArgumentsSetNothingAndTheCallbacksGiveUndefined) {
    A a;
    NewTextFormat(a, {"Arial", 12.0});
    TraceMember(a, "font");
    TraceMember(a, "size");
    a.Push("tf").GetVariable().Push("tabStops").GetMember().Push("length").GetMember().Trace();
    a.Push("abc").Push(1).Push("tf").GetVariable().Push("getTextExtent").CallMethod().Trace();
    a.Push("x").Push(1).Push("TextFormat").CallFunction().Trace();
    a.Push("tf").GetVariable().TypeOf().Trace();
    EXPECT_EQ(Run(a), "undefined\nundefined\n0\nundefined\nundefined\nobject\n");
    TF* format = GlobalFormat();
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->GetType(), kActionTextFormat);
    EXPECT_EQ(format->GetColorWord(), 0x000000FFu);
    EXPECT_EQ(format->GetAlignmentCode(), 0);
}

TEST_F(TextFormatTest, SettersKeepTheDerivedValues) {
    const struct {
        A::Item color;
        uint32_t word;
        const char* traced;
    } colors[] = {
        {double(0xFF0000), 0xFF0000FFu, "16711680\n"},
        {"red", 0x000000FFu, "red\n"},
        {double(0x123456) + 0.75, 0x123456FFu, "1193046.75\n"},
    };
    for (const auto& c : colors) {
        A a;
        NewTextFormat(a, {});
        SetTfMember(a, "color", c.color);
        TraceMember(a, "color");
        EXPECT_EQ(Run(a), c.traced);
        EXPECT_EQ(GlobalFormat()->GetColorWord(), c.word) << c.traced;
    }

    // tabStops takes a copy of an array and ignores anything else.
    A a;
    NewTextFormat(a, {});
    a.Push("tf").GetVariable().Push("tabStops").Push(20.7).Push(10.0).Push(2).InitArray().SetMember();
    a.Push("tf").GetVariable().Push("tabStops").Push(5.0).SetMember();
    TraceMember(a, "tabStops");
    // Plain properties store what they are given.
    SetTfMember(a, "align", "CENTER");
    SetTfMember(a, "bold", true);
    TraceMember(a, "align");
    TraceMember(a, "bold");
    EXPECT_EQ(Run(a), "10,20.7\nCENTER\ntrue\n");
    TF* format = GlobalFormat();
    // The alignment code and the tab stops in twips follow on a merge.
    EXPECT_EQ(format->GetAlignmentCode(), 0);
    EXPECT_TRUE(format->GetTabStops().empty());
    HeldFormat merged(&player);
    merged->MergeFrom(*format);
    EXPECT_EQ(merged->GetAlignmentCode(), 2);
    EXPECT_EQ(merged->GetTabStops(), (std::vector<int32_t>{200, 400}));
}

TEST_F(TextFormatTest, ASetterOnAnObjectThatOnlyInheritsStoresNothing) {
    A a;
    NewTextFormat(a, {});
    // o.__proto__ = TextFormat.prototype; o.size = 12
    a.Push("o").Push(0).InitObject().SetVariable();
    a.Push("o").GetVariable().Push("__proto__").Push("TextFormat").GetVariable().Push("prototype").GetMember().SetMember();
    a.Push("o").GetVariable().Push("size").Push(12.0).SetMember();
    a.Push("o").GetVariable().Push("size").GetMember().Trace();
    EXPECT_EQ(Run(a), "undefined\n");

    VQRenderActionObject prototype, accessor;
    VQRenderActionObject textFormatClass;
    ASSERT_TRUE(player.GetGlobalObject()->GetMember(u"TextFormat", textFormatClass));
    ASSERT_TRUE(textFormatClass.Dereference()->GetMember(u"prototype", prototype));
    VQRenderActionVariable* size = prototype.Dereference()->FindOwnMember(u"size");
    ASSERT_NE(size, nullptr);
    VQRenderActionObject* plain = VQRenderActionObject::NewObject(&player);
    VQRenderActionObject plainHeld(plain);
    EXPECT_FALSE(VQActionInvokeSetter(player.GetContext(), size->m_value, plain, Number(12)));
    HeldFormat format(&player);
    EXPECT_TRUE(VQActionInvokeSetter(player.GetContext(), size->m_value, &*format, Number(12)));
    EXPECT_EQ(format->GetProperty(TF::kSize).GetNumber(), 12);
}

TEST_F(TextFormatTest, LeadingFollowsSizeWhileARatioIsKept) {
    HeldFormat format(&player);
    format->SetProperty(TF::kSize, Number(20));
    format->SetLeading(30);
    EXPECT_DOUBLE_EQ(format->GetLeadingRatio().GetNumber(), 1.5);
    format->SetProperty(TF::kSize, Number(40));
    EXPECT_EQ(format->GetProperty(TF::kLeading).GetNumber(), 60);

    // Setting leading itself drops the ratio: size no longer moves it.
    format->SetProperty(TF::kLeading, Number(7));
    EXPECT_TRUE(format->GetLeadingRatio().IsUndefined());
    format->SetProperty(TF::kSize, Number(80));
    EXPECT_EQ(format->GetProperty(TF::kLeading).GetNumber(), 7);

    format->SetLeadingRatio(0.5);
    EXPECT_EQ(format->GetProperty(TF::kLeading).GetNumber(), 40);
    format->SetLeadingRatio(0);
    EXPECT_TRUE(format->GetLeadingRatio().IsUndefined());
    EXPECT_EQ(format->GetProperty(TF::kLeading).GetNumber(), 0);
    format->SetLeading(0);
    EXPECT_TRUE(format->GetLeadingRatio().IsUndefined());
}

TEST_F(TextFormatTest, MergeTakesWhatIsGiven) {
    // tf.leading = 10 then tf.size = 20, merged into another format.
    HeldFormat source(&player), target(&player);
    source->SetProperty(TF::kLeading, Number(10));
    source->SetProperty(TF::kSize, Number(20));
    source->SetProperty(TF::kColor, Number(0x00FF00));
    source->SetProperty(TF::kBold, VQRenderActionObject(nullptr));  // null: not given
    target->SetProperty(TF::kBold, VQRenderActionObject(true));
    target->SetProperty(TF::kUrl, Text(u"keep"));
    target->MergeFrom(*source);
    EXPECT_EQ(target->GetProperty(TF::kLeading).GetNumber(), 10);
    EXPECT_EQ(target->GetProperty(TF::kSize).GetNumber(), 20);
    EXPECT_EQ(target->GetColorWord(), 0x00FF00FFu);
    EXPECT_TRUE(target->GetProperty(TF::kBold).GetBoolean());
    EXPECT_EQ(target->GetProperty(TF::kUrl).GetString(), VQString(u"keep"));

    // The alignment code comes from align's text, ignoring case; a number gives 0.
    const struct {
        VQRenderActionObject align;
        int32_t code;
    } aligns[] = {{Text(u"right"), 1}, {Text(u"Center"), 2}, {Text(u"JUSTIFY"), 3}, {Text(u"left"), 0},
                  {Text(u"middle"), 0}, {Number(3), 0}};
    for (const auto& c : aligns) {
        HeldFormat with(&player), into(&player);
        with->SetProperty(TF::kAlign, c.align);
        into->MergeFrom(*with);
        EXPECT_EQ(into->GetAlignmentCode(), c.code) << c.align.ToText().ToUtf8();
    }
}

TEST_F(TextFormatTest, IntersectNullsWhatDiffers) {
    HeldFormat a(&player), b(&player);
    for (TF* format : {&*a, &*b}) {
        format->SetProperty(TF::kSize, Number(12));
        format->SetProperty(TF::kFont, Text(u"Sans"));
        format->SetProperty(TF::kAlign, Text(u"left"));
    }
    a->SetProperty(TF::kBold, VQRenderActionObject(true));
    b->SetProperty(TF::kBold, VQRenderActionObject(false));
    EXPECT_FALSE(TextFormatsEqual(*a, *b));
    a->IntersectWith(*b);
    EXPECT_TRUE(a->GetProperty(TF::kBold).IsNull());
    EXPECT_EQ(a->GetProperty(TF::kSize).GetNumber(), 12);
    EXPECT_EQ(a->GetProperty(TF::kFont).GetString(), VQString(u"Sans"));
    EXPECT_EQ(a->GetProperty(TF::kAlign).GetString(), VQString(u"left"));
    EXPECT_TRUE(a->GetProperty(TF::kItalic).IsUndefined());

    b->SetProperty(TF::kBold, VQRenderActionObject(nullptr));
    EXPECT_TRUE(TextFormatsEqual(*a, *b));
}

TEST_F(TextFormatTest, TheFontDefinitionIsLockedWhileAttached) {
    auto* font = new VQRenderFontDef(1, nullptr, VQRenderFontDef::kTagFont2);
    font->SetRefCounted();
    font->AddRef();
    font->SetFontName(VQString(u"Embedded"));
    {
        HeldFormat format(&player);
        format->SetFontDef(font);
        EXPECT_EQ(font->GetUseCount(), 1);
        EXPECT_EQ(format->GetProperty(TF::kFont).GetString(), VQString(u"Embedded"));
        HeldFormat copy(&player);
        copy->CopyFrom(*format);
        EXPECT_EQ(copy->GetFontDef(), font);
        EXPECT_EQ(font->GetUseCount(), 2);
        copy->ClearFontDef(true);
        EXPECT_EQ(copy->GetProperty(TF::kFont).GetString(), VQString());
        EXPECT_EQ(font->GetUseCount(), 1);
        // Fonts that differ drop the attachment and null the name.
        HeldFormat other(&player);
        format->IntersectWith(*other);
        EXPECT_EQ(format->GetFontDef(), nullptr);
        EXPECT_TRUE(format->GetProperty(TF::kFont).IsNull());
        EXPECT_EQ(font->GetUseCount(), 0);
        format->SetFontDef(font);
    }
    VQGetActionHeap().ProcessZeroList();
    EXPECT_EQ(font->GetUseCount(), 0);
    font->Release();
}

TEST_F(TextFormatTest, TheStoredFormRoundTripsAndRefusesOtherVersions) {
    HeldFormat format(&player);
    format->SetProperty(TF::kAlign, Text(u"right"));
    format->SetProperty(TF::kColor, Number(0x336699));
    format->SetProperty(TF::kSize, Number(24));
    format->SetLeading(12);
    format->SetProperty(TF::kUnderline, VQRenderActionObject(true));
    VQRenderActionArray* stops = VQRenderActionArray::Create(&player);
    VQRenderActionObject stopsHeld(stops);
    stops->AppendValue(Number(15));
    format->SetProperty(TF::kTabStops, stopsHeld);
    format->MergeFrom(*format);  // no change
    HeldFormat merged(&player);
    merged->MergeFrom(*format);

    VQMemoryFile file(256, 256);
    {
        VQArchive archive(&file, VQArchive::store);
        merged->Serialize(archive);
        archive.Close();
    }
    const std::vector<uint8_t> bytes(file.GetData(), file.GetData() + file.GetLength());
    // The version comes first.
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(bytes[0], 1);

    HeldFormat loaded(&player);
    {
        VQMemoryFile in(const_cast<uint8_t*>(bytes.data()), uint32_t(bytes.size()), false);
        VQArchive archive(&in, VQArchive::load);
        loaded->Serialize(archive);
    }
    EXPECT_TRUE(TextFormatsEqual(*loaded, *merged));
    EXPECT_EQ(loaded->GetAlignmentCode(), 1);
    EXPECT_EQ(loaded->GetColorWord(), 0x336699FFu);
    EXPECT_EQ(loaded->GetTabStops(), (std::vector<int32_t>{300}));
    EXPECT_DOUBLE_EQ(loaded->GetLeadingRatio().GetNumber(), 0.5);
    EXPECT_EQ(loaded->GetFontDef(), nullptr);

    std::vector<uint8_t> version2 = bytes;
    version2[0] = 2;
    VQMemoryFile in(version2.data(), uint32_t(version2.size()), false);
    VQArchive archive(&in, VQArchive::load);
    HeldFormat refused(&player);
    try {
        refused->Serialize(archive);
        FAIL() << "version 2 was read";
    } catch (const VQArchiveException& e) {
        EXPECT_EQ(e.m_cause, VQArchiveException::badSchema);
    }
}

TEST_F(TextFormatTest, AFormatThatRefersToItselfIsCollected) {
    // The same format once without and once with a cycle through its properties: after
    // a collection both leave the heap as large.
    auto countAfter = [&](bool cycle) {
        A a;
        NewTextFormat(a, {});
        if (cycle) {
            a.Push("tf").GetVariable().Push("url").Push("tf").GetVariable().SetMember();
            a.Push("tf").GetVariable().Push("tabStops").GetMember().Push("owner").Push("tf").GetVariable().SetMember();
        }
        a.Push("_global").GetVariable().Push("tf").Push(A::Undefined()).SetMember();
        Run(a);
        VQGetActionHeap().Collect();
        return VQGetActionHeap().GetObjectCount();
    };
    const size_t plain = countAfter(false);
    EXPECT_EQ(countAfter(true), plain);
}

TEST_F(TextFormatTest, AStoredReferenceReadsBackAsATextFormat) {
    HeldFormat format(&player);
    format->SetProperty(TF::kSize, Number(20));
    format->SetLeading(30);
    format->SetProperty(TF::kColor, Number(0xFF0000));
    VQRenderActionObject value(&*format);
    VQMemoryFile file(256, 256);
    {
        VQArchive archive(&file, VQArchive::store);
        value.Serialize(archive);
        archive.Close();
    }
    std::vector<uint8_t> bytes(file.GetData(), file.GetData() + file.GetLength());
    VQMemoryFile in(bytes.data(), uint32_t(bytes.size()), false);
    VQArchive archive(&in, VQArchive::load);
    VQRenderActionObject loaded;
    loaded.Serialize(archive);
    TF* read = TF::From(&loaded);
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(TextFormatsEqual(*read, *format));
    EXPECT_EQ(read->GetColorWord(), 0xFF0000FFu);
    // Leading still follows size.
    read->SetProperty(TF::kSize, Number(40));
    EXPECT_EQ(read->GetProperty(TF::kLeading).GetNumber(), 60);
}
