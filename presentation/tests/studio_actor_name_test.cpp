// The names actors go by in undo steps and on the timeline, and the Studio's form of an
// action built with the engine's classes, which finds its asset when it is read again.
#include <gtest/gtest.h>

#include "presentation/data/VQActionGeneralData.h"
#include "presentation/studio/VQActorName.h"
#include "presentation/studio/VQCPresentationPointAction.h"
#include "presentation/tests/document_fixture.h"
#include "presentation/tests/studio_test_support.h"

using namespace pres_test;
using namespace studio_test;

// Rows run through VQReadableSymbolName. The prefix goes when a capital follows it, with or
// without the leading underscore, and a space then goes in where a capital follows a small letter
// or a digit. "Slide2Wide" is split before the W but not before the 2, and "HTMLPage" stays whole
// because its P follows another capital.
TEST(ActorName, SymbolNamesAreSpeltOutInWords) {
    const struct {
        const char16_t* symbol;
        const char16_t* words;
    } cases[] = {
        {u"_VQImageActor", u"Image Actor"},  // the theme's player actors
        {u"VQSoundActor", u"Sound Actor"},
        {u"PlainBulletSlide", u"Plain Bullet Slide"},
        {u"Slide2Wide", u"Slide2 Wide"},
        {u"VQ", u"VQ"},              // the prefix alone is a name
        {u"VQuad", u"VQuad"},        // no prefix without a capital after it
        {u"HTMLPage", u"HTMLPage"},  // capitals in a row stay together
        {u"chime", u"chime"},
        {u"__", u""},
    };
    // The loop sets no trace per row, so the symbol streamed after the check is what tells which
    // row failed.
    for (const auto& c : cases)
        EXPECT_EQ(VQReadableSymbolName(VQString(c.symbol)), VQString(c.words)) << VQString(c.symbol).ToUtf8();
}

// The name sources are tried in order: the bound asset's name as it stands, then the stored symbol
// put into words, then the plain word "Actor".
TEST(ActorName, AnActorGoesByItsAssetsNameElseByItsStoredSymbolInWords) {
    AssetPool assets;
    FakeAsset* element = assets.Make(VQPresentationAsset::kKindDesignElement, u"Plain Title");
    VQCPresentationPointAction bound(element, 1, 1, VQString(u"VQAddActor"), VQString(u"VQA1"), 0);
    EXPECT_EQ(VQActorNameOf(&bound), VQString(u"Plain Title"));

    // The theme is missing: the stored name, never an error marker or an internal symbol.
    VQPresentationPointAction engine(2, 2, VQString(u"VQAddActor"), nullptr, nullptr);
    engine.SetSymbolName(VQString(u"_VQImageActor"));
    EXPECT_EQ(VQActorNameOf(&engine), VQString(u"Image Actor"));
    // The Studio's form made from an engine action has no asset either, so it must carry the
    // symbol over to give the same name.
    const VQCPresentationPointAction unbound(engine);
    EXPECT_EQ(VQActorNameOf(&unbound), VQString(u"Image Actor"));

    // With neither asset nor symbol the fallback word is used, and a null action gets the same
    // one, so callers need no check of their own.
    VQPresentationPointAction nameless(3, 3, VQString(u"VQAddActor"), nullptr, nullptr);
    EXPECT_EQ(VQActorNameOf(&nameless), VQString(u"Actor"));
    EXPECT_EQ(VQActorNameOf(nullptr), VQString(u"Actor"));
}

TEST(ActorName, TheActorsFirstActionNamesIt) {
    Show show;
    AssetPool assets;
    FakeAsset* element = assets.Make(VQPresentationAsset::kKindDesignElement, u"Plain Panel");
    // An actor of the scene the show is at.
    show.p.GoToFirstPoint();
    VQPresentationPoint* scene = show.p.GetCurrentPoint();
    ASSERT_NE(scene, nullptr);
    auto* add = new VQCPresentationPointAction(element, 77, int32_t(show.p.TakeNextID()), VQString(u"VQAddActor"),
                                               VQString(u"VQA77"), 0);
    // The action is counted by reference: the test takes one reference, the scene keeps the action
    // alive after it is added, and the Release below gives the test's own back.
    add->SetRefCounted();
    add->AddRef();
    show.p.AddActor(77);
    scene->AddAction(add);
    add->Release();
    // Actor 77 has an action in the scene to take a name from; 78 has none and gets the fallback
    // word.
    EXPECT_EQ(VQActorNameIn(show.p, 77), VQString(u"Plain Panel"));
    EXPECT_EQ(VQActorNameIn(show.p, 78), VQString(u"Actor"));
}

TEST(StudioAction, AnEngineActionTakenOverKeepsItsFieldsAndFindsItsAssetWhenRead) {
    AssetPool assets;
    FakeAsset* theme = assets.Make(VQPresentationAsset::kKindTheme, u"Theme");
    FakeAsset* library = assets.Make(VQPresentationAsset::kKindTheme, u"Library");
    FakeAsset* element = assets.Make(VQPresentationAsset::kKindDesignElement, u"PlainTitle");
    // The lookup on reading goes from the theme to its library and on to the library's children,
    // so the element must hang there under the same name as the stored symbol.
    theme->themeLibrary = library;
    library->children = {element};

    VQPresentationPointAction built(5, 9, VQString(u"VQAddActor"), nullptr, nullptr);
    built.SetSymbolName(VQString(u"PlainTitle"));
    built.SetTargetPath(VQString(u"VQA5"));
    built.SetStartTime(600);
    built.SetDuration(800);
    auto* data = new VQActionGeneralData;
    data->SetRefCounted();
    data->AddRef();
    data->SetName(u"mImage");
    ASSERT_TRUE(built.AddActionData(data));
    data->Release();

    // Building from an engine action copies the ids, names, times and data list but binds no
    // asset; the symbol name is what leads back to one later.
    VQCPresentationPointAction studio(built);
    EXPECT_EQ(studio.GetAsset(), nullptr);
    EXPECT_EQ(studio.GetActorId(), 5);
    EXPECT_EQ(studio.GetActionId(), 9);
    EXPECT_EQ(studio.GetSymbolName(), VQString(u"PlainTitle"));
    EXPECT_EQ(studio.GetTargetPath(), VQString(u"VQA5"));
    EXPECT_EQ(studio.GetOwnStartTime(), 600);
    EXPECT_EQ(studio.GetDuration(), 800);
    EXPECT_EQ(studio.GetActionDataList().GetCount(), 1);

    // The resolver lambda captures nothing, so the theme reaches it through a static. It is set in
    // a separate statement because a static's initialiser runs just once.
    static FakeAsset* s_theme = nullptr;
    s_theme = theme;
    VQPresentationAssetResolver previous =
        VQSetPresentationAssetResolver([](VQArchive&) -> VQPresentationAsset* { return s_theme; });
    const Bytes bytes = StoreWith([&](VQArchive& ar) { studio.Serialize(ar); });
    VQCPresentationPointAction loaded;
    LoadWith(bytes, [&](VQArchive& ar) { loaded.Serialize(ar); });
    VQSetPresentationAssetResolver(previous);
    EXPECT_EQ(loaded.GetAsset(), static_cast<VQPresentationAsset*>(element));
    EXPECT_EQ(VQActorNameOf(&loaded), VQString(u"PlainTitle"));
}
