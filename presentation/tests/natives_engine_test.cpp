// The engine-side operations on extended clips: calling theme functions, finding child
// clips and reading the actor instance id.

#include <gtest/gtest.h>

#include "natives_movie_support.h"
#include "player/display/VQPlayerDisplayObject.h"
#include "presentation/natives/VQRenderActionMovieClipEx.h"

namespace {
class NativesEngine : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(player.LoadTestMovie("natives_engine", error)) << error;
        player.TickAt(0);
        VQRenderActionObject value;
        ASSERT_TRUE(player.GetLevelInstance(0)->GetMember(u"c", value));
        clip = VQRenderActionMovieClipEx::From(&value);
        ASSERT_NE(clip, nullptr);
    }
    NativesTestRenderer player;
    VQRenderActionMovieClipEx* clip = nullptr;
};
}  // namespace

TEST_F(NativesEngine, ThemeFunctionsGetTheAnalysisArgumentAndTheFlag) {
    VQRenderActionObject argument = clip->CallThemeFunction(VQString(u"Analyze"), true);
    EXPECT_EQ(argument.ToText().ToUtf8(), "__VQAnalyzing__");
    EXPECT_EQ(NativesTraceText(player.collector.traces), "analyze __VQAnalyzing__ -1 Analyze true 2\n");
    // No call and no argument for anything but a script function.
    for (const char16_t* name : {u"NotAFunction", u"Native", u"missing", u"plain"})
        EXPECT_TRUE(clip->CallThemeFunction(VQString(name), false).IsUndefined()) << VQString(name).ToUtf8();
    EXPECT_EQ(player.collector.traces.size(), 1u);
}

TEST_F(NativesEngine, ClipFunctionsGiveBackTheirValue) {
    EXPECT_EQ(clip->CallClipFunction(VQString(u"Echo"), VQRenderActionObject(7.0)).ToNumber(), 7.0);
    EXPECT_EQ(clip->CallClipFunction(VQString(u"missing"), VQRenderActionObject(8.0)).ToNumber(), 8.0);
    EXPECT_EQ(clip->CallClipFunction(VQString(u"NotAFunction"), VQRenderActionObject(9.0)).ToNumber(), 9.0);
    EXPECT_EQ(NativesTraceText(player.collector.traces), "echo 7 1\n");
}

TEST_F(NativesEngine, ChildClipsByDottedPath) {
    VQRenderActionMovieClipEx* inner = clip->FindChildClip(VQString(u"inner"));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->ToText().ToUtf8(), "_level0.c.inner");
    VQRenderActionMovieClipEx* deeper = clip->FindChildClip(VQString(u"inner.deeper"));
    ASSERT_NE(deeper, nullptr);
    EXPECT_EQ(deeper->ToText().ToUtf8(), "_level0.c.inner.deeper");
    for (const char16_t* path : {u"missing", u"plain", u"NotAFunction", u"inner.missing", u"", u"..", u"inner..deeper"})
        EXPECT_EQ(clip->FindChildClip(VQString(path)), nullptr) << VQString(path).ToUtf8();
}

TEST_F(NativesEngine, UniqueInstanceIdIsAWholeNumberOrMinusOne) {
    EXPECT_EQ(clip->GetUniqueInstanceId(), 42);
    const struct {
        VQRenderActionObject value;
        int32_t expected;
    } cases[] = {
        {VQRenderActionObject(7.9), 7},         {VQRenderActionObject(u"12"), 12},
        {VQRenderActionObject(u"abc"), -1},     {VQRenderActionObject(VQRenderActionObject::kNaN), -1},
        // A stored undefined converts by the script rules.
        {VQRenderActionObject(1e300), -1},      {VQRenderActionObject(), 0},
    };
    for (const auto& c : cases) {
        clip->SetMember(u"mUniqueInstanceID", c.value);
        EXPECT_EQ(clip->GetUniqueInstanceId(), c.expected) << c.value.ToText().ToUtf8();
    }
    clip->RemoveMember(VQRenderActionObject(u"mUniqueInstanceID"));
    EXPECT_EQ(clip->GetUniqueInstanceId(), -1);
}

// The named leaves of a symbol, depth first: an automatic name, a sprite without a linkage
// name and a shape do not count, and a clip without counting children is its own leaf.
TEST(NativesNamedChildren, EnumerateTheNamedLeavesDepthFirst) {
    NativesTestRenderer player;
    std::string error;
    ASSERT_TRUE(player.LoadTestMovie("natives_named", error)) << error;
    player.TickAt(0);
    auto clipAt = [&](const char16_t* name) {
        VQRenderActionObject value;
        EXPECT_TRUE(player.GetLevelInstance(0)->GetMember(name, value)) << VQString(name).ToUtf8();
        return VQRenderActionMovieClipEx::From(&value);
    };
    VQRenderActionMovieClipEx* holder = clipAt(u"holder");
    ASSERT_NE(holder, nullptr);
    std::vector<std::string> leaves;
    for (VQRenderActionMovieClipEx* leaf = VQRenderActionMovieClipEx::GetFirstNamedChild(holder); leaf;
         leaf = VQRenderActionMovieClipEx::GetNextNamedChild(holder, leaf)) {
        leaves.push_back(leaf->ToText().ToUtf8());
        ASSERT_LT(leaves.size(), 10u);
    }
    EXPECT_EQ(leaves, (std::vector<std::string>{"_level0.holder.g1.a", "_level0.holder.g1.b", "_level0.holder.c",
                                                "_level0.holder.g2.a", "_level0.holder.g2.b"}));
    // A clip without counting children is its own first leaf and has no next one.
    VQRenderActionMovieClipEx* empty = clipAt(u"empty");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(VQRenderActionMovieClipEx::GetFirstNamedChild(empty), empty);
    EXPECT_EQ(VQRenderActionMovieClipEx::GetNextNamedChild(empty, empty), nullptr);
    EXPECT_EQ(VQRenderActionMovieClipEx::GetNextNamedChild(holder, nullptr), nullptr);
    // A clip that is not below the one asked gives nothing.
    EXPECT_EQ(VQRenderActionMovieClipEx::GetNextNamedChild(holder, empty), nullptr);
}
