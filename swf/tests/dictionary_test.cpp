#include <gtest/gtest.h>

#include "foundation/collections/VQList.h"
#include "swf/sound/VQRenderSoundDef.h"
#include "swf/text/VQRenderFontDef.h"
#include "swf/tests/SwfTestDoubles.h"
#include "swf/tests/SwfTestSupport.h"
#include "swf/timeline/VQRenderSpriteDef.h"

namespace {

VQRenderDictionary* NewDictionary() {
    auto* d = new VQRenderDictionary;
    d->SetRefCounted();
    d->AddRef();
    return d;
}

TestDefinition* Add(VQRenderDictionary* dictionary, int32_t id, int32_t tagCode = 2) {
    auto* d = new TestDefinition(id, tagCode);
    d->SetRefCounted();
    d->SetDictionary(dictionary);
    dictionary->SetDefinition(id, d);
    return d;
}

}  // namespace

TEST(VQRenderDictionary, FreeIdRanges) {
    VQRenderDictionary* d = NewDictionary();
    EXPECT_EQ(d->FindFreeId(), 1);
    EXPECT_EQ(d->FindFreeIdHigh(), 0x8001);
    EXPECT_EQ(d->FindFreeIdTop(), 0xC001);
    EXPECT_EQ(d->GetMaxId(), 0);
    Add(d, 1);
    Add(d, 2);
    Add(d, 4);
    EXPECT_EQ(d->FindFreeId(), 3);
    EXPECT_EQ(d->FindFreeIdAfter(1), 3);
    EXPECT_EQ(d->AllocateId(), 3);
    EXPECT_EQ(d->AllocateId(), 5);  // the counter moves on past 3 and the used 4
    d->Release();

    VQRenderDictionary* full = NewDictionary();
    for (int32_t id = 1; id <= 0x7FFF; ++id) Add(full, id);
    EXPECT_EQ(full->FindFreeId(), -1);
    EXPECT_EQ(full->GetMaxId(), 0x7FFF);
    full->Release();
}

TEST(VQRenderDictionary, NamesIgnoreCase) {
    VQRenderDictionary* d = NewDictionary();
    TestDefinition* symbol = Add(d, 5);
    d->SetExportName(u"MySymbol", 5);
    EXPECT_EQ(d->FindByName(u"mysymbol"), symbol);
    EXPECT_TRUE(symbol->HasFlag(VQRenderDefinition::flagNamed));
    EXPECT_EQ(symbol->GetLinkageName(), u"MySymbol");
    EXPECT_EQ(d->FindByName(u""), nullptr);
    d->RemoveName(u"MYSYMBOL");
    EXPECT_EQ(d->FindByName(u"MySymbol"), nullptr);
    d->Release();
}

TEST(VQRenderDictionary, FindFontScoresNameAndStyle) {
    VQRenderDictionary* d = NewDictionary();
    AddFont(d, 1, u"Arial Black", true, false);
    VQRenderFontDef* arialBold = AddFont(d, 2, u"Arial", true, false);
    EXPECT_EQ(d->FindFont(u"Arial", true, false), arialBold);
    d->Release();

    VQRenderDictionary* regularOnly = NewDictionary();
    VQRenderFontDef* regular = AddFont(regularOnly, 1, u"Arial", false, false);
    EXPECT_EQ(regularOnly->FindFont(u"Arial", true, false), regular);  // the fallback
    EXPECT_EQ(regularOnly->FindFont(u"Verdana", true, false), nullptr);
    regularOnly->Release();
}

TEST(VQRenderDictionary, DocumentFormRoundTrip) {
    VQRenderDictionary* source = NewDictionary();
    source->SetSourceName(u"movies\\intro.swf");
    auto* root = new VQRenderSpriteDef(-1, 2, source);
    root->SetRefCounted();
    source->SetDefinition(-1, root);
    auto* sound = new VQRenderSoundDef(3, source, 0x2E, 44100, 576);
    const uint8_t data[5] = {9, 8, 7, 6, 5};
    sound->SetTagBody(data, 5);
    sound->SetRefCounted();
    source->SetDefinition(3, sound);
    source->SetExportName(u"Click", 3);
    auto* sprite = new VQRenderSpriteDef(7, 3, source);
    sprite->SetRefCounted();
    sprite->SetFrameRate(12 << 8);
    sprite->SetOptions(0x2);
    source->SetDefinition(7, sprite);
    source->SetExportName(u"Button", 7);

    Bytes bytes = WriteBytes([&](VQArchive& a) { source->Serialize(a); }, 0);
    VQRenderDictionary* loaded = NewDictionary();
    ReadBytes(bytes, [&](VQArchive& a) { loaded->Serialize(a); }, 0);

    EXPECT_EQ(loaded->GetSourceName(), u"movies\\intro.swf");
    EXPECT_EQ(loaded->GetDefinitionCount(), 3);
    auto* s = VQDynamicCast<VQRenderSoundDef>(loaded->FindByName(u"click"));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetId(), 3);
    EXPECT_EQ(s->GetFormat(), 0x2E);
    EXPECT_EQ(s->GetSampleCount(), 44100u);
    EXPECT_EQ(s->GetSeekSamples(), 576);
    EXPECT_EQ(s->GetSoundData(), std::vector<uint8_t>(data, data + 5));
    auto* sp = VQDynamicCast<VQRenderSpriteDef>(loaded->GetDefinition(7));
    ASSERT_NE(sp, nullptr);
    EXPECT_EQ(sp->GetFrameCount(), 3);
    EXPECT_EQ(sp->GetFrameRate(), 12 << 8);
    EXPECT_EQ(sp->GetOptions(), 0x2u);
    EXPECT_EQ(sp->GetDictionary(), loaded);
    EXPECT_EQ(loaded->FindByName(u"Button"), sp);
    ASSERT_NE(loaded->GetRootSprite(), nullptr);
    EXPECT_EQ(loaded->GetRootSprite()->GetFrameCount(), 2);
    loaded->Release();
    source->Release();
}

TEST(VQRenderDictionary, UnknownDocumentVersionIsRefused) {
    Bytes bytes;
    PutU32(bytes, 2);
    VQRenderDictionary* d = NewDictionary();
    try {
        ReadBytes(bytes, [&](VQArchive& a) { d->Serialize(a); }, 0);
        FAIL() << "version 2 was accepted";
    } catch (const VQArchiveException& e) {
        EXPECT_EQ(e.m_cause, VQArchiveException::badSchema);
    }
    d->Release();
}

TEST(VQRenderDictionary, MergeSharesFontsByNameAndKeepsTheLargerBody) {
    VQRenderDictionary* here = NewDictionary();
    VQRenderFontDef* small = AddFont(here, 1, u"Verdana", false, false, 10);
    here->SetExportName(u"Verdana", 1);
    Add(here, 2);
    VQRenderDictionary* other = NewDictionary();
    VQRenderFontDef* large = AddFont(other, 1, u"Verdana", false, false, 50);
    other->SetExportName(u"Verdana", 1);
    TestDefinition* user = Add(other, 2);
    user->references = {1};

    VQMapStringToDWord fontNames;
    VQMapDWordToDWord idMap;
    large->AddRef();
    EXPECT_TRUE(here->Merge(other, &fontNames, idMap, false, false));
    uint32_t mapped = 0;
    ASSERT_TRUE(idMap.Lookup(1, mapped));
    EXPECT_EQ(mapped, 1u);  // the incoming font takes the existing id
    EXPECT_EQ(here->GetDefinition(1), large);
    EXPECT_NE(here->GetDefinition(1), small);
    ASSERT_TRUE(idMap.Lookup(2, mapped));
    EXPECT_EQ(mapped, 3u);  // the first free id
    EXPECT_EQ(here->GetDefinition(3), user);
    EXPECT_EQ(user->GetId(), 3);
    EXPECT_TRUE(fontNames.Find(u"Verdana"));
    large->Release();
    other->Release();
    here->Release();
}

TEST(VQRenderDictionary, ShortenClassPrefixesPicksAnUnusedPrefix) {
    VQRenderDictionary* d = NewDictionary();
    Add(d, 1);
    d->SetExportName(u"__Packages.__VQButton", 1);
    d->ShortenClassPrefixes();
    EXPECT_NE(d->FindByName(u"__Packages.__AAButton"), nullptr);
    EXPECT_EQ(d->GetDefinition(1)->GetLinkageName(), u"__Packages.__AAButton");
    d->Release();

    VQRenderDictionary* taken = NewDictionary();
    Add(taken, 1);
    taken->SetExportName(u"__Packages.__VQButton", 1);
    Add(taken, 2);
    taken->SetExportName(u"__AAOther", 2);
    taken->ShortenClassPrefixes();
    EXPECT_NE(taken->FindByName(u"__Packages.__ABButton"), nullptr);
    taken->Release();
}

TEST(VQRenderDictionary, RemoveWithDependenciesAndMarks) {
    VQRenderDictionary* d = NewDictionary();
    TestDefinition* symbol = Add(d, 1);
    symbol->references = {2, 3};
    Add(d, 2);
    Add(d, 3);
    Add(d, 4);
    d->SetExportName(u"Symbol", 1);
    d->MarkReachable(1, true, nullptr);
    EXPECT_TRUE(d->GetDefinition(2)->IsMarked());
    EXPECT_FALSE(d->GetDefinition(4)->IsMarked());
    d->RemoveMarkedInRange(0, 0xFFFF);
    EXPECT_EQ(d->GetDefinitionCount(), 1);
    EXPECT_NE(d->GetDefinition(4), nullptr);
    EXPECT_EQ(d->FindByName(u"Symbol"), nullptr);

    TestDefinition* other = Add(d, 5);
    other->references = {4};
    d->RemoveWithDependencies(5);
    EXPECT_EQ(d->GetDefinitionCount(), 0);
    d->Release();
}

TEST(VQRenderDictionary, ShallowCopySharesDefinitions) {
    VQRenderDictionary* d = NewDictionary();
    TestDefinition* def = Add(d, 1);
    d->SetExportName(u"Thing", 1);
    VQRenderDictionary* copy = d->CreateShallowCopy();
    EXPECT_EQ(copy->GetDefinition(1), def);
    EXPECT_EQ(copy->FindByName(u"thing"), def);
    EXPECT_EQ(def->GetRefCount(), 2u);
    d->Release();  // releases the copy with it
}
