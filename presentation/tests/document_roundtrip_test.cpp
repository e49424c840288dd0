// Both stored forms of a presentation: round trips, hand-written records, damaged and
// cut files.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/errors/VQException.h"
#include "presentation/tests/document_fixture.h"

using namespace pres_test;

namespace {

void AppendU32(Bytes& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void AppendU16(Bytes& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
// An archive string of ASCII text (wide form).
void AppendText(Bytes& out, const char* text) {
    out.push_back(0xFF);
    AppendU16(out, 0xFFFE);
    size_t n = std::strlen(text);
    out.push_back(uint8_t(n));
    for (size_t i = 0; i < n; ++i) AppendU16(out, uint16_t(text[i]));
}
void AppendId(Bytes& out, const VQUniqueID& id) {
    AppendU32(out, 1);
    out.insert(out.end(), id.GetNode(), id.GetNode() + 16);
    AppendU32(out, id.GetCounterLow());
    AppendU32(out, id.GetCounterHigh());
}
void AppendNullId(Bytes& out) {
    AppendU32(out, 1);
    out.insert(out.end(), 24, 0);
}
void AppendNamed(Bytes& out, const char* name, uint32_t value) {
    AppendU32(out, 1);
    AppendText(out, name);
    AppendU32(out, value);
}
void AppendEmptyList(Bytes& out) {
    AppendU32(out, 1);
    AppendU16(out, 0);
}

// The chain as text: each line's ids in order, branches in brackets.
std::string ChainShape(VQPresentationPlaybackPoint* head) {
    std::string text;
    for (VQPresentationPlaybackPoint* p = head; p; p = p->GetNext()) {
        text += p->GetPoint() ? std::string(p->GetPoint()->GetName().ToUtf8()) : std::string("?");
        for (VQPresentationPlaybackPoint* b : p->GetBranches()) text.append("[").append(ChainShape(b)).append("]");
        if (p->GetNext()) text += " ";
    }
    return text;
}

std::string ChainIds(VQPresentationPlaybackPoint* head) {
    std::string text;
    if (!head) return text;
    head->ForEach([&](VQPresentationPlaybackPoint* p) {
        VQString id;
        p->GetId().Format(&id);
        text += id.ToUtf8() + ";";
    });
    return text;
}

}  // namespace

TEST(PresentationDocument, DocumentFormOfABuiltShowSavesLoadsAndSavesAgainByteIdentical) {
    Show show;
    show.p.SetBackgroundColor(0xFF336699);
    show.p.ToggleActorFlags(1, 4);
    show.p.SetCurrentPoint(show.child, show.middle->GetPointAt(1));
    Bytes first = SaveDocument(show.p);

    PresentationHolder loaded;
    LoadDocument(*loaded, first);
    EXPECT_EQ(SaveDocument(*loaded), first);

    // The structure came back, bound to the loaded acts.
    EXPECT_EQ(ChainShape(loaded->GetHeadPoint()), ChainShape(show.p.GetHeadPoint()));
    EXPECT_EQ(ChainIds(loaded->GetHeadPoint()), ChainIds(show.p.GetHeadPoint()));
    EXPECT_EQ(loaded->GetCurrentPointName(), VQString(u"M2"));
    EXPECT_TRUE(loaded->TestActorFlags(1, 4));
    EXPECT_EQ(loaded->GetRootLayout()->GetSection()->GetName(), VQString(u"Opening"));
    EXPECT_EQ(loaded->GetRootLayout()->GetSection()->GetPresentation(), loaded.p);
}

TEST(PresentationDocument, PlaybackFormOfABuiltShowSavesLoadsAndSavesAgainByteIdentical) {
    Show show;
    Bytes first = SavePlayback(show.p, true);
    PresentationHolder loaded;
    LoadPlayback(*loaded, first);
    EXPECT_EQ(SavePlayback(*loaded, true), first);
    EXPECT_EQ(ChainIds(loaded->GetHeadPoint()), ChainIds(show.p.GetHeadPoint()));
    EXPECT_EQ(loaded->GetCurrentPlaybackPoint(), loaded->GetHeadPoint());
}

// Without the mend an empty presentation wrote no chain record, and its viewer form
// could not be read back.
TEST(PresentationDocument, EmptyPresentationWritesANullChainRecordAndItsViewerFormLoads) {
    PresentationHolder empty;
    Bytes bytes = SavePlayback(*empty, true);
    ASSERT_GE(bytes.size(), 8u);
    Bytes tail(bytes.end() - 8, bytes.end());
    EXPECT_EQ(tail, (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}));
    PresentationHolder loaded;
    EXPECT_NO_THROW(LoadPlayback(*loaded, bytes));
    EXPECT_EQ(loaded->GetHeadPoint(), nullptr);
    // Without a chain, without a point and without the head flag: the null record too.
    EXPECT_EQ(SavePlayback(*empty, false), bytes);
}

TEST(PresentationDocument, PlaybackFormWithoutTheHeadFlagWritesTheHeadPointAlone) {
    Show show;
    PresentationHolder loaded;
    LoadPlayback(*loaded, SavePlayback(show.p, false));
    ASSERT_NE(loaded->GetHeadPoint(), nullptr);
    EXPECT_EQ(loaded->GetHeadPoint()->GetNext(), nullptr);
    EXPECT_EQ(loaded->GetHeadPoint()->GetBranchCount(), 0);
    EXPECT_EQ(loaded->GetHeadPoint()->GetId(), show.p.GetHeadPoint()->GetId());
}

TEST(PresentationDocument, EmptyPresentationDocumentFormMatchesTheRecordByteForByte) {
    PresentationHolder p;
    Bytes expected;
    AppendU32(expected, 2);
    AppendNamed(expected, "", 0);
    AppendId(expected, p->GetUniqueID());
    AppendU32(expected, 0);      // background
    AppendU32(expected, 0x610);  // options
    AppendU32(expected, 0);      // aux word
    AppendEmptyList(expected);   // acts
    AppendU32(expected, 1);      // aspect
    AppendNamed(expected, "", 0);
    AppendU32(expected, 16000);
    AppendU32(expected, 12000);
    AppendId(expected, p->GetAspect().GetUniqueID());
    AppendEmptyList(expected);  // layouts
    AppendNullId(expected);     // root layout
    AppendU32(expected, 0);     // scroll
    AppendU32(expected, 0);
    uint64_t scale;
    double d = 0.3;
    std::memcpy(&scale, &d, 8);
    AppendU32(expected, uint32_t(scale >> 32));  // the high half first
    AppendU32(expected, uint32_t(scale));
    AppendU32(expected, 0);  // preview size
    AppendU32(expected, 0);
    AppendU32(expected, 1);  // next depth
    AppendU32(expected, 1);  // next id
    AppendEmptyList(expected);  // depth map: version, count
    AppendNullId(expected);     // current point
    AppendEmptyList(expected);  // flag map
    EXPECT_EQ(SaveDocument(*p), expected);
}

TEST(PresentationDocument, SceneAndDepthMapRecordsMatchTheirTables) {
    PresentationHolder p;
    VQPresentationSection* act = p->AddNewSection();
    VQPresentationPoint* scene = act->AddNewPoint();
    scene->SetName(u"S");
    scene->SetSceneWord(7);
    Bytes expected;
    AppendU32(expected, 1);
    AppendNamed(expected, "S", 0);
    AppendU32(expected, 0xFFFFFFFF);  // wait for the presenter
    AppendU32(expected, 7);
    expected.push_back(0x08);  // RECT of four zeros: 5-bit size 1, then 4 x 1 bit
    expected.push_back(0x00);
    AppendEmptyList(expected);
    AppendId(expected, scene->GetUniqueID());
    EXPECT_EQ(StoreWith([&](VQArchive& ar) { scene->Serialize(ar); }), expected);

    p->AddActor(21);
    p->AddActor(5);
    Bytes map;
    AppendU32(map, 1);
    AppendU16(map, 2);
    // 5 and 21 hash to buckets 0 and 1.
    AppendU32(map, 5);
    AppendU32(map, 2);
    AppendU32(map, 21);
    AppendU32(map, 1);
    EXPECT_EQ(StoreWith([&](VQArchive& ar) { p->GetActorDepths()->Serialize(ar); }), map);
}

// Keys that share a bucket come back in their stored order, so that a second save
// writes the same bytes (every chain puts a new key at its head).
TEST(PresentationDocument, ActorMapsWithSharedBucketsKeepTheirStoredOrder) {
    PresentationHolder p;
    for (int actor = 1; actor <= 40; ++actor) p->AddActor(actor);
    p->ToggleActorFlags(7, 2);
    Bytes first = SaveDocument(*p);
    PresentationHolder loaded;
    LoadDocument(*loaded, first);
    EXPECT_EQ(SaveDocument(*loaded), first);
}

TEST(PresentationDocument, VersionOneDocumentGivesEveryActorFlagsZero) {
    Show show;
    show.p.ToggleActorFlags(1, 1);
    Bytes bytes = SaveDocument(show.p);
    // Version 1 ends before the flag map.
    bytes[0] = 1;
    Bytes flagMap = StoreWith([&](VQArchive& ar) { show.p.GetActorFlags()->Serialize(ar); });
    bytes.resize(bytes.size() - flagMap.size());
    PresentationHolder loaded;
    LoadDocument(*loaded, bytes);
    EXPECT_FALSE(loaded->TestActorFlags(1, 1));
    uint32_t flags = 99;
    EXPECT_TRUE(loaded->GetActorFlags()->Lookup(1, flags));
    EXPECT_EQ(flags, 0u);
}

TEST(PresentationDocument, UnknownVersionsAreRefusedWithCause8) {
    Show show;
    for (int form = 0; form < 2; ++form) {
        Bytes bytes = form == 0 ? SaveDocument(show.p) : SavePlayback(show.p);
        bytes[0] = 3;
        PresentationHolder loaded;
        try {
            form == 0 ? LoadDocument(*loaded, bytes) : LoadPlayback(*loaded, bytes);
            ADD_FAILURE() << "form " << form << " loaded";
        } catch (const VQArchiveException& e) {
            EXPECT_EQ(e.m_cause, VQArchiveException::badSchema);
        }
    }
}

namespace {

// A saved document whose stored preview scale and preview size are replaced.
Bytes WithStoredPreview(VQPresentation& p, double scale, int32_t width, int32_t height) {
    constexpr double kMarker = 0.4321;  // a scale no other field of the record holds
    p.SetPreviewScale(kMarker);
    Bytes bytes = SaveDocument(p);
    const Bytes marker = StoreWith([&](VQArchive& ar) { ar.WriteDouble(kMarker); });
    auto at = std::search(bytes.begin(), bytes.end(), marker.begin(), marker.end());
    EXPECT_NE(at, bytes.end());
    if (at == bytes.end()) return bytes;
    const Bytes patch = StoreWith([&](VQArchive& ar) {
        ar.WriteDouble(scale);
        ar.WriteS32(width);
        ar.WriteS32(height);
    });
    std::copy(patch.begin(), patch.end(), at);
    return bytes;
}

}  // namespace

// Without the mend a stored scale of 1e300 was taken as it was: the preview size and the
// strips' border then converted it to an integer it does not fit (undefined behaviour).
TEST(PresentationDocument, AStoredPreviewScaleIsKeptWithinTheActMapsRange) {
    const struct {
        double stored;
        double loaded;
    } cases[] = {{1e300, 1.0}, {-4.0, 0.05}, {0.0, 0.05}, {0.5, 0.5}};
    for (const auto& c : cases) {
        Show show;
        PresentationHolder loaded;
        LoadDocument(*loaded, WithStoredPreview(show.p, c.stored, 76, 57));
        EXPECT_DOUBLE_EQ(loaded->GetPreviewScale(), c.loaded) << c.stored;
        loaded->UpdatePreviewSize();
        loaded->RebuildLayoutPreviews(false);
        EXPECT_LE(loaded->GetPreviewSize().x, VQPresentation::kMaxPreviewSide);
    }
}

// Without the mend a scale that is no number, or a preview size beyond anything a scale
// gives, was taken: the strip's height then overflowed.
TEST(PresentationDocument, AStoredPreviewScaleOrSizeOutOfBoundsIsRefused) {
    const struct {
        double scale;
        int32_t width, height;
    } cases[] = {
        {std::nan(""), 76, 57},
        {HUGE_VAL, 76, 57},
        {0.3, 76, 2147483647},
        {0.3, -1, 57},
        {0.3, 257, 57},
    };
    for (const auto& c : cases) {
        Show show;
        PresentationHolder loaded;
        try {
            LoadDocument(*loaded, WithStoredPreview(show.p, c.scale, c.width, c.height));
            ADD_FAILURE() << c.scale << " " << c.width << " x " << c.height << " loaded";
        } catch (const VQArchiveException& e) {
            EXPECT_EQ(e.m_cause, VQArchiveException::badFormat);
        }
    }
}

// Without the mend a load that failed half way left a presentation with half its acts.
TEST(PresentationDocument, AFailedLoadLeavesThePresentationAsItWas) {
    Show source;
    Bytes good = SaveDocument(source.p);
    Show target;
    Bytes before = SaveDocument(target.p);
    Bytes cut(good.begin(), good.begin() + good.size() * 2 / 3);
    EXPECT_THROW(LoadDocument(target.p, cut), VQArchiveException);
    EXPECT_EQ(SaveDocument(target.p), before);
    EXPECT_EQ(target.p.GetRootLayout(), target.root);

    Bytes playbackCut = SavePlayback(source.p);
    playbackCut.resize(playbackCut.size() - 30);
    EXPECT_THROW(LoadPlayback(target.p, playbackCut), VQArchiveException);
    EXPECT_EQ(SaveDocument(target.p), before);
}

TEST(PresentationDocument, EveryCutOfBothFormsFailsWithAnArchiveError) {
    // Small, but with every kind of model record: acts, scenes, a child, a branch, actions
    // with a predecessor (the action data have their own cut test).
    PresentationHolder holder;
    VQPresentation& p = *holder;
    VQPresentationSection* act = p.AddNewSection();
    act->AddNewPoint();
    VQPresentationSection* other = p.AddNewSection();
    other->AddNewPoint();
    VQPresentationLayout* root = p.CreateLayout(act, true);
    p.SetRootLayout(root);
    root->AppendChildForSection(other);
    root->AddNewLayoutToContext(act->GetPointAt(0), other);
    VQPresentationPointAction* add = AddAction(p, act->GetPointAt(0), 1, u"VQAddActor");
    AddAction(p, act->GetPointAt(0), 2, u"VQAddSound")->SetPredecessor(add);
    p.RebuildPlaybackChain();
    for (int form = 0; form < 2; ++form) {
        Bytes bytes = form == 0 ? SaveDocument(p) : SavePlayback(p);
        for (size_t n = 0; n < bytes.size(); ++n) {
            Bytes cut(bytes.begin(), bytes.begin() + n);
            PresentationHolder loaded;
            bool refused = false;
            try {
                form == 0 ? LoadDocument(*loaded, cut) : LoadPlayback(*loaded, cut);
            } catch (const VQArchiveException&) {
                refused = true;
            }
            ASSERT_TRUE(refused) << "form " << form << " cut at " << n << " of " << bytes.size();
        }
    }
}

TEST(PresentationDocument, ARecordOfTheWrongClassInAListIsRefused) {
    // A scene where the act list expects acts.
    PresentationHolder p;
    VQPresentationSection* act = p->AddNewSection();
    act->AddNewPoint();
    Bytes bytes = SaveDocument(*p);
    // The act record's class id 1101 becomes the scene's 1102.
    for (size_t i = 0; i + 4 <= bytes.size(); ++i)
        if (bytes[i] == 0x4D && bytes[i + 1] == 0x04 && bytes[i + 2] == 0 && bytes[i + 3] == 0) {
            bytes[i] = 0x4E;
            break;
        }
    PresentationHolder loaded;
    try {
        LoadDocument(*loaded, bytes);
        ADD_FAILURE() << "loaded";
    } catch (const VQArchiveException& e) {
        EXPECT_EQ(e.m_cause, VQArchiveException::badClass);
    }
}

TEST(PresentationDocument, ACountLargerThanTheBytesLeftIsRefusedBeforeReading) {
    PresentationHolder p;
    Bytes bytes = SaveDocument(*p);
    // The act list's count (after version, named part, id, colour, options, aux word and
    // the list's version).
    size_t at = 4 + (4 + 4 + 4) + 28 + 12 + 4;
    ASSERT_EQ(bytes[at], 0);
    bytes[at] = 0xFE;
    bytes[at + 1] = 0xFF;
    PresentationHolder loaded;
    try {
        LoadDocument(*loaded, bytes);
        ADD_FAILURE() << "loaded";
    } catch (const VQArchiveException& e) {
        EXPECT_EQ(e.m_cause, VQArchiveException::endOfFile);
    }
}


// Writes the fuzz target's seeds (form byte, then the stored bytes) when
// VQ_WRITE_PRESENTATION_SEEDS names a folder.
TEST(PresentationDocument, WritesFuzzSeedsWhenAsked) {
    const char* folder = std::getenv("VQ_WRITE_PRESENTATION_SEEDS");
    if (!folder) GTEST_SKIP() << "VQ_WRITE_PRESENTATION_SEEDS not set";
    Show show;
    PresentationHolder empty;
    struct Seed {
        const char* name;
        Bytes bytes;
        uint8_t form;
    } seeds[] = {
        {"show_document", SaveDocument(show.p), 0},
        {"show_playback", SavePlayback(show.p, true), 1},
        {"show_playback_head_only", SavePlayback(show.p, false), 1},
        {"empty_document", SaveDocument(*empty), 0},
        {"empty_playback", SavePlayback(*empty, true), 1},
    };
    for (const Seed& seed : seeds) {
        std::string path = std::string(folder) + "/" + seed.name;
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr) << path;
        std::fputc(seed.form, file);
        std::fwrite(seed.bytes.data(), 1, seed.bytes.size(), file);
        std::fclose(file);
    }
}
