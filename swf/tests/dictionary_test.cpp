#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "foundation/collections/VQList.h"
#include "foundation/undo/VQUndoHistory.h"
#include "foundation/undo/VQUndoManager.h"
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

// The search for a free id resumes where the last one ended; an id freed below that
// point is found again, and one taken there meanwhile is passed over.
TEST(VQRenderDictionary, FreeIdSearchResumesButFindsFreedIds) {
    VQRenderDictionary* d = NewDictionary();
    for (int32_t id = 0x8001; id <= 0x8010; ++id) {
        ASSERT_EQ(d->FindFreeIdHigh(), id);
        Add(d, id);
    }
    EXPECT_EQ(d->FindFreeIdHigh(), 0x8011);
    d->RemoveDefinition(0x8004);
    EXPECT_EQ(d->FindFreeIdHigh(), 0x8004);
    Add(d, 0x8004);
    EXPECT_EQ(d->FindFreeIdHigh(), 0x8011);
    EXPECT_EQ(d->FindFreeId(), 1);  // each range keeps its own place
    Add(d, 0x8011);
    Add(d, 0x8012);
    EXPECT_EQ(d->FindFreeIdHigh(), 0x8013);
    d->Release();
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
    // Ids 3 and 7 share a bucket: without the mend the load reversed them.
    EXPECT_EQ(WriteBytes([&](VQArchive& a) { loaded->Serialize(a); }, 0), bytes);
    loaded->Release();
    source->Release();
}

TEST(VQRenderDictionary, AContainerStoredAsADefinitionIsSkippedWithWhatItHolds) {
    // An object array (class 2005) holding a unique id (class 3007) where a definition
    // belongs: skipping it used to free the array alone and leak the id it held.
    Bytes bytes;
    PutU32(bytes, 1);
    for (int byte : {0xFF, 0xFE, 0xFF, 0}) bytes.push_back(uint8_t(byte));
    PutU32(bytes, 1);
    PutU16(bytes, 1);
    PutU32(bytes, 5);
    PutU32(bytes, 2005);
    PutU32(bytes, 2 + 8 + 28);
    PutU16(bytes, 1);
    PutU32(bytes, 3007);
    PutU32(bytes, 28);
    PutU32(bytes, 1);
    bytes.insert(bytes.end(), 24, 0x33);
    VQRenderDictionary* d = NewDictionary();
    ReadBytes(bytes, [&](VQArchive& a) { d->Serialize(a); }, 0);
    EXPECT_EQ(d->GetDefinitionCount(), 0);
    d->Release();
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

namespace {

// The dictionary's two tables as a test sees them: definitions by id, and names (by
// their ASCII-folded form) with the spelling first entered and the id they name.
struct DictionaryModel {
    std::map<int32_t, VQRenderDefinition*> definitions;
    std::map<std::u16string, std::pair<std::u16string, int32_t>> names;
};

std::u16string Folded(std::u16string text) {
    for (char16_t& c : text)
        if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
    return text;
}

std::u16string RandomlyCased(const std::u16string& text, std::mt19937& random) {
    std::u16string out = text;
    for (char16_t& c : out)
        if (c >= u'a' && c <= u'z' && random() % 2) c = char16_t(c - 32);
    return out;
}

}  // namespace

// Definitions and names entered, replaced, removed and renamed at random, in undoable
// steps of which some are undone, past the size where the maps index their keys.
TEST(VQRenderDictionary, RandomEditsAndUndoAgreeWithTheModel) {
    VQUndoHistory history;
    history.Activate(true);
    VQRenderDictionary* d = NewDictionary();
    std::mt19937 random(18);
    DictionaryModel model;
    std::vector<DictionaryModel> before;  // the model before each open step
    auto randomName = [&] {
        std::string ascii = "sym" + std::string(1, char('a' + random() % 26)) + std::to_string(random() % 40);
        return RandomlyCased(std::u16string(ascii.begin(), ascii.end()), random);
    };
    auto check = [&](int step, bool everything) {
        ASSERT_EQ(d->GetDefinitionCount(), int(model.definitions.size())) << "step " << step;
        ASSERT_EQ(d->GetNameCount(), int(model.names.size())) << "step " << step;
        int32_t id = int32_t(random() % 700) + 1;
        auto present = model.definitions.find(id);
        ASSERT_EQ(d->GetDefinition(id), present == model.definitions.end() ? nullptr : present->second) << step;
        std::u16string name = randomName();
        auto named = model.names.find(Folded(name));
        ASSERT_EQ(d->LookupName(name.c_str()), named == model.names.end() ? -1 : named->second.second) << step;
        if (!everything) return;
        for (const auto& [key, definition] : model.definitions) ASSERT_EQ(d->GetDefinition(key), definition) << step;
        std::map<std::u16string, std::pair<std::u16string, int32_t>> seen;
        d->ForEachName([&](const VQString& text, int32_t nameId) {
            std::u16string spelling(text.View());
            seen[Folded(spelling)] = {spelling, nameId};
        });
        ASSERT_EQ(seen, model.names) << "step " << step;
    };
    for (int step = 0; step < 6000; ++step) {
        if (!before.empty() && random() % 8 == 0) {
            ASSERT_TRUE(VQUndoLastTransaction());
            model = before.back();
            before.pop_back();
            check(step, step % 100 == 0);
            continue;
        }
        before.push_back(model);
        const int entries = history.GetUndoStack().GetCount();
        ASSERT_TRUE(VQBeginUndoTransaction(u"Edit"));
        // Grows for most of the run, then mostly removes.
        bool growing = step < 4000;
        int op = int(random() % 10);
        int32_t id = int32_t(random() % 700) + 1;
        if (op < (growing ? 4 : 1)) {
            auto* definition = new TestDefinition(id, 2);
            definition->SetRefCounted();
            d->SetDefinition(id, definition);
            model.definitions[id] = definition;
        } else if (op < 6) {
            d->RemoveDefinition(id);
            model.definitions.erase(id);
        } else if (op < (growing ? 8 : 7)) {
            std::u16string name = randomName();
            d->SetExportName(name.c_str(), id);
            auto [it, added] = model.names.try_emplace(Folded(name), name, id);
            if (!added) it->second.second = id;
        } else if (!model.names.empty()) {
            auto victim = model.names.begin();
            std::advance(victim, random() % model.names.size());
            std::u16string spelling = RandomlyCased(victim->second.first, random);
            int32_t namedId = victim->second.second;
            d->RemoveName(spelling.c_str());
            model.names.erase(victim);
            if (op == 9) {
                // A rename: the symbol comes back under another name.
                std::u16string name = randomName();
                d->SetExportName(name.c_str(), namedId);
                auto [it, added] = model.names.try_emplace(Folded(name), name, namedId);
                if (!added) it->second.second = namedId;
            }
        }
        VQEndUndoTransaction();
        // A step that changed nothing leaves no transaction to undo.
        if (history.GetUndoStack().GetCount() == entries) before.pop_back();
        check(step, step % 100 == 0);
    }
    check(-1, true);
    history.Deactivate(true);
    history.Clear();
    d->Release();
}
