#include <gtest/gtest.h>

#include <zlib.h>

#include <functional>
#include <tuple>

#include "swf/movie/VQRenderOpaqueTag.h"
#include "swf/sound/VQRenderSoundDef.h"
#include "swf/tests/MovieFixture.h"
#include "swf/tests/SwfTestDoubles.h"
#include "swf/timeline/VQRenderPlaceObject.h"
#include "swf/timeline/VQRenderRemoveObject.h"
#include "tools/swfinfo/SwfRoundTrip.h"

namespace {

Bytes SimpleTags() {
    Bytes tags;
    PutTag(tags, 9, {0x11, 0x22, 0x33});
    PutTag(tags, 28, {0x01, 0x00});
    PutShowFrame(tags);
    PutEnd(tags);
    return tags;
}

Bytes Compress(const Bytes& movie, uint32_t declaredLength) {
    uLongf size = compressBound(uLong(movie.size() - 8));
    Bytes out(size + 8);
    std::copy(movie.begin(), movie.begin() + 8, out.begin());
    out[0] = 'C';
    for (int i = 0; i < 4; ++i) out[size_t(4 + i)] = uint8_t(declaredLength >> (8 * i));
    compress(out.data() + 8, &size, movie.data() + 8, uLong(movie.size() - 8));
    out.resize(size + 8);
    return out;
}

}  // namespace

TEST(VQRenderSWFFilter, HeaderChecks) {
    struct Case {
        const char* name;
        Bytes bytes;
        bool ok;
        VQRenderSWFFilter::ReadError error;
    };
    Bytes movie = MakeMovie(1, SimpleTags());
    Bytes tfw = movie;
    tfw[0] = 'T', tfw[1] = 'F', tfw[2] = 'W';
    Bytes wrong = movie;
    wrong[0] = 'G';
    Bytes twelve = movie, thirteen = movie;
    twelve[4] = 12, twelve[5] = twelve[6] = twelve[7] = 0;
    thirteen[4] = 13, thirteen[5] = thirteen[6] = thirteen[7] = 0;
    const Case cases[] = {
        {"FWS", movie, true, VQRenderSWFFilter::kNone},
        {"TFW", tfw, true, VQRenderSWFFilter::kNone},
        {"signature", wrong, false, VQRenderSWFFilter::kBadSignature},
        {"short", Bytes(movie.begin(), movie.begin() + 7), false, VQRenderSWFFilter::kShortHeader},
        {"length 12", twelve, false, VQRenderSWFFilter::kBadLength},
        {"length 13", thirteen, true, VQRenderSWFFilter::kNone},
    };
    for (const Case& c : cases) {
        LoadedMovie m;
        EXPECT_EQ(m.Load(c.bytes), c.ok) << c.name;
        EXPECT_EQ(m.filter.GetReadError(), c.error) << c.name;
    }
    LoadedMovie fws, fromTfw;
    TestPlayer view;
    fws.Load(movie, &view);
    fromTfw.Load(tfw);
    EXPECT_EQ(fromTfw.root->GetFrame(0)->GetTagCount(), fws.root->GetFrame(0)->GetTagCount());
    EXPECT_EQ(view.background, 0x112233FFu);
    EXPECT_EQ(view.movieBounds, VQRect(0, 0, 11000, 8000));
    EXPECT_EQ(view.viewRect, VQRect(0, 0, 550, 400));
}

TEST(VQRenderSWFFilter, CompressedBodies) {
    Bytes movie = MakeMovie(1, SimpleTags());
    uint32_t length = uint32_t(movie.size());
    LoadedMovie good;
    EXPECT_TRUE(good.Load(Compress(movie, length)));
    EXPECT_TRUE(good.filter.IsCompressed());
    EXPECT_EQ(good.root->GetFrame(0)->GetTagCount(), 1);

    // The body may fill the declared length (the reader allows the header's 8 bytes on
    // top); one byte more is refused.
    LoadedMovie fits;
    EXPECT_TRUE(fits.Load(Compress(movie, length - 8)));
    LoadedMovie tooLong;
    EXPECT_FALSE(tooLong.Load(Compress(movie, length - 9)));
    EXPECT_EQ(tooLong.filter.GetReadError(), VQRenderSWFFilter::kBadCompressedBody);

    // An absurd declared length with a small body: nothing is allocated ahead of the
    // data, and the short stream reads.
    LoadedMovie absurd;
    EXPECT_TRUE(absurd.Load(Compress(movie, 0xFFFFFFF0u)));
    EXPECT_EQ(absurd.root->GetFrame(0)->GetTagCount(), 1);

    Bytes truncated = Compress(movie, length);
    truncated.resize(truncated.size() - 6);
    LoadedMovie cut;
    EXPECT_FALSE(cut.Load(truncated));

    Bytes garbage = Compress(movie, length);
    garbage[10] ^= 0xFF;
    LoadedMovie corrupt;
    EXPECT_FALSE(corrupt.Load(garbage));
}

TEST(VQRenderSWFFilter, TruncatedMoviesKeepWhatWasRead) {
    Bytes tags;
    PutTag(tags, 28, {0x01, 0x00});
    PutShowFrame(tags);
    PutTag(tags, 28, {0x02, 0x00});
    PutShowFrame(tags);
    PutEnd(tags);
    Bytes movie = MakeMovie(2, tags);
    // The tags start at 21, 25, 27, 31 and 33; the movie ends at 35.
    const int64_t starts[] = {21, 25, 27, 31, 33, 35};
    for (size_t cut = 20; cut < movie.size(); ++cut) {
        LoadedMovie m;
        Bytes part(movie.begin(), movie.begin() + int64_t(cut));
        m.Load(part);  // never throws, never reads past the data
        if (cut >= movie.size() - 4) {
            // The second frame's tag is kept: in its frame once its ShowFrame (at 31) was
            // read, else in the timeline's tail.
            const VQRenderFrame* second = cut >= 33 ? m.root->GetFrame(1) : m.root->GetTailFrame();
            ASSERT_NE(second, nullptr) << cut;
            EXPECT_EQ(second->GetTagCount(), 1) << cut;
        }
        // Data that ends inside a tag is reported with that tag; data that ends between
        // two tags is not truncated (it lacks only its End tag).
        int64_t cutTag = -1;
        for (size_t i = 0; i + 1 < std::size(starts); ++i)
            if (int64_t(cut) > starts[i] && int64_t(cut) < starts[i + 1]) cutTag = starts[i];
        EXPECT_EQ(m.filter.IsTruncated(), cutTag >= 0) << cut;
        EXPECT_EQ(m.filter.GetTruncatedTagOffset(), cutTag) << cut;
    }
    // A tag that claims more bytes than the movie has, though its reader needs none.
    Bytes claims;
    PutTag(claims, 28, {0x01, 0x00});
    PutU16(claims, 1 << 6 | 0x3F);
    PutU32(claims, 1000);  // a ShowFrame of 1000 bytes
    LoadedMovie overlong;
    overlong.Load(MakeMovie(1, claims));
    EXPECT_EQ(overlong.filter.GetTruncatedTagOffset(), 25);
    LoadedMovie whole;
    whole.Load(movie);
    EXPECT_FALSE(whole.filter.IsTruncated());
}

TEST(VQRenderSWFFilter, AMovieInflatingPastTheLargestIsRefused) {
    // A body of zeros inflating to 2 MB, with a declared length of 1 GB: without a bound
    // the reader inflated (and copied) all of it, and a larger one threw bad_alloc out.
    Bytes zeros(2 << 20, 0);
    Bytes movie = MakeMovie(1, {});
    movie.insert(movie.end(), zeros.begin(), zeros.end());
    for (int i = 0; i < 4; ++i) movie[size_t(4 + i)] = uint8_t(movie.size() >> (8 * i));
    Bytes bomb = Compress(movie, 1u << 30);
    EXPECT_LT(bomb.size(), 10000u);
    LoadedMovie refused;
    refused.filter.SetMaxMovieLength(1 << 20);
    EXPECT_FALSE(refused.Load(bomb));
    EXPECT_EQ(refused.filter.GetReadError(), VQRenderSWFFilter::kTooLarge);
    // Under the bound it reads (its first tag is an End).
    LoadedMovie taken;
    taken.filter.SetMaxMovieLength(4 << 20);
    EXPECT_TRUE(taken.Load(bomb));
    // An uncompressed movie longer than the bound is refused too.
    LoadedMovie plain;
    plain.filter.SetMaxMovieLength(1 << 20);
    EXPECT_FALSE(plain.Load(movie));
    EXPECT_EQ(plain.filter.GetReadError(), VQRenderSWFFilter::kTooLarge);
}

TEST(VQRenderSWFFilter, ExportsBeforeTheFirstFrameAreFlagged) {
    Bytes tags;
    PutTag(tags, 14, {0x01, 0x00, 0x3A, 0x01, 0x00, 0x00, 0x00, 0x00});
    PutTag(tags, 14, {0x02, 0x00, 0x3A, 0x01, 0x00, 0x00, 0x00, 0x00});
    PutTag(tags, 56, {0x01, 0x00, 0x01, 0x00, 'e', 'a', 'r', 'l', 'y', 0});
    PutShowFrame(tags);
    PutTag(tags, 56, {0x01, 0x00, 0x02, 0x00, 'l', 'a', 't', 'e', 0});
    PutTag(tags, 40, {0x09, 0x00, 'n', 'o', 'n', 'e', 0});  // no character 9: nothing
    PutShowFrame(tags);
    PutEnd(tags);
    LoadedMovie m;
    ASSERT_TRUE(m.Load(MakeMovie(2, tags)));
    EXPECT_TRUE(m.dictionary->FindByName(u"early")->HasFlag(VQRenderDefinition::flagExportedEarly));
    EXPECT_FALSE(m.dictionary->FindByName(u"late")->HasFlag(VQRenderDefinition::flagExportedEarly));
    EXPECT_EQ(m.dictionary->FindByName(u"none"), nullptr);
    // Both symbols are written back with their names, though no frame uses them.
    LoadedMovie back;
    ASSERT_TRUE(back.Load(m.Save()));
    EXPECT_NE(back.dictionary->FindByName(u"early"), nullptr);
    EXPECT_NE(back.dictionary->FindByName(u"late"), nullptr);
}

TEST(VQRenderSWFFilter, ClasslessTagsMakeNoObjectAndUnknownTagsAreKept) {
    Bytes tags;
    PutTag(tags, 3, {0x01, 0x00});
    PutTag(tags, 9, {0, 0, 0});
    PutTag(tags, 43, {'a', 0});
    PutTag(tags, 99, {1, 2, 3});  // no such tag: kept whole in its frame
    PutTag(tags, 2, {0x07, 0x00, 0xAB, 0xCD});  // a shape this build cannot parse: kept whole
    PutShowFrame(tags);
    PutEnd(tags);
    LoadedMovie m;
    ASSERT_TRUE(m.Load(MakeMovie(1, tags)));
    ASSERT_EQ(m.root->GetFrame(0)->GetTagCount(), 1);
    auto* unknown = VQDynamicCast<VQRenderOpaqueTag>(m.root->GetFrame(0)->GetTag(0));
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->GetTagCode(), 99);
    EXPECT_EQ(m.root->GetFrame(0)->GetLabel(), u"a");
    VQRenderDefinition* shape = m.dictionary->GetDefinition(7);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->GetTagCode(), 2);
    // Written back, both come out as they went in.
    LoadedMovie back;
    ASSERT_TRUE(back.Load(m.Save()));
    auto* again = VQDynamicCast<VQRenderOpaqueTag>(back.root->GetFrame(0)->GetTag(0));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetBody(), (std::vector<uint8_t>{1, 2, 3}));
    ASSERT_NE(back.dictionary->GetDefinition(7), nullptr);
    EXPECT_EQ(back.dictionary->GetDefinition(7)->GetTagBody(), (std::vector<uint8_t>{0x07, 0x00, 0xAB, 0xCD}));
}

TEST(VQRenderSWFFilter, CompressesFromTheThresholdOn) {
    for (size_t padding : {0, 2000}) {
        Bytes tags;
        PutTag(tags, 99, Bytes(padding, 0x55));
        PutShowFrame(tags);
        PutEnd(tags);
        LoadedMovie m;
        ASSERT_TRUE(m.Load(MakeMovie(1, tags)));
        Bytes written = m.Save(true);
        bool big = padding > 0;
        EXPECT_EQ(written[0], big ? 'C' : 'F');
        uint32_t declared = uint32_t(written[4] | written[5] << 8 | written[6] << 16 | written[7] << 24);
        if (big) {
            EXPECT_GT(declared, 1024u);  // the uncompressed length
            EXPECT_LT(written.size(), declared);
        } else {
            EXPECT_EQ(declared, written.size());
        }
    }
}

TEST(VQRenderSWFFilter, IdClashesReplaceAndNeverTheRoot) {
    Bytes tags;
    PutTag(tags, 14, {0x05, 0x00, 0x3A, 0x01, 0x00, 0x00, 0x00, 0x00});
    PutTag(tags, 14, {0x05, 0x00, 0x3A, 0x02, 0x00, 0x00, 0x00, 0x00});
    PutTag(tags, 1023, {});  // an embedded-movie record without bytes has no id
    PutShowFrame(tags);
    PutEnd(tags);
    LoadedMovie m;
    ASSERT_TRUE(m.Load(MakeMovie(1, tags)));
    auto* sound = VQDynamicCast<VQRenderSoundDef>(m.dictionary->GetDefinition(5));
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->GetSampleCount(), 2u);
    EXPECT_EQ(m.dictionary->GetRootSprite(), m.root);
}

TEST(VQRenderSWFFilter, SaveFileReplacesTheTargetWhole) {
    LoadedMovie m;
    ASSERT_TRUE(m.Load(MakeMovie(1, SimpleTags())));
    std::string path = ::testing::TempDir() + "swf_filter_save.swf";
    auto* writer = new VQRenderSWFFilter;
    EXPECT_TRUE(writer->SaveFile(VQString::FromUtf8(path), m.dictionary, 0x112233FF, VQRect(0, 0, 2000, 2000), false, true));
    LoadedMovie back;
    auto* reader = new VQRenderSWFFilter;
    EXPECT_TRUE(reader->LoadFile(VQString::FromUtf8(path), -1, nullptr, back.dictionary, back.root, true));
    EXPECT_EQ(back.root->GetFrame(0)->GetTagCount(), 1);
    VQRenderSWFFilter failing;
    EXPECT_FALSE(failing.SaveFile(u"/nonexistent-folder/x.swf", m.dictionary, 0, VQRect(0, 0, 1, 1), false, false));
    std::remove(path.c_str());
}

TEST(VQRenderSWFFilter, ATagClaimingMoreThanTheMovieHoldsEndsTheRead) {
    // Found by fuzzing: a record read whole, whose tag length runs past the movie, sent the
    // reader seeking past the end of the data.
    Bytes tags;
    PutTag(tags, 28, {0x01, 0x00});
    PutShowFrame(tags);
    Bytes liar = {uint8_t((28 << 6 | 0x3F) & 0xFF), uint8_t(28 >> 2)};
    PutU32(liar, 100000);
    liar.insert(liar.end(), {0x02, 0x00});
    tags.insert(tags.end(), liar.begin(), liar.end());
    LoadedMovie m;
    EXPECT_TRUE(m.Load(MakeMovie(2, tags)));
    EXPECT_EQ(m.root->GetFrame(0)->GetTagCount(), 1);
}

TEST(VQRenderSWFFilter, RecordsRunningPastTheirTagAreSkipped) {
    // Each broken record reads fields its tag does not hold; it is dropped and the records
    // after it read as they should, on the root timeline and inside a sprite.
    Bytes broken;
    PutTag(broken, 28, {});                                   // RemoveObject2 without its depth
    PutTag(broken, 26, {0x06, 0x01, 0x00, 0x02, 0x00});       // PlaceObject2 without its matrix
    PutTag(broken, 15, {0x02, 0x00, 0x01});                   // StartSound without its in point
    PutTag(broken, 28, {0x07, 0x00});                         // whole: kept
    Bytes sprite = {0x09, 0x00, 0x01, 0x00};
    sprite.insert(sprite.end(), broken.begin(), broken.end());
    PutTag(sprite, 28, {0x05, 0x00});
    sprite.resize(sprite.size() - 1);  // the last record claims more than the sprite holds

    Bytes tags;
    PutTag(tags, 9, {0x11});                                  // SetBackgroundColor without green and blue
    PutTag(tags, 14, {0x03, 0x00, 0x3A});                     // DefineSound without its sample count
    PutTag(tags, 39, sprite);
    tags.insert(tags.end(), broken.begin(), broken.end());
    PutShowFrame(tags);
    PutEnd(tags);
    LoadedMovie m;
    ASSERT_TRUE(m.Load(MakeMovie(1, tags)));
    EXPECT_EQ(m.filter.GetBackgroundColor(), 0xFFFFFFFFu);
    EXPECT_EQ(m.dictionary->GetDefinition(3), nullptr);
    auto* inner = VQDynamicCast<VQRenderSpriteDef>(m.dictionary->GetDefinition(9));
    ASSERT_NE(inner, nullptr);
    for (VQRenderSpriteDef* timeline : {m.root, inner}) {
        ASSERT_EQ(timeline->GetFrame(0)->GetTagCount(), 1);
        auto* remove = VQDynamicCast<VQRenderRemoveObject>(timeline->GetFrame(0)->GetTag(0));
        ASSERT_NE(remove, nullptr);
        EXPECT_EQ(remove->GetDepth(), 7);
    }
}

TEST(VQRenderSWFFilter, ANameExportedTwiceStaysWithTheLastCharacter) {
    // The name moves from sound 1 to sound 2; sound 2 is written first (frame 1 starts
    // it), and the name must not move back to sound 1 when the movie is read again.
    Bytes tags;
    PutTag(tags, 14, {0x01, 0x00, 0x3A, 0x01, 0x00, 0x00, 0x00, 0x00});
    PutTag(tags, 14, {0x02, 0x00, 0x3A, 0x01, 0x00, 0x00, 0x00, 0x00});
    PutTag(tags, 56, {0x02, 0x00, 0x01, 0x00, 'a', 0, 0x02, 0x00, 'a', 0});
    PutTag(tags, 15, {0x02, 0x00, 0x00});
    PutShowFrame(tags);
    PutEnd(tags);
    LoadedMovie m;
    ASSERT_TRUE(m.Load(MakeMovie(1, tags)));
    ASSERT_EQ(m.dictionary->LookupName(u"a"), 2);
    LoadedMovie back;
    ASSERT_TRUE(back.Load(m.Save()));
    EXPECT_EQ(back.dictionary->LookupName(u"a"), 2);
    EXPECT_NE(back.dictionary->GetDefinition(1), nullptr);
}

TEST(VQRenderSWFFilter, RoundTripListsTheNormalisationsItAllows) {
    Bytes tags;
    PutTag(tags, 43, {'s', 't', 'a', 'r', 't', 0, 1});  // a label with its named-anchor byte
    PutTag(tags, 5, {0x09, 0x00, 0x02, 0x00});         // RemoveObject: written as RemoveObject2
    PutShowFrame(tags);
    PutEnd(tags);
    SwfRoundTripResult result = SwfRoundTrip(MakeMovie(1, tags, 6));
    EXPECT_TRUE(result.Equal());
    for (const char* kind : {"named-anchor bytes of frame labels dropped", "version written as 8"})
        EXPECT_EQ(result.normalised[kind], 1) << kind;
    LoadedMovie back;
    ASSERT_TRUE(back.Load(result.written));
    EXPECT_EQ(back.root->GetFrame(0)->GetLabel(), u"start");
}

namespace {

// A PlaceObject2 body (character 1, depth 1) whose clip actions are the given records
// of 32-bit event flags; a key press record carries its key code before the actions.
Bytes PlacementWithClipActions(const std::vector<std::tuple<uint32_t, int, Bytes>>& records) {
    Bytes body = {0x86, 0x01, 0x00, 0x01, 0x00, 0x00};
    PutU16(body, 0);
    uint32_t all = 0;
    for (const auto& [events, key, actions] : records) all |= events;
    PutU32(body, all);
    for (const auto& [events, key, actions] : records) {
        PutU32(body, events);
        PutU32(body, uint32_t(actions.size()) + (key >= 0 ? 1 : 0));
        if (key >= 0) body.push_back(uint8_t(key));
        body.insert(body.end(), actions.begin(), actions.end());
    }
    PutU32(body, 0);
    return body;
}

}  // namespace

TEST(VQRenderSWFFilter, RoundTripsKeepWhatTheyOnceLost) {
    const Bytes sound = {0x3A, 0x01, 0x00, 0x00, 0x00, 0x00};  // after the id
    auto soundTag = [&](Bytes& tags, uint8_t id) {
        Bytes body = {id, 0x00};
        body.insert(body.end(), sound.begin(), sound.end());
        PutTag(tags, 14, body);
    };
    struct Case {
        const char* name;
        uint16_t frames;
        Bytes tags;
        std::function<void(LoadedMovie&)> check;  // on the movie read and on it written and read again
    };
    std::vector<Case> cases;
    {
        // A background colour set in every frame: only the first was kept.
        Bytes tags;
        PutTag(tags, 9, {0xFF, 0x00, 0x00});
        PutShowFrame(tags);
        PutTag(tags, 9, {0x00, 0x00, 0xFF});
        PutShowFrame(tags);
        PutEnd(tags);
        cases.push_back({"backgrounds", 2, tags, [](LoadedMovie& m) {
                             EXPECT_EQ(m.filter.GetBackgroundColor(), 0xFF0000FFu);
                             ASSERT_EQ(m.root->GetFrame(1)->GetTagCount(), 1);
                             auto* later = VQDynamicCast<VQRenderOpaqueTag>(m.root->GetFrame(1)->GetTag(0));
                             ASSERT_NE(later, nullptr);
                             EXPECT_EQ(later->GetTagCode(), 9);
                             EXPECT_EQ(later->GetBody(), (Bytes{0x00, 0x00, 0xFF}));
                         }});
    }
    {
        // Names that differ in letter case, for two characters: one export was lost. The
        // character the name is bound to (2) is written first, as frame 1 starts it.
        Bytes tags;
        soundTag(tags, 1);
        soundTag(tags, 2);
        PutTag(tags, 56, {0x02, 0x00, 0x01, 0x00, 'F', 'o', 'o', 0, 0x02, 0x00, 'f', 'o', 'o', 0});
        PutTag(tags, 15, {0x02, 0x00, 0x00});
        PutShowFrame(tags);
        PutEnd(tags);
        cases.push_back({"exports differing in case", 1, tags, [](LoadedMovie& m) {
                             EXPECT_EQ(m.dictionary->LookupName(u"FOO"), 2);
                             VQRenderDefinition* first = m.dictionary->GetDefinition(1);
                             ASSERT_NE(first, nullptr);
                             EXPECT_TRUE(first->HasFlag(VQRenderDefinition::flagNamed));
                             EXPECT_EQ(first->GetLinkageName(), u"Foo");
                             EXPECT_EQ(m.dictionary->GetDefinition(2)->GetLinkageName(), u"foo");
                         }});
    }
    {
        // A key press with no actions beside one with: the empty one was dropped.
        Bytes tags;
        PutTag(tags, 39, {0x01, 0x00, 0x01, 0x00, 0x40, 0x00, 0x00, 0x00});
        PutTag(tags, 26, PlacementWithClipActions({{0x20000, 13, {}}, {0x20400, 65, {0x07, 0x00}}}));
        PutShowFrame(tags);
        PutEnd(tags);
        cases.push_back({"key press without actions", 1, tags, [](LoadedMovie& m) {
                             auto* place = VQDynamicCast<VQRenderPlaceObject>(m.root->GetFrame(0)->GetTag(0));
                             ASSERT_NE(place, nullptr);
                             ASSERT_NE(place->GetKeyActions(), nullptr);
                             ASSERT_EQ(place->GetKeyActions()->size(), 2u);
                             EXPECT_TRUE(place->GetKeyActions()->at(13)->IsEmpty());
                             EXPECT_EQ(place->GetKeyActions()->at(65)->GetLength(), 2);
                             ASSERT_NE(place->GetClipAction(10), nullptr);  // press, from the same record
                         }});
    }
    {
        // A movie declaring no frames: its tags were dropped.
        Bytes tags;
        PutTag(tags, 28, {0x01, 0x00});
        PutShowFrame(tags);
        PutEnd(tags);
        cases.push_back({"no frames declared", 0, tags, [](LoadedMovie& m) {
                             EXPECT_EQ(m.root->GetFrameCount(), 1);
                             ASSERT_NE(m.root->GetFrame(0), nullptr);
                             EXPECT_EQ(m.root->GetFrame(0)->GetTagCount(), 1);
                         }});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes movie = MakeMovie(c.frames, c.tags);
        LoadedMovie m;
        ASSERT_TRUE(m.Load(movie));
        c.check(m);
        LoadedMovie back;
        ASSERT_TRUE(back.Load(m.Save()));
        c.check(back);
        SwfRoundTripResult result = SwfRoundTrip(movie);
        EXPECT_TRUE(result.Equal());
        for (const std::string& d : result.differences) ADD_FAILURE() << d;
        EXPECT_EQ(result.normalised.count("exports of a name a later export took over dropped"), 0u);
    }
}

// A timeline goes by its tags, not by its header: frames closed by a ShowFrame past the
// declared count were dropped (a movie declaring one frame and showing two played one),
// and a count larger than the frames shown made empty frames that the clip looped through.
// Tags after the last ShowFrame are the tail; a body without End never loops.
TEST(VQRenderSWFFilter, TimelinesHaveTheFramesTheirTagsShow) {
    const Bytes removeDepth1 = {0x02, 0x07, 0x01, 0x00};  // RemoveObject2 at depth 1
    const Bytes showFrame = {0x40, 0x00}, end = {0x00, 0x00};
    struct Case {
        const char* name;
        uint16_t declared;
        int shown;
        bool tail, spriteEnd;
    } cases[] = {
        {"fewer declared", 1, 3, true, true},
        {"none declared", 0, 2, false, true},
        {"more declared", 4, 2, true, true},
        {"as declared", 2, 2, false, false},
        {"none shown", 3, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes sprite = {0x01, 0x00, uint8_t(c.declared), 0x00};
        Bytes tags;
        for (int i = 0; i < c.shown; ++i) {
            sprite.insert(sprite.end(), removeDepth1.begin(), removeDepth1.end());
            sprite.insert(sprite.end(), showFrame.begin(), showFrame.end());
            PutTag(tags, 28, {0x01, 0x00});
            PutShowFrame(tags);
        }
        if (c.tail) {
            sprite.insert(sprite.end(), removeDepth1.begin(), removeDepth1.end());
            PutTag(tags, 28, {0x01, 0x00});
        }
        if (c.spriteEnd) sprite.insert(sprite.end(), end.begin(), end.end());
        PutEnd(tags);
        Bytes movie;
        PutTag(movie, 39, sprite);
        movie.insert(movie.end(), tags.begin(), tags.end());

        LoadedMovie m;
        ASSERT_TRUE(m.Load(MakeMovie(c.declared, movie)));
        auto* child = VQDynamicCast<VQRenderSpriteDef>(m.dictionary->GetDefinition(1));
        ASSERT_NE(child, nullptr);
        for (VQRenderSpriteDef* timeline : {m.root, child}) {
            const bool isRoot = timeline == m.root;
            // With no ShowFrame the tags make the one frame there is.
            const int frames = std::max(c.shown, 1);
            const bool tailIsFrame = c.shown == 0;
            ASSERT_EQ(timeline->GetFrameCount(), frames);
            for (int i = 0; i < frames; ++i) {
                const VQRenderFrame* frame = timeline->PeekFrame(i);
                EXPECT_EQ(frame ? frame->GetTagCount() : 0, i < c.shown || (tailIsFrame && c.tail) ? 1 : 0) << i;
            }
            EXPECT_EQ(timeline->GetFrame(frames), nullptr);  // reading is over: the count holds
            EXPECT_EQ(timeline->GetTailFrame() != nullptr, c.tail && !tailIsFrame);
            EXPECT_EQ(timeline->CanLoop(), isRoot || c.spriteEnd);
        }
    }
}
