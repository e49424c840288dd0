// The Studio's presentation: its defaults, its stored form in three versions, the
// operating mode with the remembered point, the print settings and the printing list,
// and the removal of design elements where an act starts.

#include <gtest/gtest.h>

#include "foundation/errors/VQException.h"
#include "foundation/undo/VQUndoHistory.h"
#include "foundation/undo/VQUndoManager.h"
#include "foundation/undo/containers/VQUndoMapDWORDToDWORD.h"
#include "presentation/studio/VQCPresentationPoint.h"
#include "presentation/studio/VQCPresentationPointAction.h"
#include "presentation/studio/VQCPresentationSection.h"
#include "presentation/tests/document_fixture.h"
#include "presentation/tests/studio_test_support.h"

using namespace pres_test;
using namespace studio_test;

namespace {

// Lowest byte first: 300 is 0x12C and goes out as 2C 01 00 00.
void PutU32(Bytes& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

// An archive string: 0xFF, 0xFFFE, a short length, UTF-16 little-endian.
void PutString(Bytes& out, const char16_t* text) {
    // "B" becomes FF FE FF 01 42 00. The length goes out as a single byte, so this helper serves
    // short texts alone.
    const std::u16string s(text);
    out.insert(out.end(), {0xFF, 0xFE, 0xFF, uint8_t(s.size())});
    for (char16_t c : s) out.insert(out.end(), {uint8_t(c), uint8_t(c >> 8)});
}

// Colours go out highest byte first, the reverse of PutU32: 0x11223344 is written as 11 22 33 44.
void PutRGBA(Bytes& out, uint32_t rgba) {
    out.insert(out.end(), {uint8_t(rgba >> 24), uint8_t(rgba >> 16), uint8_t(rgba >> 8), uint8_t(rgba)});
}

// An id carries a version word of its own, 1, ahead of its raw bytes.
void PutId(Bytes& out, const VQUniqueID& id) {
    uint8_t bytes[VQUniqueID::kSize];
    id.GetBytes(bytes, VQUniqueID::kSize);
    PutU32(out, 1);
    out.insert(out.end(), bytes, bytes + VQUniqueID::kSize);
}

// The record's own fields after the presentation body, as a version writes them.
Bytes StudioTail(uint32_t version, const VQUniqueID& remembered, const char16_t* textB, const char16_t* textC) {
    // Each version adds its fields at the end, so the older tails are the beginning of the newer
    // ones. The first five fields are plain four-byte words, which the patching of single words
    // further down counts on.
    Bytes out;
    PutU32(out, 3);            // print layout
    PutU32(out, 2);            // take-away layout
    PutU32(out, 300);          // timeline splitter
    PutU32(out, 101);          // setting B
    PutU32(out, 11);           // operating mode
    PutString(out, u"Notes");  // print title
    PutRGBA(out, 0x11223344);  // title colour
    PutString(out, u"Serif");
    PutU32(out, 20);
    PutRGBA(out, 0x55667788);  // body colour
    PutString(out, u"Sans");
    PutU32(out, 10);
    PutU32(out, 0x3100 | 0x200 | 0x80000);  // print flags
    // Version 1 writes nothing here, so the id passed in is ignored for it, as the two texts are
    // below version 3.
    if (version >= 2) PutId(out, remembered);
    if (version >= 3) {
        PutString(out, textB);
        PutString(out, textC);
    }
    return out;
}

// Gives the presentation the same values that StudioTail writes by hand; a change to one needs the
// same change in the other. A failed assertion leaves this helper but not the test that called it.
void SetTailValues(VQCPresentation& p) {
    ASSERT_TRUE(p.SetPrintLayout(3));
    ASSERT_TRUE(p.SetTakeAwayLayout(2));
    p.SetTimelineSplitter(300);
    p.SetSettingB(101);
    ASSERT_TRUE(p.SetOperatingMode(VQCPresentation::kModePresentation));
    p.SetPrintTitle(VQString(u"Notes"));
    p.SetTitleColor(0x11223344);
    p.SetTitleFontFace(VQString(u"Serif"));
    p.SetTitleFontSize(20);
    p.SetBodyColor(0x55667788);
    p.SetBodyFontFace(VQString(u"Sans"));
    p.SetBodyFontSize(10);
    p.SetPrintFlags(0x3100 | 0x200 | 0x80000);
}

// The presentation body as the base class writes it, for the hand-made records.
Bytes BaseBody(VQCPresentation& p) {
    // The qualified call goes past the Studio's override, so the base part is taken as it comes
    // and the hand-made records check the Studio's own fields alone.
    return StoreWith([&](VQArchive& ar) { p.VQPresentation::Serialize(ar); });
}

// Puts a record together from the version word, the base body of the given presentation and a
// tail. Version and tail are passed separately, so that a test can pair ones that do not belong
// together.
Bytes Record(uint32_t version, VQCPresentation& p, const Bytes& tail) {
    Bytes out;
    PutU32(out, version);
    Bytes body = BaseBody(p);
    out.insert(out.end(), body.begin(), body.end());
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

int CountingListenerCalls(VQCPresentation& p, int code, const std::function<void()>& run);

// Counts the notices that carry one code and lets the others pass, as a single setter may send
// more than one kind.
struct CodeCounter : VQChangeListener {
    int code;
    int count = 0;
    explicit CodeCounter(int c) : code(c) {}
    void OnChange(VQChangeObject*, int c, void*) override {
        if (c == code) ++count;
    }
};

// The counter lives on this function's stack and is taken off again before the function returns,
// so the presentation is not left holding a pointer to it.
int CountingListenerCalls(VQCPresentation& p, int code, const std::function<void()>& run) {
    CodeCounter counter(code);
    p.AddListener(&counter);
    run();
    p.RemoveListener(&counter);
    return counter.count;
}

// Act "Default Act" of three scenes as the root line, so that the chain is: the layout's
// own point, then the scenes 1 to 3.
void AddScenes(VQCPresentation& p, int count) {
    // Points are appended to the current layout, so one must be current. A new presentation has a
    // scene already: a count of 2 gives three scenes, at the indices 1 to 3.
    for (int i = 0; i < count; ++i) ASSERT_NE(p.AppendPoint(), nullptr);
}

}  // namespace

TEST(StudioPresentation, ANewPresentationHasOneDefaultActWhoseSceneIsCurrent) {
    StudioHolder h;
    VQCPresentation& p = *h;
    ASSERT_EQ(p.GetSections()->GetCount(), 1);
    auto* act = static_cast<VQPresentationSection*>(*p.GetSections()->begin());
    EXPECT_EQ(act->GetName(), VQString(u"Default Act"));
    EXPECT_NE(VQDynamicCast<VQCPresentationSection>(act), nullptr);
    ASSERT_EQ(act->GetPointCount(), 1);
    EXPECT_NE(VQDynamicCast<VQCPresentationPoint>(act->GetPointAt(0)), nullptr);
    // The act counts its scenes alone, while the layout counts its own point as index 0. The act's
    // scene 0 is therefore the layout's point 1.
    EXPECT_EQ(p.GetCurrentPoint(), act->GetPointAt(0));
    EXPECT_EQ(p.GetRootLayout()->GetSection(), act);
    EXPECT_EQ(p.GetPrintFlags(), 0x3100u);
    // The three parts together make 0x790.
    EXPECT_EQ(p.GetOptions(), 0x610u | 0x80u | 0x100u);
    EXPECT_EQ(p.GetOperatingMode(), 10);
    EXPECT_EQ(p.GetTimelineSplitter(), 260);
    EXPECT_EQ(p.GetSettingB(), 100);
    EXPECT_EQ(p.GetPrintLayout(), 0);
    EXPECT_EQ(p.GetTakeAwayLayout(), 1);
    EXPECT_EQ(p.GetTitleColor(), 0x000000FFu);
    EXPECT_EQ(p.GetTitleFontFace(), VQString(u"Times New Roman"));
    EXPECT_EQ(p.GetTitleFontSize(), 18);
    EXPECT_EQ(p.GetBodyFontFace(), VQString(u"Arial"));
    EXPECT_EQ(p.GetBodyFontSize(), 12);
    // No point is remembered until the Publish mode has been entered.
    EXPECT_TRUE(p.GetRememberedPointId().IsNull());
}

// The number put into the format counts the new act too: one act exists, so the next is "Act 2".
// It comes with one scene and a layout of its own.
TEST(StudioPresentation, ASecondActIsNamedByTheFormatWithTwo) {
    StudioHolder h;
    h->SetActNameFormat(VQString(u"Act %d"));
    VQPresentationLayout* layout = h->AppendNewAct();
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->GetSection()->GetName(), VQString(u"Act 2"));
    EXPECT_EQ(layout->GetSection()->GetPointCount(), 1);
    EXPECT_EQ(h->GetLayouts()->GetCount(), 2);
}

// Two things are compared, because equal bytes alone would not show a field that is neither
// written nor read: the second store must match the first, and the loaded values must match those
// of the source.
TEST(StudioPresentation, StoresLoadsAndStoresAgainByteIdentically) {
    // Defaults; settings of every kind; the Publish mode with a remembered point.
    for (int variant = 0; variant < 3; ++variant) {
        SCOPED_TRACE(variant);
        StudioHolder h;
        VQCPresentation& p = *h;
        AddScenes(p, 2);
        if (variant >= 1) {
            SetTailValues(p);
            p.SetTextB(VQString(u"text b"));
            p.SetTextC(VQString(u"text c"));
            p.SetPrintFlags(0x1F1FF300);
        }
        if (variant == 2) {
            // SetTailValues has left the presentation in Presentation mode, so this is a real
            // change of mode and remembers the point that is current.
            ASSERT_TRUE(p.SetOperatingMode(VQCPresentation::kModePublish));
        }
        const Bytes first = StoreWith([&](VQArchive& ar) { ar.WriteObject(&p); });
        StudioHolder other;
        VQObject* loaded = nullptr;
        LoadWith(first, [&](VQArchive& ar) { loaded = ar.ReadObject(VQ_RUNTIME_CLASS(VQCPresentation)); });
        auto* again = VQDynamicCast<VQCPresentation>(loaded);
        ASSERT_NE(again, nullptr);
        // The object read is not yet counted by reference, so the test makes it so and takes the
        // reference that it gives back at the end of the round.
        again->SetRefCounted();
        again->AddRef();
        EXPECT_EQ(StoreWith([&](VQArchive& ar) { ar.WriteObject(again); }), first);
        EXPECT_EQ(again->GetPrintFlags(), p.GetPrintFlags());
        EXPECT_EQ(again->GetOperatingMode(), p.GetOperatingMode());
        EXPECT_EQ(again->GetOptions(), p.GetOptions());
        EXPECT_EQ(again->GetTextB(), p.GetTextB());
        // The run flag must follow from the loaded mode: it is on for the Publish variant and off
        // for the two others.
        EXPECT_EQ((again->GetRunFlags() & VQPresentation::kRunRenderingChain) != 0, variant == 2);
        if (variant == 2) {
            // The id is looked up in the loaded presentation's own chain, so this fails if the
            // rebuilt points did not keep their ids.
            EXPECT_EQ(again->GetRememberedPoint()->GetId(), p.GetRememberedPointId());
        }
        again->Release();
    }
}

TEST(StudioPresentation, WritesVersionThreeAsTheHandWrittenRecord) {
    StudioHolder h;
    VQCPresentation& p = *h;
    AddScenes(p, 1);
    SetTailValues(p);
    p.SetTextB(VQString(u"B"));
    p.SetTextC(VQString(u"CC"));
    // SetTailValues does not enter the Publish mode, so no point has been remembered. The field is
    // still written, as a null id, and takes its full space.
    VQUniqueID none;
    none.SetNull();
    const Bytes expected = Record(3, p, StudioTail(3, none, u"B", u"CC"));
    EXPECT_EQ(SaveDocument(p), expected);
}

TEST(StudioPresentation, ReadsVersionsOneAndTwo) {
    StudioHolder source;
    // The chain is the layout's own point and scenes 1 to 3. The current point is scene 2 and the
    // head's next is scene 1, so the two rows below expect different ids.
    AddScenes(*source, 2);
    source->SetCurrentPoint(source->GetRootLayout(), source->GetRootLayout()->GetPointByIndex(2));
    const VQUniqueID current = source->GetCurrentPlaybackPoint()->GetId();
    const VQUniqueID second = source->GetHeadPoint()->GetNext()->GetId();
    struct Case {
        uint32_t version;
        VQUniqueID remembered;
    } cases[] = {{1, current}, {2, second}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        StudioHolder h;
        // Set beforehand to show that a record without the two texts empties them and does not
        // leave the old ones standing.
        h->SetTextB(VQString(u"old"));
        // The same id goes in for both versions, but StudioTail writes it from version 2 on.
        // Version 1 must therefore fall back on the current point.
        LoadDocument(*h, Record(c.version, *source, StudioTail(c.version, second, u"", u"")));
        EXPECT_EQ(h->GetPrintLayout(), 3);
        EXPECT_EQ(h->GetTakeAwayLayout(), 2);
        EXPECT_EQ(h->GetTimelineSplitter(), 300);
        EXPECT_EQ(h->GetSettingB(), 101);
        EXPECT_EQ(h->GetPrintTitle(), VQString(u"Notes"));
        EXPECT_EQ(h->GetTitleColor(), 0x11223344u);
        EXPECT_EQ(h->GetBodyColor(), 0x55667788u);
        EXPECT_EQ(h->GetBodyFontFace(), VQString(u"Sans"));
        EXPECT_EQ(h->GetPrintFlags(), 0x3100u | 0x200u | 0x80000u);
        EXPECT_TRUE(h->GetTextB().IsEmpty());
        EXPECT_TRUE(h->GetTextC().IsEmpty());
        // Version 1 has no stored point: the current one is remembered.
        EXPECT_EQ(h->GetRememberedPointId(), c.remembered);
        // An id alone is not enough: it must also lead to a point in the chain of the presentation
        // just loaded.
        ASSERT_NE(h->GetRememberedPoint(), nullptr);
    }
}

// A record is taken whole or not at all. Every bad record here must throw, and the text, the mode
// and the act from before must still be in place.
TEST(StudioPresentation, RefusesUnknownVersionsAndSettingsOutOfRangeAndStaysAsItWas) {
    StudioHolder source;
    VQUniqueID none;
    none.SetNull();
    // The tail has a valid form, so the version word is the one thing wrong, and the cause is
    // badSchema and not badFormat.
    Bytes badVersion = Record(4, *source, StudioTail(3, none, u"", u""));
    // The operating mode is the fifth word after the body; the print layout the first.
    const Bytes body = BaseBody(*source);
    // Overwrites one word of a good version 3 record. The word starts after the version and the
    // base body, so word 4, the operating mode, lies 16 bytes into the tail. This holds for the
    // first five fields alone, as a string follows them.
    auto patched = [&](size_t word, uint32_t value) {
        Bytes bytes = Record(3, *source, StudioTail(3, none, u"", u""));
        const size_t at = 4 + body.size() + 4 * word;
        for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
        return bytes;
    };
    struct Case {
        const char* what;
        Bytes bytes;
        int cause;
    } cases[] = {
        {"version 4", badVersion, VQArchiveException::badSchema},
        {"print layout 15", patched(0, 15), VQArchiveException::badFormat},
        {"print layout -1", patched(0, uint32_t(-1)), VQArchiveException::badFormat},
        {"take-away layout 5", patched(1, 5), VQArchiveException::badFormat},
        {"operating mode 2", patched(4, 2), VQArchiveException::badFormat},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StudioHolder h;
        h->SetTextB(VQString(u"kept"));
        // Kept to compare addresses: a load that had replaced the acts before it failed would
        // leave a different one here.
        VQPresentationSection* act = static_cast<VQPresentationSection*>(*h->GetSections()->begin());
        try {
            LoadDocument(*h, c.bytes);
            // Reached when nothing was thrown; without it a record that loads quietly would pass.
            ADD_FAILURE() << "loaded";
        } catch (const VQArchiveException& e) {
            EXPECT_EQ(e.m_cause, c.cause);
        }
        EXPECT_EQ(h->GetTextB(), VQString(u"kept"));
        EXPECT_EQ(h->GetOperatingMode(), 10);
        EXPECT_EQ(static_cast<VQPresentationSection*>(*h->GetSections()->begin()), act);
    }
}

// Without the mend any mode or layout number was taken, and a take-away layout chose a
// template movie past the five there are.
TEST(StudioPresentation, RefusesAModeOrLayoutOutOfRange) {
    StudioHolder h;
    VQCPresentation& p = *h;
    // A refused mode returns false and must also be silent, so that no listener acts on a change
    // that did not happen.
    EXPECT_EQ(CountingListenerCalls(p, VQCPresentation::kChangeOperatingMode,
                                    [&] {
                                        for (int mode : {-1, 2, 9, 14, 1000}) EXPECT_FALSE(p.SetOperatingMode(mode));
                                    }),
              0);
    EXPECT_EQ(p.GetOperatingMode(), 10);
    // The print layouts run from 0 to 14 and the take-away layouts from 0 to 4. The numbers just
    // outside are refused here, and the last ones inside are taken below.
    for (int layout : {-1, 15, 1 << 30}) EXPECT_FALSE(p.SetPrintLayout(layout));
    for (int layout : {-1, 5}) EXPECT_FALSE(p.SetTakeAwayLayout(layout));
    EXPECT_EQ(p.GetPrintLayout(), 0);
    EXPECT_EQ(p.GetTakeAwayLayout(), 1);
    EXPECT_TRUE(p.SetPrintLayout(14));
    EXPECT_TRUE(p.SetTakeAwayLayout(4));
    // Setting the same value again sends nothing.
    EXPECT_EQ(CountingListenerCalls(p, VQCPresentation::kChangePrintLayout, [&] { p.SetPrintLayout(14); }), 0);
}

// Entering Publish remembers the current point and goes to the head's next; leaving it goes back.
// The rendering flag is on for as long as Publish lasts.
TEST(StudioPresentation, PublishModeGoesToTheSecondPointAndBackToTheRememberedOne) {
    StudioHolder h;
    VQCPresentation& p = *h;
    AddScenes(p, 3);
    VQPresentationLayout* root = p.GetRootLayout();
    // Far enough along the line that neither the head nor the head's next could be mistaken for
    // the point that has to come back.
    p.SetCurrentPoint(root, root->GetPointByIndex(3));
    const VQUniqueID before = p.GetCurrentPlaybackPoint()->GetId();
    ASSERT_TRUE(p.SetOperatingMode(VQCPresentation::kModePresentation));
    EXPECT_EQ(p.GetRunFlags() & VQPresentation::kRunRenderingChain, 0u);
    ASSERT_TRUE(p.SetOperatingMode(VQCPresentation::kModePublish));
    // The head is the layout's own point, so its next is the first scene.
    EXPECT_EQ(p.GetCurrentPlaybackPoint(), p.GetHeadPoint()->GetNext());
    EXPECT_NE(p.GetRunFlags() & VQPresentation::kRunRenderingChain, 0u);
    // The chain is rebuilt meanwhile: the remembered point is found again by its id.
    // Without the mend a pointer kept across the rebuild named a deleted point.
    p.RebuildPlaybackChain();
    // A second rebuild, so that the points made by the first one are replaced as well.
    p.RebuildPlaybackChain();
    ASSERT_TRUE(p.SetOperatingMode(VQCPresentation::kModePresentation));
    // Compared by id, since the point object from before the rebuilds is no longer the one in the
    // chain.
    EXPECT_EQ(p.GetCurrentPlaybackPoint()->GetId(), before);
    EXPECT_EQ(p.GetRunFlags() & VQPresentation::kRunRenderingChain, 0u);
}

TEST(StudioPresentation, AnOperatingModeChangeIsUndone) {
    StudioHolder h;
    VQCPresentation& p = *h;
    VQUndoHistory history(1024);
    // Changes are recorded in the history that is active, so it is switched on before the step to
    // be undone.
    history.Activate();
    VQBeginUndoTransaction(u"Operating Mode");
    ASSERT_TRUE(p.SetOperatingMode(VQCPresentation::kModePresentation));
    VQEndUndoTransaction();
    EXPECT_TRUE(VQUndoLastTransaction());
    // 10 is the mode of a new presentation and 11 is Presentation; undo and redo go between these
    // two.
    EXPECT_EQ(p.GetOperatingMode(), 10);
    EXPECT_TRUE(VQRedoLastTransaction());
    EXPECT_EQ(p.GetOperatingMode(), 11);
}

// The replay of a mode change sets the mode alone: the remembered point and the current
// point come back from their own records. Without the mend the undo from Presentation back
// to Publish remembered the point it came to and went to the chain's second point, and an
// undone change to Publish kept the point it had remembered.
TEST(StudioPresentation, UndoingAModeChangeGivesBackTheRememberedAndTheCurrentPoint) {
    // Three values are followed: the mode, the current point and the remembered one. Publish is
    // entered from point 3, which is remembered, then point 2 is made current. Leaving goes to 3,
    // the undo must give Publish with 2 current and 3 remembered, and the redo must end at 3
    // again.
    StudioHolder h;
    VQCPresentation& p = *h;
    AddScenes(p, 3);
    VQPresentationLayout* root = p.GetRootLayout();
    VQUndoHistory history(1024);
    history.Activate();
    ASSERT_TRUE(p.SetOperatingMode(VQCPresentation::kModePresentation));
    p.SetCurrentPoint(root, root->GetPointByIndex(3));
    ASSERT_TRUE(p.SetOperatingMode(VQCPresentation::kModePublish));
    // Elsewhere in Publish, then back to Presentation as one step.
    p.SetCurrentPoint(root, root->GetPointByIndex(2));
    // Taken before the step begins, as ids, because these are the values the undo has to bring
    // back.
    const VQUniqueID inPublish = p.GetCurrentPlaybackPoint()->GetId();
    const VQUniqueID remembered = p.GetRememberedPointId();
    // The mode change and the move to the remembered point are bracketed together, so a single
    // undo takes back both.
    VQBeginUndoTransaction(u"Operating Mode");
    ASSERT_TRUE(p.SetOperatingMode(VQCPresentation::kModePresentation));
    VQEndUndoTransaction();
    EXPECT_EQ(p.GetCurrentPointIndex(), 3);
    ASSERT_TRUE(VQUndoLastTransaction());
    EXPECT_EQ(p.GetOperatingMode(), VQCPresentation::kModePublish);
    EXPECT_EQ(p.GetCurrentPlaybackPoint()->GetId(), inPublish);
    EXPECT_EQ(p.GetRememberedPointId(), remembered);
    ASSERT_TRUE(VQRedoLastTransaction());
    EXPECT_EQ(p.GetOperatingMode(), VQCPresentation::kModePresentation);
    EXPECT_EQ(p.GetCurrentPointIndex(), 3);

    // To Publish from another point and undone: the point remembered before is back.
    p.SetCurrentPoint(root, root->GetPointByIndex(1));
    VQBeginUndoTransaction(u"Operating Mode");
    ASSERT_TRUE(p.SetOperatingMode(VQCPresentation::kModePublish));
    VQEndUndoTransaction();
    ASSERT_NE(p.GetRememberedPoint(), nullptr);
    // Entering from point 1 replaces the remembered point 3, which gives the undo below something
    // to restore.
    EXPECT_EQ(p.GetRememberedPoint()->GetPoint(), root->GetPointByIndex(1));
    ASSERT_TRUE(VQUndoLastTransaction());
    EXPECT_EQ(p.GetOperatingMode(), VQCPresentation::kModePresentation);
    EXPECT_EQ(p.GetCurrentPointIndex(), 1);
    // The id is still that of point 3: leaving Publish does not clear it, and the undo has put it
    // back in place of point 1.
    EXPECT_EQ(p.GetRememberedPointId(), remembered);
}

// A new actor takes the next depth, and the counter is stored: its undo gives the depth
// back, so the stored presentation is the one from before. Without the mend the counter
// stayed where the undone actor had left it.
TEST(StudioPresentation, AnUndoneNewActorGivesItsDepthBack) {
    // Depths are handed out one after another as actors are added. Actor 7 gets the counter's
    // value and actor 8 the next, so the counter rises by 2, and a single undo must lower it by 2.
    AssetPool assets;
    FakeAsset* element = assets.Make(VQPresentationAsset::kKindDesignElement, u"Box");
    StudioHolder h;
    VQCPresentation& p = *h;
    AddScenes(p, 1);
    VQPresentationLayout* root = p.GetRootLayout();
    p.SetCurrentPoint(root, root->GetPointByIndex(1));
    VQUndoHistory history(1024);
    history.Activate();
    const uint32_t depth = p.GetNextDepth();
    VQBeginUndoTransaction(u"Add Actor");
    ASSERT_NE(p.AddActorAction(7, element, VQString(u"VQAddActor"), VQString(u"VQA7"), 0), nullptr);
    ASSERT_NE(p.AddActorAction(8, element, VQString(u"VQAddActor"), VQString(u"VQA8"), 0), nullptr);
    VQEndUndoTransaction();
    EXPECT_EQ(p.GetNextDepth(), depth + 2);
    ASSERT_TRUE(VQUndoLastTransaction());
    EXPECT_EQ(p.GetNextDepth(), depth);
    uint32_t stored = 0;
    // Giving back the number is not enough; the actor's own entry in the map must go too. The
    // variable just receives what Lookup would have found.
    EXPECT_FALSE(p.GetActorDepths()->Lookup(7, stored));
    ASSERT_TRUE(VQRedoLastTransaction());
    EXPECT_EQ(p.GetNextDepth(), depth + 2);
    // The redo gives the actors the depths they had and does not take new ones from the counter.
    EXPECT_EQ(p.GetActorDepth(8), int32_t(depth + 1));
}

TEST(StudioPresentation, TheBoldAndItalicCommandsNeedTheirAllowBits) {
    // Each style has two bits, one that allows the command and one that holds its state. A command
    // without its allow bit returns false and leaves the flags as they were.
    StudioHolder h;
    VQCPresentation& p = *h;
    EXPECT_FALSE(p.ToggleTitleBold());
    EXPECT_FALSE(p.ToggleBodyItalic());
    EXPECT_EQ(p.GetPrintFlags(), 0x3100u);
    p.SetPrintFlags(p.GetPrintFlags() | VQCPresentation::kPrintAllowTitleBold | VQCPresentation::kPrintAllowBodyItalic);
    EXPECT_TRUE(p.ToggleTitleBold());
    EXPECT_TRUE(p.ToggleBodyItalic());
    // Allowing bold for the title does not allow italic for it: each command looks at its own bit.
    EXPECT_FALSE(p.ToggleTitleItalic());
    // The mask keeps the three state bits and leaves out the allow bits set above, so the
    // comparison is about the styles alone.
    EXPECT_EQ(p.GetPrintFlags() & (VQCPresentation::kPrintTitleBold | VQCPresentation::kPrintBodyItalic |
                                   VQCPresentation::kPrintTitleItalic),
              VQCPresentation::kPrintTitleBold | VQCPresentation::kPrintBodyItalic);
}

namespace {

// An act of the given scenes made the Studio's way.
VQPresentationSection* MakeAct(VQCPresentation& p, const char16_t* name, int scenes) {
    // The act is not released here, unlike the scenes: CreatePoint gives its caller a reference,
    // which goes back once the act holds the scene, while the act stays with the presentation. It
    // still needs a layout before it is part of the show.
    VQPresentationSection* act = p.AddNewSection();
    act->SetName(name);
    for (int i = 0; i < scenes; ++i) {
        VQPresentationPoint* scene = p.CreatePoint();
        act->AddPoint(scene);
        scene->Release();
    }
    return act;
}

// Reduces each entry to its label and its depth of branching, so that a whole list can be compared
// in one go.
std::vector<std::pair<std::u16string, int>> Labels(const VQPresentationOrderPointList& list) {
    std::vector<std::pair<std::u16string, int>> out;
    for (int i = 0; i < list.GetCount(); ++i) out.emplace_back(list.GetAt(i).label.c_str(), list.GetAt(i).level);
    return out;
}

}  // namespace

TEST(StudioPresentation, ThePrintingListPutsBranchesAfterTheLineOrAfterTheirScene) {
    StudioHolder h;
    VQCPresentation& p = *h;
    AddScenes(p, 2);  // the line: the layout's own point and three scenes
    VQPresentationLayout* root = p.GetRootLayout();
    VQPresentationPoint* second = root->GetPointByIndex(2);
    // Both branches leave from point 2, which the list calls scene 3 because the layout's own
    // point is scene 1. They must be listed in the order they were added.
    root->AddNewLayoutToContext(second, MakeAct(p, u"A", 1));
    root->AddNewLayoutToContext(second, MakeAct(p, u"B", 1));
    // A point left out of print still counts.
    root->FindContext(root->GetPointByIndex(1))->ToggleFlag();
    // The list is built from the playback chain, which must first be rebuilt to take in the new
    // branches and the flag.
    p.RebuildPlaybackChain();
    using L = std::vector<std::pair<std::u16string, int>>;
    VQPresentationOrderPointList afterLine;
    p.BuildPrintList(afterLine, p.GetHeadPoint(), 0, VQString(u"%s, scene %d"));
    // Point 1 is left out, yet the numbers run 1, 3, 4, so a printed number still tells the place
    // in the act. Each branch gives two entries at level 1, its layout's own point and its one
    // scene.
    EXPECT_EQ(Labels(afterLine), (L{{u"Default Act, scene 1", 0},
                                   {u"Default Act, scene 3", 0},
                                   {u"Default Act, scene 4", 0},
                                   {u"A, scene 1", 1},
                                   {u"A, scene 2", 1},
                                   {u"B, scene 1", 1},
                                   {u"B, scene 2", 1}}));
    // With this flag the branches come straight after the scene they leave from, and the line goes
    // on after them. The labels and levels are the same as before; just the order differs.
    p.SetPrintFlags(p.GetPrintFlags() | VQCPresentation::kPrintBranchesInline);
    VQPresentationOrderPointList inlined;
    p.BuildPrintList(inlined, p.GetHeadPoint(), 0, VQString(u"%s, scene %d"));
    EXPECT_EQ(Labels(inlined), (L{{u"Default Act, scene 1", 0},
                                 {u"Default Act, scene 3", 0},
                                 {u"A, scene 1", 1},
                                 {u"A, scene 2", 1},
                                 {u"B, scene 1", 1},
                                 {u"B, scene 2", 1},
                                 {u"Default Act, scene 4", 0}}));
    // Each entry names its point and shows the point's own picture.
    const VQPresentationOrderPoint& first = inlined.GetAt(0);
    EXPECT_EQ(first.pointId, p.GetHeadPoint()->GetId());
    // The entry points at the picture inside the playback point and does not copy it, so the list
    // is good for as long as that chain stands; a rebuild replaces its points.
    EXPECT_EQ(first.preview, &p.GetHeadPoint()->GetPreview());
    // A format asking for more than it is given reads nothing that is not there.
    VQPresentationOrderPointList odd;
    // One name and one number are given, so the first %s and the first %d are filled in. The
    // further ones and the %x stay in the text as written, and %% becomes a single percent sign.
    p.BuildPrintList(odd, p.GetHeadPoint(), 0, VQString(u"%s %s %d %d %x 100%%"));
    EXPECT_EQ(odd.GetAt(0).label, VQString(u"Default Act %s 1 %d %x 100%"));
}

// Three actors enter before the second act, and just one is removed there: actor 1 is a design
// element, actor 2 is a sound, and actor 3 is a design element flagged to stay.
TEST(StudioPresentation, DesignElementsLeaveWhereTheNextActStarts) {
    AssetPool assets;
    FakeAsset* element = assets.Make(VQPresentationAsset::kKindDesignElement, u"Box");
    FakeAsset* sound = assets.Make(VQPresentationAsset::kKindSound, u"Tune");
    StudioHolder h;
    VQCPresentation& p = *h;
    VQPresentationLayout* root = p.GetRootLayout();
    VQPresentationLayout* next = root->AppendChildForSection(MakeAct(p, u"Second", 2));
    // Adding a layout does not by itself give the chain its points here, and the calls that follow
    // work on the current point.
    p.RebuildPlaybackChain();
    p.SetCurrentPoint(root, root->GetPointByIndex(1));
    ASSERT_NE(p.AddActorAction(1, element, VQString(u"VQAddActor"), VQString(u"VQA1"), 0), nullptr);
    ASSERT_NE(p.AddActorAction(2, sound, VQString(u"VQAddSound"), VQString(u"VQSA2"), 0), nullptr);
    ASSERT_NE(p.AddActorAction(3, element, VQString(u"VQAddActor"), VQString(u"VQA3"), 0), nullptr);
    p.ToggleActorFlags(3, VQCPresentation::kActorStays);
    // Actor 1 moves at the second act's first scene: that action goes with the removal.
    p.SetCurrentPoint(next, next->GetPointByIndex(1));
    ASSERT_NE(p.AddActorAction(1, element, VQString(u"VQTransformActor"), VQString(u"VQA1"), 0), nullptr);
    EXPECT_EQ(next->GetPointByIndex(1)->GetActions()->GetCount(), 1);

    p.CloseActorsAtLayoutStart(next, false);
    // The removals go to the layout's own point, which plays before the act's first scene, so the
    // actor is gone when that scene begins.
    VQPresentationPointActionList* start = next->GetActions();
    ASSERT_EQ(start->GetCount(), 1);
    auto* removal = static_cast<VQPresentationPointAction*>(*start->begin());
    EXPECT_EQ(removal->GetActorId(), 1);
    EXPECT_EQ(removal->GetActionName(), VQString(u"VQRemoveActor"));
    // The removal takes over the target path of the action that added the actor, so that it
    // reaches the same clip.
    EXPECT_EQ(removal->GetTargetPath(), VQString(u"VQA1"));
    // A move of an actor already removed would have nothing to act on, so its transform is taken
    // out of the scene.
    EXPECT_EQ(next->GetPointByIndex(1)->GetActions()->GetCount(), 0);
    // Without the option nothing is closed.
    p.SetOptions(p.GetOptions() & ~VQCPresentation::kOptionCloseActorsAtLayoutStart);
    p.CloseActorsAtLayoutStart(next, false);
    // The start still holds the one removal from the first call: with the option off, closing
    // neither adds to it nor takes it away.
    EXPECT_EQ(start->GetCount(), 1);
}

TEST(StudioPresentation, NewScenesGoIntoTheCurrentLayoutOrNowhere) {
    StudioHolder h;
    VQCPresentation& p = *h;
    VQPresentationLayout* root = p.GetRootLayout();
    VQPresentationPoint* first = root->GetPointByIndex(1);
    VQPresentationPoint* last = p.AppendPoint();
    // Before and after are given by the scene passed in. With the appended scene the order becomes
    // before, first, after, last, which makes the indices 1 to 4, since 0 is the layout's own
    // point.
    VQPresentationPoint* before = p.InsertPointBeforeCurrent(first);
    VQPresentationPoint* after = p.InsertPointAfterCurrent(first);
    ASSERT_NE(last, nullptr);
    ASSERT_NE(before, nullptr);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(root->GetPointIndex(before), 1);
    EXPECT_EQ(root->GetPointIndex(first), 2);
    EXPECT_EQ(root->GetPointIndex(after), 3);
    EXPECT_EQ(root->GetPointIndex(last), 4);
    EXPECT_NE(VQDynamicCast<VQCPresentationPoint>(last), nullptr);
    // The chain holds them at once.
    EXPECT_NE(p.GetHeadPoint()->FindByPointAndLayout(last, root), nullptr);
    // Without a current layout nothing is made.
    p.ResetToDefaults();
    // Taking the current playback point away leaves the presentation without a current layout to
    // put anything into.
    p.SetCurrentPlaybackPoint(nullptr);
    const int scenes = p.GetRootLayout()->GetPointCount();
    EXPECT_EQ(p.AppendPoint(), nullptr);
    EXPECT_EQ(p.InsertPointAfterCurrent(nullptr), nullptr);
    // The null results are not enough by themselves: the count shows that no scene was left behind
    // in the root layout either.
    EXPECT_EQ(p.GetRootLayout()->GetPointCount(), scenes);
    EXPECT_EQ(p.AddActorAction(1, nullptr, VQString(u"VQAddActor"), VQString(u"VQA1"), 0), nullptr);
}

// The presentation is first changed in every way the reset must undo: more scenes, a second act,
// its own print settings and the Publish mode. The name is the one thing set here that stays.
TEST(StudioPresentation, ResetGivesTheDefaultsAndOneActAgain) {
    StudioHolder h;
    VQCPresentation& p = *h;
    p.SetName(u"Talk");
    AddScenes(p, 3);
    p.AppendNewAct();
    SetTailValues(p);
    ASSERT_TRUE(p.SetOperatingMode(VQCPresentation::kModePublish));
    p.ResetToDefaults();
    EXPECT_EQ(p.GetName(), VQString(u"Talk"));
    EXPECT_EQ(p.GetSections()->GetCount(), 1);
    EXPECT_EQ(p.GetLayouts()->GetCount(), 1);
    // The layout's own point and the act's one scene.
    EXPECT_EQ(p.GetRootLayout()->GetPointCount(), 2);
    EXPECT_EQ(p.GetCurrentPoint(), p.GetRootLayout()->GetPointByIndex(1));
    EXPECT_EQ(p.GetOptions(), VQCPresentation::kResetOptions);
    EXPECT_EQ(p.GetOperatingMode(), 10);
    // The reset happens in the Publish mode, so it must also clear the rendering flag that goes
    // with that mode, and not just set the number back to 10.
    EXPECT_EQ(p.GetRunFlags() & VQPresentation::kRunRenderingChain, 0u);
    EXPECT_EQ(p.GetPrintFlags(), 0x3100u);
    EXPECT_EQ(p.GetPrintTitle(), VQString());
    EXPECT_EQ(p.GetTakeAwayLayout(), 1);
    EXPECT_DOUBLE_EQ(p.GetPreviewScale(), 0.3);
}

TEST(StudioPresentation, RenderingPreviewsBuildsThePrintingListOnlyWhenAsked) {
    StudioHolder h;
    VQCPresentation& p = *h;
    AddScenes(p, 1);
    VQPresentationOrderPointList built;
    p.RenderPointPreviews(nullptr, built, VQString(u"%s %d"));
    // Three entries: the layout's own point, the scene a new presentation has, and the one added.
    // The flag that asks for the list is on by default, as nothing has set it here.
    EXPECT_EQ(built.GetCount(), 3);
    p.SetPrintFlags(p.GetPrintFlags() & ~VQCPresentation::kPrintBuildList);
    VQPresentationOrderPointList none;
    p.RenderPointPreviews(nullptr, none, VQString(u"%s %d"));
    EXPECT_EQ(none.GetCount(), 0);
}

// A branch and the layout after it each start with a different set of actors on the stage, so each
// must get its own removals, worked out from the point it follows.
TEST(StudioPresentation, DesignElementsLeaveWhereABranchStartsAndWhereItsFollowerStarts) {
    AssetPool assets;
    FakeAsset* element = assets.Make(VQPresentationAsset::kKindDesignElement, u"Box");
    StudioHolder h;
    VQCPresentation& p = *h;
    VQPresentationLayout* root = p.GetRootLayout();
    VQPresentationLayout* branch = root->AddNewLayoutToContext(root->GetPointByIndex(1), MakeAct(p, u"Side", 1));
    // This act follows the branch and not the root line, so it is reached with whatever the branch
    // has left on the stage.
    VQPresentationLayout* after = branch->AppendChildForSection(MakeAct(p, u"After", 1));
    p.RebuildPlaybackChain();
    // Actor 1 is on the stage where the branch leaves; actor 2 enters in the branch.
    p.SetCurrentPoint(root, root->GetPointByIndex(1));
    ASSERT_NE(p.AddActorAction(1, element, VQString(u"VQAddActor"), VQString(u"VQA1"), 0), nullptr);
    p.SetCurrentPoint(branch, branch->GetPointByIndex(1));
    ASSERT_NE(p.AddActorAction(2, element, VQString(u"VQAddActor"), VQString(u"VQA2"), 0), nullptr);

    // One call deals with both layouts: the second argument is true here, and the layout after the
    // branch gets its removals as well.
    p.CloseActorsAtLayoutStart(branch, true);
    // Collects the actors whose removal stands at a layout's start, in list order. Other actions
    // there are passed over.
    auto removedActors = [](VQPresentationLayout* layout) {
        std::vector<int32_t> actors;
        for (VQUndoObject* element : *layout->GetActions()) {
            auto* action = static_cast<VQPresentationPointAction*>(element);
            if (action->GetActionName() == VQString(u"VQRemoveActor")) actors.push_back(action->GetActorId());
        }
        return actors;
    };
    // Actor 1 leaves as the branch starts, so it must not be removed a second time where the
    // follower starts. Actor 2 enters later and does not belong in this list.
    EXPECT_EQ(removedActors(branch), (std::vector<int32_t>{1}));
    // The follower starts after the branch's last scene, where actor 2 is on the stage.
    EXPECT_EQ(removedActors(after), (std::vector<int32_t>{2}));
}
