/*
 * Drives a loaded caption movie through its public calls and checks its clip rectangles, the
 * commands it posts, its button states and its title texts. The fixture registers the resources,
 * then creates the engine session, then loads the movie at time 1000. Simulated mouse input goes
 * in through OnMouse, and commands come back through a callback that appends them to posted, which
 * the tests compare as a whole.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "player/headless/VQEngineSession.h"
#include "resources/VQBuiltinMovies.h"
#include "resources/studio/VQStudioResources.h"
#include "studio/shell/ribbon/VQRibbonCaptionMovie.h"

namespace {

class RibbonCaptionMovieTest : public ::testing::Test {
protected:
    void SetUp() override {
        VQBuiltinMovies::Register();
        VQStudioResources::Register();
        engine = std::make_unique<VQEngineSession>(VQBuiltinMovies::kDefaultFontsId, VQBuiltinMovies::kSupportShapesId,
                                                   VQBuiltinMovies::kType);
        movie = std::make_unique<VQRibbonCaptionMovie>([this](int32_t command) { posted.push_back(command); });
        // A fatal failure in SetUp keeps the test body from running, so no test works on a movie
        // that did not load.
        ASSERT_TRUE(movie->Load(VQStudioResources::kCaptionMovie, VQStudioResources::kMovieType, 1000));
    }
    // Sends a whole press and release at one point, then ticks the movie. The clock only moves
    // forward: clicks in one test tick at 1050, 1100 and so on.
    void Click(int32_t x, int32_t y) {
        movie->OnMouse(x, y, 3, false, false);
        movie->OnMouse(x, y, 4, true, false);
        movie->OnMouse(x, y, 5, false, false);
        movie->Tick(now += 50);
    }
    // Members are destroyed in reverse order, so the session, declared first, outlives the movie.
    std::unique_ptr<VQEngineSession> engine;
    std::unique_ptr<VQRibbonCaptionMovie> movie;
    std::vector<int32_t> posted;
    int64_t now = 1000;
};

// Where the built-in movie places its publish button and its About caption bar.
constexpr int32_t kPublishX = 190, kPublishY = 88;
constexpr int32_t kCaptionBarX = 60, kCaptionBarY = 10;

}  // namespace

TEST_F(RibbonCaptionMovieTest, RectanglesComeFromTheMoviesClips) {
    EXPECT_EQ(movie->GetMovieViewRect(), VQRect(0, 0, 230, 114));
    EXPECT_EQ(movie->GetCaptionHitRect(), VQRect(0, 0, 230, 114));
    EXPECT_EQ(movie->GetCategoryBarHitRect(), VQRect(0, 0, 830, 93));
    // A category 25 % taller than the movie's category bar enlarges the movie.
    const VQRibbonCaptionScale scale = movie->FitToCategoryHeight(116);
    // 116 / 93 is about 1.247 and the products are cut to whole numbers: 21 gives 26, 230 gives
    // 286 and 114 gives 142.
    EXPECT_TRUE(scale.scaled);
    EXPECT_EQ(scale.captionHeight, 26);
    EXPECT_EQ(movie->GetMovieViewRect(), VQRect(0, 0, 286, 142));
}

TEST_F(RibbonCaptionMovieTest, APressedCaptionButtonPostsItsCommand) {
    Click(kPublishX, kPublishY);
    EXPECT_EQ(posted, (std::vector<int32_t>{33432}));
    Click(kPublishX, kPublishY);
    Click(kCaptionBarX, kCaptionBarY);
    EXPECT_EQ(posted, (std::vector<int32_t>{33432, 33432, 57664}));
    // The press on a button reaches only the movie; on the toolbar it reaches the ribbon too.
    EXPECT_FALSE(movie->OnMouse(kPublishX, kPublishY, 4, true, false).toBase);
    movie->OnMouse(kPublishX, kPublishY, 5, false, false);
    EXPECT_TRUE(movie->OnMouse(kPublishX, kPublishY, 4, true, true).toBase);
    movie->OnMouse(kPublishX, kPublishY, 5, false, true);
    // Outside the movie's rectangles only the ribbon sees the press.
    EXPECT_TRUE(movie->OnMouse(500, 200, 4, true, false).toBase);
}

TEST_F(RibbonCaptionMovieTest, DisabledButtonsTakeNoInputAndStatesReachClipsOnlyWhenChanged) {
    // The pair is enabled, then checked: only 33432 is disabled and only 33561 is checked.
    auto state = [](int32_t command) -> std::optional<std::pair<bool, bool>> {
        return std::pair{command != 33432, command == 33561};
    };
    movie->GetButtons().UpdateCommands(state);
    const size_t calls = movie->GetScriptCallCount();
    // Without at least one call here, the comparison after the ten repeats would prove nothing.
    EXPECT_GT(calls, 0u);
    for (int i = 0; i < 10; ++i) movie->GetButtons().UpdateCommands(state);
    EXPECT_EQ(movie->GetScriptCallCount(), calls);
    // The disabled publish button posts nothing.
    Click(kPublishX, kPublishY);
    EXPECT_TRUE(posted.empty());

    movie->DisableCaptionButtons();
    // The caption bar's own command is enabled in state, so only DisableCaptionButtons can block
    // this click.
    Click(kCaptionBarX, kCaptionBarY);
    EXPECT_TRUE(posted.empty());
    movie->EnableCaptionButtons();
    Click(kCaptionBarX, kCaptionBarY);
    EXPECT_EQ(posted, (std::vector<int32_t>{57664}));
}

TEST_F(RibbonCaptionMovieTest, CaptionTitleIsBracketedAndTheMoviesTitleQuoted) {
    movie->SetCaptionTitle("talk.vqcs");
    EXPECT_EQ(movie->GetCaptionTitle(), "[talk.vqcs]");
    EXPECT_EQ(movie->GetMovieTitleText(), "\"talk.vqcs\"");
    movie->SetCaptionTitle("");
    EXPECT_EQ(movie->GetCaptionTitle(), "");
    EXPECT_EQ(movie->GetMovieTitleText(), "");
}
