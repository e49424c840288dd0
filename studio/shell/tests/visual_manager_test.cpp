#include <gtest/gtest.h>

#include <set>

#include "studio/shell/looks/VQVisualManager.h"

namespace {

// A picture of two colours, half and half across its width.
bool TwoToneLoader(VQLookSurface& picture) {
    picture.Resize(4, 2, 0x404040);
    picture.FillRect(VQRect(2, 0, 4, 2), 0xC0C0C0);
    return true;
}

}  // namespace

TEST(VisualManager, BlueAndBlackLooksSetTheStainlessOptionAndTheOthersKeepIt) {
    VQLookState state;
    EXPECT_TRUE(state.stainless);
    VQVisualManager::Create(9109, state);
    EXPECT_FALSE(state.stainless);
    VQVisualManager::Create(9113, state);
    EXPECT_FALSE(state.stainless);
    VQVisualManager::Create(9112, state);
    EXPECT_TRUE(state.stainless);
    VQVisualManager::Create(9114, state);
    EXPECT_TRUE(state.stainless);
    EXPECT_EQ(VQVisualManager::Create(9201, state), nullptr);
    EXPECT_EQ(VQVisualManager::Create(9104, state)->GetKind(), VQLookKind::system);
    EXPECT_EQ(VQVisualManager::Create(9150, state)->GetKind(), VQLookKind::system);
}

TEST(VisualManager, SkinsChangeOnlyTheirMembers) {
    VQLookState state;
    const VQLookSystemColors system;
    const auto blue = VQVisualManager::Create(9109, state, system);
    const auto black = VQVisualManager::Create(9111, state, system);
    const auto aqua = VQVisualManager::Create(9113, state, system);
    const auto silver = VQVisualManager::Create(9114, state, system);
    EXPECT_EQ(blue->GetColors().background, 0x305084u);
    EXPECT_EQ(black->GetColors().background, 0x808084u);
    EXPECT_EQ(black->GetColors().shade, 0);
    EXPECT_EQ(black->GetColors().menuBarText[2], 0xFFFFFFu);
    EXPECT_EQ(black->GetColors().toolbarText[2], 0x000000u);
    EXPECT_EQ(aqua->GetColors().background, system.barFace);
    EXPECT_EQ(aqua->GetColors().face, 0x8EB355u);
    EXPECT_EQ(silver->GetColors().face, 0xFFAC42u);
    EXPECT_EQ(silver->GetColors().background, system.inactiveCaption);
    EXPECT_EQ(aqua->BufferHeight(), 241);
    EXPECT_EQ(black->BufferHeight(), 1200);
}

TEST(VisualManager, EachOwnLookDrawsItsBarsDifferently) {
    std::set<std::vector<uint32_t>> ribbons, statusBars;
    for (int32_t look = 9109; look <= 9114; ++look) {
        VQLookState state;
        state.picture = std::make_shared<VQLookPicture>(TwoToneLoader);
        const auto manager = VQVisualManager::Create(look, state);
        VQLookSurface s(40, 60);
        manager->FillBar(s, VQVisualManager::Bar::ribbon, {VQRect(0, 0, 40, 30), 0, 0});
        manager->FillBar(s, VQVisualManager::Bar::status, {VQRect(0, 30, 40, 60), 0, 500});
        std::vector<uint32_t> ribbon(s.Pixels().begin(), s.Pixels().begin() + 40 * 30);
        std::vector<uint32_t> status(s.Pixels().begin() + 40 * 30, s.Pixels().end());
        ribbons.insert(ribbon);
        statusBars.insert(status);
    }
    EXPECT_EQ(ribbons.size(), 6u);
    // The two Aqua-family bars and the status bars of the Blue pair share nothing but
    // their look: only the Blue status bar is the same in its solid and stainless forms.
    EXPECT_GE(statusBars.size(), 4u);
}

TEST(VisualManager, ThePictureStaysFixedToTheFrameAcrossBars) {
    VQLookState state;
    state.picture = std::make_shared<VQLookPicture>(TwoToneLoader);
    const auto manager = VQVisualManager::Create(9110, state);
    // Two bars side by side in the frame, drawn on two surfaces: the second continues
    // the picture where the first ends.
    VQLookSurface left(960, 10), right(960, 10), whole(1920, 10);
    manager->FillBar(left, VQVisualManager::Bar::toolbar, {VQRect(0, 0, 960, 10), 0, 0});
    manager->FillBar(right, VQVisualManager::Bar::toolbar, {VQRect(0, 0, 960, 10), 960, 0});
    manager->FillBar(whole, VQVisualManager::Bar::toolbar, {VQRect(0, 0, 1920, 10), 0, 0});
    for (int32_t x : {0, 959}) EXPECT_EQ(left.Pixel(x, 5), whole.Pixel(x, 5));
    for (int32_t x : {0, 959}) EXPECT_EQ(right.Pixel(x, 5), whole.Pixel(960 + x, 5));
    EXPECT_NE(left.Pixel(0, 5), right.Pixel(0, 5));
}

TEST(VisualManager, AMissingPictureIsAskedForOnceNotAtEveryPaint) {
    int loads = 0;
    VQLookState state;
    state.picture = std::make_shared<VQLookPicture>([&loads](VQLookSurface&) {
        ++loads;
        return false;
    });
    const auto manager = VQVisualManager::Create(9110, state);
    VQLookSurface s(20, 20);
    for (int paint = 0; paint < 5; ++paint)
        manager->FillBar(s, VQVisualManager::Bar::ribbon, {VQRect(0, 0, 20, 20), 0, 0});
    // Without the mend every paint read the resource again.
    EXPECT_EQ(loads, 1);
    EXPECT_TRUE(state.picture->IsMissing());
}

TEST(VisualManager, FillBackgroundShadesTheEdgeRows) {
    VQLookState state;
    const auto solid = VQVisualManager::Create(9109, state);
    VQLookSurface plain(2, 6), shaded(2, 6);
    // Shade 0 with the edge flag in the solid look: the gradient alone.
    solid->FillBackground(plain, {VQRect(0, 0, 2, 6)}, 0, true, 0xFFFFFF);
    VQLookSurface gradient(2, 6);
    VQGradientFillRect(gradient, 0x305084, 0x183060, VQRect(0, 0, 2, 6));
    EXPECT_EQ(plain.Pixels(), gradient.Pixels());
    // Shade 90: the first two rows and the last at 99 %, the rest at 90 %.
    solid->FillBackground(shaded, {VQRect(0, 0, 2, 6)}, 90, true, 0xFFFFFF);
    VQLookSurface expected = gradient;
    VQHighlightRect(expected, VQRect(0, 0, 2, 2), 99, 0xFFFFFF);
    VQHighlightRect(expected, VQRect(0, 2, 2, 5), 90, 0xFFFFFF);
    VQHighlightRect(expected, VQRect(0, 5, 2, 6), 99, 0xFFFFFF);
    EXPECT_EQ(shaded.Pixels(), expected.Pixels());
}

TEST(VisualManager, ProgressChunkIsThePositionWithinTheRange) {
    const VQRect bar(0, 0, 110, 22);
    struct Case {
        int32_t minimum, maximum, position;
        int32_t right;  // of the chunk; the left is 6
    };
    const Case cases[] = {
        {0, 100, 50, 54},
        {0, 100, 100, 104},  // at the maximum: 6 pixels inside the bar's right edge
        {0, 100, 0, 6},
        {50, 150, 100, 54},  // the minimum counts (without it the chunk was the whole bar)
        {-100, 100, 0, 54},
        {7, 7, 7, 6},        // an empty range has no chunk, and no division by zero
    };
    for (const Case& c : cases) {
        const VQRect chunk = VQVisualManager::ProgressChunk(bar, c.minimum, c.maximum, c.position);
        EXPECT_EQ(chunk.left, 6);
        EXPECT_EQ(chunk.right, c.right) << c.minimum << ".." << c.maximum << " at " << c.position;
    }
}

TEST(VisualManager, AquaProgressDrawsNothingAtItsMinimumAndTheFrameForAnEmptyChunk) {
    VQLookState state;
    const auto aqua = VQVisualManager::Create(9113, state);
    VQLookSurface s(120, 30, 0x123456);
    const VQLookSurface before = s;
    aqua->DrawProgressBar(s, VQRect(0, 0, 110, 22), 0, 100, 0, false);
    EXPECT_EQ(s.Pixels(), before.Pixels());
    // A position above the minimum whose chunk is still empty: the frame alone.
    aqua->DrawProgressBar(s, VQRect(0, 0, 110, 22), 0, 1000, 1, false);
    EXPECT_NE(s.Rgb(0, 0), 0x123456u);
    EXPECT_EQ(s.Rgb(50, 11), 0x123456u);
    aqua->DrawProgressBar(s, VQRect(0, 0, 110, 22), 0, 100, 100, false);
    EXPECT_NE(s.Rgb(1, 1), 0x123456u);  // the fill starts at the bar's left edge
    EXPECT_EQ(s.Rgb(103, 11), aqua->GetColors().progress[2]);
    EXPECT_EQ(s.Rgb(105, 11), 0x123456u);  // the fill ends at the chunk's right edge
}
