// The dictionary's publishing operations, each on a small dictionary whose whole result
// (ids, marks, names, and what the definitions reference) is checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "foundation/collections/VQList.h"
#include "swf/action/VQRenderDoInitAction.h"
#include "swf/tests/SwfTestDoubles.h"
#include "swf/tests/SwfTestSupport.h"
#include "swf/text/VQRenderFontDef.h"
#include "swf/text/VQRenderFontInfoDef.h"
#include "swf/timeline/VQRenderSpriteDef.h"

namespace {

// A reference-counted dictionary with a one-frame root sprite, and builders of its
// definitions.
class Dictionary {
public:
    // The helper holds one reference to the dictionary, taken here and given back in the
    // destructor. The root sprite is stored under id -1. Passing false leaves it out, after which
    // Root() must not be relied on; CopyMarked is tested in that state.
    explicit Dictionary(bool withRoot = true) {
        d = new VQRenderDictionary;
        d->SetRefCounted();
        d->AddRef();
        if (withRoot) Store(-1, new VQRenderSpriteDef(-1, 1, d));
    }
    ~Dictionary() { d->Release(); }
    // A copied helper would share the pointer without a reference of its own, and the two
    // destructors would release the same reference twice.
    Dictionary(const Dictionary&) = delete;
    Dictionary& operator=(const Dictionary&) = delete;

    // A plain definition referencing other ids.
    TestDefinition* Plain(int32_t id, std::vector<int32_t> references = {}, int32_t assetKey = -1, int32_t tag = 2) {
        // The returned pointer is for looking at the definition later. The tests don't delete it;
        // its lifetime is tied to the reference counting that Store switches on.
        auto* p = new TestDefinition(id, tag);
        p->references = std::move(references);
        p->SetAssetKey(assetKey);
        Store(id, p);
        return p;
    }
    // A one-frame sprite placing the characters at depths 1, 2, ...
    VQRenderSpriteDef* Sprite(int32_t id, const std::vector<int32_t>& places = {}, int32_t assetKey = -1) {
        auto* s = new VQRenderSpriteDef(id, 1, d);
        s->SetAssetKey(assetKey);
        // The depth is the index plus one, so places {1, 2, 3} puts character 1 at depth 1,
        // character 2 at depth 2 and character 3 at depth 3. The ids are not looked up, so a
        // sprite may be built before the characters it places.
        for (size_t i = 0; i < places.size(); ++i) {
            auto* place = new VQRenderPlaceObject(places[i], int32_t(i + 1), VQRenderMatrix());
            place->SetRefCounted();
            s->AddControlTag(place);
        }
        Store(id, s);
        return s;
    }
    // A DoInitAction for the target added to a frame of the sprite (the root by default).
    VQRenderDoInitAction* InitActionIn(int32_t target, VQRenderSpriteDef* sprite = nullptr) {
        // The action goes in as an ordinary tag of frame 0, which is where InitTargets looks.
        // Compare OwnInitAction, which attaches it to the sprite itself.
        auto* init = new VQRenderDoInitAction(target);
        init->SetRefCounted();
        (sprite ? sprite : Root())->GetFrame(0)->AddTag(init);
        return init;
    }
    // The sprite's own init action (a class package's).
    void OwnInitAction(VQRenderSpriteDef* sprite) {
        // The action targets the sprite's own id and is not a frame tag, so InitTargets doesn't
        // list it until an operation such as CopyMarked puts a class definition into a frame.
        auto* init = new VQRenderDoInitAction(sprite->GetId());
        init->SetRefCounted();
        sprite->SetInitAction(init);
    }
    // A name is bound to an id without any check here that a definition exists. The tests use this
    // for a name with no definition behind it (99) and for one bound to the root (-1).
    void Name(const char16_t* name, int32_t id) { d->SetExportName(name, id); }
    VQRenderSpriteDef* Root() const { return d->GetRootSprite(); }
    VQRenderDictionary* operator->() const { return d; }

    VQRenderDictionary* d;

private:
    // Counting and the back pointer are set before the definition is handed to the dictionary, so
    // it is complete by the time SetDefinition sees it. The id is passed separately and has to
    // match the one the definition was built with.
    void Store(int32_t id, VQRenderDefinition* definition) {
        definition->SetRefCounted();
        definition->SetDictionary(d);
        d->SetDefinition(id, definition);
    }
};

// "ids: 1 2* 5 | names: A=1 B=5": the ids in order (a star for the marked ones, the root
// left out), then the name map sorted by name.
std::string Contents(VQRenderDictionary* d) {
    // Collecting into sorted maps first makes the text independent of the order in which the
    // dictionary visits its definitions and names, so a whole result can be compared as one
    // string.
    std::map<int32_t, bool> ids;
    d->ForEachDefinition([&](int32_t id, VQRenderDefinition* definition) {
        // Since the root is skipped, its mark can't be seen in this text; a test that cares about
        // it has to ask the root directly.
        if (id != -1) ids[id] = definition->IsMarked();
    });
    std::map<std::string, int32_t> names;
    d->ForEachName([&](const VQString& name, int32_t id) { names[name.ToUtf8()] = id; });
    std::string out = "ids:";
    for (auto& [id, marked] : ids) {
        out += ' ';
        out += std::to_string(id);
        if (marked) out += '*';
    }
    out += " | names:";
    for (auto& [name, id] : names) out += " " + name + "=" + std::to_string(id);
    return out;
}

// The characters a sprite's first frame places, and the targets of its DoInitActions.
std::vector<int32_t> Placed(VQRenderSpriteDef* sprite) {
    std::vector<int32_t> ids;
    // PeekFrame may give null for a sprite without that frame, and the result is then an empty
    // list. Ids come in tag order, and a character placed twice is listed twice.
    if (const VQRenderFrame* frame = sprite->PeekFrame(0))
        for (VQRenderControlTag* tag : frame->GetTags())
            if (auto* place = VQDynamicCast<VQRenderPlaceObject>(tag)) ids.push_back(place->GetCharacterId());
    return ids;
}
std::vector<int32_t> InitTargets(VQRenderSpriteDef* sprite) {
    std::vector<int32_t> ids;
    if (const VQRenderFrame* frame = sprite->PeekFrame(0))
        for (VQRenderControlTag* tag : frame->GetTags())
            if (auto* init = VQDynamicCast<VQRenderDoInitAction>(tag)) ids.push_back(init->GetTargetId());
    return ids;
}

// Turning the list into a set lets a test compare names without depending on the order in which
// they were added.
std::set<std::string> Names(const VQStringList& list) {
    std::set<std::string> names;
    for (const VQString& name : list) names.insert(name.ToUtf8());
    return names;
}

}  // namespace

TEST(VQRenderDictionaryPublishing, CopyMarkedClonesUnderTheSameIdsWithNamesAndPackages) {
    Dictionary source;
    source.Plain(1)->SetMarked(true);
    VQRenderSpriteDef* symbol = source.Sprite(2, {1});
    symbol->SetMarked(true);
    source.Name(u"Sym", 2);
    VQRenderSpriteDef* package = source.Sprite(3);
    package->SetMarked(true);
    source.OwnInitAction(package);
    source.Name(u"__Packages.Sym", 3);
    source.Plain(4);  // not marked
    // Taken before the copy and compared at the end, this shows that the source keeps its ids,
    // marks and names.
    const std::string before = Contents(source.d);

    Dictionary target;
    // Definition 9 is in the target beforehand and has to survive, so the copy adds to the
    // dictionary instead of replacing its contents.
    target.Plain(9);
    ASSERT_TRUE(target->CopyMarked(source.d));
    // No id has a star: the clones arrive unmarked although 1, 2 and 3 were marked in the source.
    EXPECT_EQ(Contents(target.d), "ids: 1 2 3 9 | names: Sym=2 __Packages.Sym=3");
    for (int32_t id : {1, 2, 3}) {
        EXPECT_NE(target->GetDefinition(id), source->GetDefinition(id)) << id;  // clones
        EXPECT_EQ(target->GetDefinition(id)->GetDictionary(), target.d) << id;
    }
    auto* copied = VQDynamicCast<VQRenderSpriteDef>(target->GetDefinition(2));
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(Placed(copied), std::vector<int32_t>{1});
    // The package's class definition runs in the target's first frame.
    EXPECT_EQ(InitTargets(target.Root()), std::vector<int32_t>{3});
    EXPECT_EQ(Contents(source.d), before);

    // The class definitions of copied packages go into the root's first frame. Without a root the
    // operation returns false and must leave nothing half copied.
    Dictionary rootless(false);
    EXPECT_FALSE(rootless->CopyMarked(source.d));
    EXPECT_EQ(Contents(rootless.d), "ids: | names:");
}

TEST(VQRenderDictionaryPublishing, CopyMarkedRemappedMovesEveryCopyToItsPendingId) {
    Dictionary source;
    TestDefinition* shape = source.Plain(1);
    VQRenderSpriteDef* symbol = source.Sprite(2, {1});
    source.Name(u"Sym", 2);
    VQRenderSpriteDef* package = source.Sprite(3, {1});
    source.OwnInitAction(package);
    source.Name(u"__Packages.Sym", 3);
    source.Plain(4, {1});  // not marked
    // Each pair gives a definition and its id in the target: 1 becomes 20, 2 becomes 21 and 3
    // becomes 22.
    const std::pair<VQRenderDefinition*, int32_t> moves[] = {{shape, 20}, {symbol, 21}, {package, 22}};
    for (auto [definition, id] : moves) {
        // A move is set up by three things together: the mark selects the definition, the remapped
        // id says where it goes, and the flag says that the move is still pending.
        definition->SetMarked(true);
        definition->SetRemappedId(id);
        definition->AddFlags(VQRenderDefinition::flagRemapPending);
    }

    Dictionary target;
    ASSERT_TRUE(target->CopyMarkedRemapped(source.d));
    // Unlike after CopyMarked, the copies keep their marks here. The names follow the new ids, so
    // Sym is bound to 21 instead of 2.
    EXPECT_EQ(Contents(target.d), "ids: 20* 21* 22* | names: Sym=21 __Packages.Sym=22");
    for (int32_t id : {20, 21, 22}) {
        VQRenderDefinition* copy = target->GetDefinition(id);
        EXPECT_EQ(copy->GetId(), id);
        EXPECT_FALSE(copy->HasFlag(VQRenderDefinition::flagRemapPending)) << id;
        EXPECT_EQ(copy->GetRemappedId(), -1) << id;
    }
    // References inside the copies are moved as well: both sprites placed character 1 in the
    // source and place 20 here.
    EXPECT_EQ(Placed(VQDynamicCast<VQRenderSpriteDef>(target->GetDefinition(21))), std::vector<int32_t>{20});
    EXPECT_EQ(Placed(VQDynamicCast<VQRenderSpriteDef>(target->GetDefinition(22))), std::vector<int32_t>{20});
    EXPECT_EQ(InitTargets(target.Root()), std::vector<int32_t>{22});
    // The source keeps its ids and loses its remap state.
    EXPECT_EQ(Contents(source.d), "ids: 1* 2* 3* 4 | names: Sym=2 __Packages.Sym=3");
    for (auto [definition, id] : moves) {
        EXPECT_FALSE(definition->HasFlag(VQRenderDefinition::flagRemapPending)) << id;
        EXPECT_EQ(definition->GetRemappedId(), -1) << id;
    }
    // The rewriting must happen in the clone alone. The source sprite still places 1, so it didn't
    // share its placement with the copy.
    EXPECT_EQ(Placed(symbol), std::vector<int32_t>{1});
}

TEST(VQRenderDictionaryPublishing, RemoveReplacedSymbolsKeepsWhatOthersStillUse) {
    Dictionary here;
    here.Plain(1);                              // used by A only
    here.Plain(2);                              // used by A and B
    here.Plain(3);                              // used by A and by the root timeline
    VQRenderSpriteDef* a = here.Sprite(4, {1, 2, 3});
    here.Name(u"A", 4);
    here.Sprite(5, {2});
    here.Name(u"B", 5);
    here.InitActionIn(4);
    auto* placeA = new VQRenderPlaceObject(4, 1, VQRenderMatrix());
    placeA->SetRefCounted();
    here.Root()->GetFrame(0)->AddTag(placeA);
    auto* placeShared = new VQRenderPlaceObject(3, 2, VQRenderMatrix());
    placeShared->SetRefCounted();
    here.Root()->GetFrame(0)->AddTag(placeShared);
    a->AddRef();  // kept alive to look at after its removal

    Dictionary other;
    // The other dictionary spells the name in lower case. It still counts as the same symbol as
    // "A", so the comparison ignores case.
    other.Sprite(7);
    other.Name(u"a", 7);
    VQStringList names;
    names.AddTail(u"A");
    names.AddTail(u"C");  // not in both: ignored
    VQMapDWordToDWord idMap;
    here->RemoveReplacedSymbols(names, other.d, idMap);

    // Without the root's share, shape 3 went with A and the root placed a missing character.
    EXPECT_EQ(Contents(here.d), "ids: 2 3 5 | names: B=5");
    // The one entry leads from the removed symbol's id here, 4, to the id of its replacement in
    // the other dictionary, 7. "C" adds nothing.
    EXPECT_EQ(idMap.GetCount(), 1);
    uint32_t mapped = 0;
    EXPECT_TRUE(idMap.Lookup(4, mapped));
    EXPECT_EQ(mapped, 7u);
    // The flag reports that something A depended on had to stay: shape 2 because B places it,
    // shape 3 because the root does. Shape 1 had no other user and went with A.
    EXPECT_TRUE(here->GetFlags() & VQRenderDictionary::kFlagSharedDependency);
    EXPECT_TRUE(InitTargets(here.Root()).empty());  // A's class definition went with it
    EXPECT_EQ(Contents(other.d), "ids: 7 | names: a=7");
    a->Release();

    // Nothing shared: the flag stays clear.
    Dictionary alone;
    alone.Plain(1);
    alone.Sprite(2, {1});
    alone.Name(u"A", 2);
    alone->RemoveReplacedSymbols(names, other.d, idMap);
    EXPECT_EQ(Contents(alone.d), "ids: | names:");
    EXPECT_FALSE(alone->GetFlags() & VQRenderDictionary::kFlagSharedDependency);
}

TEST(VQRenderDictionaryPublishing, RemoveAssetDefinitionsTakesTheAssetAndWithDerivedItsOffspring) {
    // A derived key is the asset's key with one more bit set, so a plain comparison with 5 doesn't
    // match it, though the asset can still be told from it.
    const int32_t key = 5, derived = key | VQRenderDefinition::kDerivedAssetBit;
    struct Case {
        bool includeDerived;
        const char* contents;
        std::vector<int32_t> rootInits;
    };
    // Without derived definitions only 1 goes, and sprite 2 stays even though it places 1. With
    // them, 2 goes too, and so does the name of its package. Sprite 8 itself remains in both
    // cases, as it was stored with no asset key.
    const Case cases[] = {
        {false, "ids: 2 3 4 8 | names: ImgSym=2 Other=3 __Packages.ImgSym=8", {}},
        {true, "ids: 3 4 8 | names: Other=3", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.includeDerived);
        Dictionary here;
        here.Plain(1, {}, key);
        here.Name(u"Img", 1);
        here.Sprite(2, {1}, derived);
        here.Name(u"ImgSym", 2);
        here.Plain(3, {}, 6);
        here.Name(u"Other", 3);
        here.Plain(4);
        here.Sprite(8);
        here.Name(u"__Packages.ImgSym", 8);
        here.InitActionIn(1);
        here.InitActionIn(2);
        VQMapStringToDWord names;
        // The reported map holds each name with the id it had before the removal, the same form
        // that RemapForAssetKey takes as its old names.
        here->RemoveAssetDefinitions(key, c.includeDerived, &names);
        EXPECT_EQ(Contents(here.d), c.contents);
        // Only names of the asset itself are reported; the root drops every class
        // definition whose target came from the asset.
        EXPECT_EQ(names.GetCount(), 1);
        uint32_t id = 0;
        EXPECT_TRUE(names.Lookup(u"Img", id));
        EXPECT_EQ(id, 1u);
        EXPECT_EQ(InitTargets(here.Root()), c.rootInits);
    }
}

TEST(VQRenderDictionaryPublishing, RemapForAssetKeyRedirectsOtherAssetsToTheNewIds) {
    const int32_t key = 5;
    Dictionary here;
    here.Plain(9, {}, key);
    here.Name(u"Sym", 9);
    here.Plain(6, {}, key);
    here.Name(u"Same", 6);
    TestDefinition* otherAsset = here.Plain(10, {3, 6}, 6);
    TestDefinition* noAsset = here.Plain(11, {3}, -1);
    TestDefinition* derived = here.Plain(12, {3}, key | VQRenderDefinition::kDerivedAssetBit);
    TestDefinition* own = here.Plain(13, {3}, key);
    VQMapStringToDWord names;
    // The map gives the ids the names had earlier, while the dictionary holds the present ones.
    // The difference is the move to make: Sym was 3 and is 9, so 3 becomes 9.
    names[u"Sym"] = 3;   // now under 9
    names[u"Same"] = 6;  // still under 6: no change
    names[u"Gone"] = 4;  // no longer here
    here->RemapForAssetKey(key, names);
    // Of the references {3, 6} only the first changes, because Same kept its id.
    EXPECT_EQ(otherAsset->references, (std::vector<int32_t>{9, 6}));
    // A definition without an asset is left alone, and so is one of the asset itself further down.
    // The derived one counts as another asset and is redirected.
    EXPECT_EQ(noAsset->references, std::vector<int32_t>{3});
    EXPECT_EQ(derived->references, std::vector<int32_t>{9});
    EXPECT_EQ(own->references, std::vector<int32_t>{3});
    for (TestDefinition* d : {otherAsset, noAsset, derived, own}) {
        EXPECT_FALSE(d->HasFlag(VQRenderDefinition::flagRemapPending)) << d->GetId();
        EXPECT_EQ(d->GetRemappedId(), -1) << d->GetId();
    }
    EXPECT_EQ(Contents(here.d), "ids: 6 9 10 11 12 13 | names: Same=6 Sym=9");

    // A map with nothing to move flags nothing.
    VQMapStringToDWord unchanged;
    unchanged[u"Sym"] = 9;
    here->RemapForAssetKey(key, unchanged);
    EXPECT_EQ(otherAsset->references, (std::vector<int32_t>{9, 6}));
    EXPECT_FALSE(otherAsset->HasFlag(VQRenderDefinition::flagRemapPending));
}

TEST(VQRenderDictionaryPublishing, FindNameConflictsListsNamesOfOtherAssets) {
    const int32_t derived = 5 | VQRenderDefinition::kDerivedAssetBit;
    Dictionary here;
    AddFont(here.d, 1, u"Font")->SetAssetKey(6);
    here.Name(u"Font", 1);
    here.Plain(2, {}, 6);
    here.Name(u"A", 2);
    here.Plain(3, {}, 5);
    here.Name(u"B", 3);
    here.Plain(4, {}, -1);
    here.Name(u"C", 4);
    here.Plain(5, {}, derived);
    here.Name(u"D", 5);
    Dictionary other;
    for (const char16_t* name : {u"Font", u"A", u"B", u"C", u"D", u"E"}) {
        // The ids on this side don't matter, since conflicts are found by name; free ones just
        // keep the definitions apart.
        int32_t id = other->FindFreeId();
        other.Plain(id);
        other.Name(name, id);
    }
    here.Plain(8, {}, 6);
    here.Name(u"R", 8);
    other.Name(u"R", -1);  // the other's root: never a conflict
    // For key 5, B is the asset's own and drops out, while A (asset 6), C (no asset) and D (the
    // derived key) conflict. E exists only in the other dictionary. Font is in no expected set,
    // not even for key 5, although its asset is 6: a font here is not reported.
    struct Case {
        int32_t key;
        std::set<std::string> conflicts;
    };
    // With -1 every asset counts, and so does a definition of none: it took every
    // definition but those of no asset.
    const Case cases[] = {
        {5, {"A", "C", "D"}},
        {6, {"B", "C", "D"}},
        {-1, {"A", "B", "C", "D"}},
    };
    for (const Case& c : cases) {
        VQStringList conflicts;
        // An entry already in the list has to survive, so the call appends to the list and doesn't
        // clear it.
        conflicts.AddTail(u"earlier");
        // The result is true when there is no conflict, as the unrelated dictionary below shows,
        // and false when names were added.
        EXPECT_FALSE(here->FindNameConflicts(other.d, conflicts, c.key)) << c.key;
        std::set<std::string> expected = c.conflicts;
        expected.insert("earlier");
        EXPECT_EQ(Names(conflicts), expected) << c.key;
    }
    Dictionary unrelated;
    unrelated.Plain(1);
    unrelated.Name(u"Z", 1);
    VQStringList none;
    EXPECT_TRUE(here->FindNameConflicts(unrelated.d, none, -1));
    EXPECT_EQ(none.GetCount(), 0);
}

TEST(VQRenderDictionaryPublishing, ExportFontsByNameNamesEachUnnamedFontOnce) {
    Dictionary here;
    // This font already has the linkage name Bound, so it doesn't get Arial as well.
    AddFont(here.d, 1, u"Arial");
    here.Name(u"Bound", 1);
    AddFont(here.d, 2, u"Verdana");
    AddFont(here.d, 3, u"Verdana");
    // A font with an empty name has nothing to be exported under and stays unnamed.
    AddFont(here.d, 5, u"");
    here.Plain(6);
    here.Name(u"Times", 6);
    // The name Times is taken by definition 6. The existing binding wins and font 7 stays unnamed.
    AddFont(here.d, 7, u"Times");
    // A DefineFont learns its name from its font information when it is decoded.
    auto* defineFont = new VQRenderFontDef(4, here.d, VQRenderFontDef::kTagFont);
    const Bytes glyphs = {0x02, 0x00, 0x00};
    defineFont->SetTagBody(glyphs.data(), uint32_t(glyphs.size()));
    // The leading 0x04 is the length of the name that follows, "Mono", which is the name expected
    // for id 4 below.
    defineFont->SetFontInfo(new VQRenderFontInfoDef(4, 13, {0x04, 'M', 'o', 'n', 'o', 0x00, 'a'}));
    defineFont->SetRefCounted();
    here->SetDefinition(4, defineFont);
    // The mark is set so that its loss can be seen: the expected contents have no star at 6, so
    // the export clears marks.
    here->GetDefinition(6)->SetMarked(true);

    here->ExportFontsByName();
    // Of two fonts with one name the first met takes it.
    int32_t firstVerdana = 0;
    // Which of the two is met first depends on the dictionary's own order, so the test asks for it
    // and doesn't assume it.
    here->ForEachDefinition([&](int32_t id, VQRenderDefinition*) {
        if ((id == 2 || id == 3) && !firstVerdana) firstVerdana = id;
    });
    EXPECT_EQ(Contents(here.d), "ids: 1 2 3 4 5 6 7 | names: Bound=1 Mono=4 Times=6 Verdana=" +
                                    std::to_string(firstVerdana));
    EXPECT_EQ(here->GetDefinition(firstVerdana)->GetLinkageName(), u"Verdana");
    // The ids are 2 and 3, so subtracting from 5 gives the other one: 5 - 2 = 3 and 5 - 3 = 2.
    EXPECT_TRUE(here->GetDefinition(5 - firstVerdana)->GetLinkageName().IsEmpty());
    EXPECT_TRUE(here->GetDefinition(7)->GetLinkageName().IsEmpty());
    // Reading the name needs the font decoded; no use of it may be left open afterwards.
    EXPECT_EQ(defineFont->GetUseCount(), 0);
}

TEST(VQRenderDictionaryPublishing, MarkUsedByNameMarksTheSymbolItsClassAndNamedMedia) {
    Dictionary here;
    here.Sprite(1, {2});
    here.Name(u"Sym", 1);
    here.Plain(2);
    VQRenderSpriteDef* package = here.Sprite(3, {4});
    here.OwnInitAction(package);
    here.Name(u"__Packages.Sym", 3);
    here.Plain(4);
    here.Plain(5, {}, -1, 14);  // a sound
    here.Name(u"Snd", 5);
    here.Plain(6, {}, -1, 21);  // a bitmap
    here.Name(u"Bmp", 6);
    here.Sprite(7, {8});  // a named sprite that is neither an image nor a video
    here.Name(u"Other", 7);
    here.Plain(8);
    AddFont(here.d, 9, u"Arial");  // unnamed: named by its font name first
    here.Plain(10);
    here.Name(u"Lost", 99);  // no definition: skipped
    here->MarkUsedByName(u"Sym");
    // Sym marks 1 and the 2 it places; its package marks 3 and 4 in the same way. The sound, the
    // bitmap and the font are marked for having names, the font through the name it has just been
    // given. Sprite 7 has a name too, but neither it nor its character 8 is marked.
    EXPECT_EQ(Contents(here.d),
              "ids: 1* 2* 3* 4* 5* 6* 7 8 9* 10 | names: Arial=9 Bmp=6 Lost=99 Other=7 Snd=5 Sym=1 __Packages.Sym=3");
    EXPECT_FALSE(here.Root()->IsMarked());
}

TEST(VQRenderDictionaryPublishing, RemoveOwnClassPackagesTakesTheEnginesClassesOnly) {
    Dictionary here;
    VQRenderSpriteDef* own = here.Sprite(1);
    here.OwnInitAction(own);
    here.Name(u"__Packages.__VQButton", 1);
    VQRenderSpriteDef* mine = here.Sprite(2);
    here.OwnInitAction(mine);
    here.Name(u"__Packages.Mine", 2);
    VQRenderSpriteDef* holder = here.Sprite(3);
    here.Name(u"Holder", 3);
    here.InitActionIn(1);
    here.InitActionIn(2);
    // The same target is initialised from a second sprite, so that the removal has to look through
    // other timelines and not just the root's.
    here.InitActionIn(1, holder);
    here->RemoveOwnClassPackages();
    EXPECT_EQ(Contents(here.d), "ids: 2 3 | names: Holder=3 __Packages.Mine=2");
    // The action for 2 shares the frame with the one removed for 1, and it must stay.
    EXPECT_EQ(InitTargets(here.Root()), std::vector<int32_t>{2});
    EXPECT_TRUE(InitTargets(holder).empty());
}
