// The sample presentation published as a SWF movie (vqsample --swf-out): read back by
// the SWF reader, and played in the project's player, where the keys walk the main line
// of scenes from the first to the last, and the presenter's keys take the scenes in the
// order the presentation's chain gives. tools/vqsample/check_swf_with_oracle.sh plays the
// same movie in the independent reference player.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "VQSamplePresentation.h"
#include "player/core/VQMovieDictionary.h"
#include "player/headless/VQHeadlessPlayer.h"
#include "presentation/document/VQPresentation.h"
#include "presentation/playback/VQPresentationPlaybackPoint.h"
#include "render/raster/VQRasterWorkers.h"
#include "script/exec/VQActionEngine.h"
#include "script/testing/VQTestPlayer.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/movie/VQRenderSWFFilter.h"

TEST(SampleSwf, TheSampleMovieShowsEveryMainLineSceneInTurn) {
    const std::string folder = ::testing::TempDir() + "sample_swf_" + std::to_string(::getpid());
    std::filesystem::create_directories(folder);
    std::string error;
    ASSERT_TRUE(VQSample::WriteSampleSwf(VQ_SAMPLE_THEME, folder, error)) << error;
    const std::string path = folder + "/" + VQSample::kSwfFileName;
    ASSERT_TRUE(std::filesystem::exists(folder + "/sample.html"));

    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> movie((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    VQRenderDictionary* read = VQNewMovieDictionary();
    VQRenderSWFFilter reader;
    ASSERT_TRUE(reader.LoadMemory(movie.data(), uint32_t(movie.size()), -1, nullptr, read, read->GetRootSprite(),
                                  false));
    EXPECT_EQ(reader.GetVersion(), 8);
    EXPECT_FALSE(reader.IsTruncated());
    read->Release();

    // The main line of the sample, by id.
    std::vector<std::string> expected;
    VQPresentation* sample = VQSample::BuildPresentation();
    for (VQPresentationPlaybackPoint* p = sample->GetHeadPoint(); p; p = p->GetNext()) {
        VQString id;
        p->GetPointID().Format(&id);
        expected.push_back("scene " + id.ToUtf8());
    }
    sample->Release();
    ASSERT_GE(expected.size(), 3u);

    // A key for every scene after the first, and one more at the end that goes nowhere.
    std::string input = "[\n  { \"type\": \"Wait\" }, { \"type\": \"Wait\" }, { \"type\": \"Wait\" }";
    for (size_t i = 0; i < expected.size(); ++i)
        input += ",\n  { \"type\": \"KeyDown\", \"key\": \"Right\" }, { \"type\": \"KeyUp\", \"key\": \"Right\" },"
                 " { \"type\": \"Wait\" }";
    input += "\n]\n";
    std::ofstream(folder + "/input.json") << input;
    InitRasterWorkers(1);
    VQTraceCollector collector;
    VQActionTraceSink* saved = VQActionEngine::Get().GetTraceSink();
    VQActionEngine::Get().SetTraceSink(&collector);
    {
        VQHeadlessPlayer player;
        ASSERT_TRUE(player.Load(path, error)) << error;
        ASSERT_TRUE(player.LoadInput(folder + "/input.json", error)) << error;
        player.PlayFrames(4 + int(expected.size()));
    }
    VQActionEngine::Get().SetTraceSink(saved);
    std::vector<std::string> shown;
    for (const std::string& line : collector.traces)
        if (line.rfind("scene ", 0) == 0) shown.push_back(line);
    // Every build of the sample takes new ids from the clock: the scenes compare by their
    // place in the count that the ids of one build share.
    auto offsets = [](const std::vector<std::string>& scenes) {
        std::vector<long> out;
        for (const std::string& scene : scenes)
            out.push_back(std::stol(scene.substr(scene.rfind('-') + 1), nullptr, 16) -
                          std::stol(scenes.front().substr(scenes.front().rfind('-') + 1), nullptr, 16));
        return out;
    };
    ASSERT_EQ(shown.size(), expected.size());
    EXPECT_EQ(offsets(shown), offsets(expected));
    EXPECT_TRUE(collector.reports.empty()) << collector.reports.front();
    // The title actor has faded in after its second (60 frames at 30 a second): the
    // middle of the stage is its rule, not the white page.
    {
        VQHeadlessPlayer player;
        ASSERT_TRUE(player.Load(path, error)) << error;
        player.PlayFrames(60);
        player.Render(1.0, 1);
        const std::vector<uint8_t>& rgba = player.GetRGBA();
        const size_t middle = (size_t(player.GetPixelHeight() / 2) * size_t(player.GetPixelWidth()) +
                               size_t(player.GetPixelWidth() / 2)) * 4;
        ASSERT_LT(middle + 2, rgba.size());
        EXPECT_FALSE(rgba[middle] == 0xFF && rgba[middle + 1] == 0xFF && rgba[middle + 2] == 0xFF);
    }
    std::filesystem::remove_all(folder);
}

namespace {

struct SampleKey {
    int framesBefore;  // frames waited before the key
    const char* key;
};

// The scenes the published sample traces when played for the frames with the keys.
std::vector<std::string> SampleSwfScenes(const std::vector<SampleKey>& keys, int frames) {
    const std::string folder = ::testing::TempDir() + "sample_swf_keys_" + std::to_string(::getpid());
    std::filesystem::create_directories(folder);
    std::string error;
    EXPECT_TRUE(VQSample::WriteSampleSwf(VQ_SAMPLE_THEME, folder, error)) << error;
    std::string input = "[";
    for (const SampleKey& key : keys) {
        for (int i = 0; i < key.framesBefore; ++i) input += "{ \"type\": \"Wait\" }, ";
        input += std::string("{ \"type\": \"KeyDown\", \"key\": \"") + key.key +
                 "\" }, { \"type\": \"KeyUp\", \"key\": \"" + key.key + "\" }, ";
    }
    input += "{ \"type\": \"Wait\" }]\n";
    std::ofstream(folder + "/input.json") << input;
    InitRasterWorkers(1);
    VQTraceCollector collector;
    VQActionTraceSink* saved = VQActionEngine::Get().GetTraceSink();
    VQActionEngine::Get().SetTraceSink(&collector);
    {
        VQHeadlessPlayer player;
        EXPECT_TRUE(player.Load(folder + "/" + VQSample::kSwfFileName, error)) << error;
        EXPECT_TRUE(player.LoadInput(folder + "/input.json", error)) << error;
        player.PlayFrames(frames);
    }
    VQActionEngine::Get().SetTraceSink(saved);
    std::filesystem::remove_all(folder);
    for (const std::string& report : collector.reports) ADD_FAILURE() << "engine: " << report;
    std::vector<std::string> scenes;
    for (const std::string& line : collector.traces)
        if (line.rfind("scene ", 0) == 0) scenes.push_back(line.substr(6));
    return scenes;
}

std::string SamplePointId(VQPresentationPlaybackPoint* point) {
    VQString id;
    point->GetPointID().Format(&id);
    return id.ToUtf8();
}

// Every build takes new ids: scenes compare by their place in the build's count.
std::vector<long> SampleOffsets(const std::vector<std::string>& scenes) {
    std::vector<long> out;
    out.reserve(scenes.size());
    for (const std::string& scene : scenes)
        out.push_back(std::stol(scene.substr(scene.rfind('-') + 1), nullptr, 16) -
                      std::stol(scenes.front().substr(scenes.front().rfind('-') + 1), nullptr, 16));
    return out;
}

}  // namespace

// Space goes on from each scene once it has ended, Enter takes the branch that starts at
// "How it plays", Left comes back along the way taken and Right goes on along the main
// line: the movie takes the scenes as the presentation's chain links them. A key comes
// every 100 frames, when each scene of the sample has ended.
TEST(SampleSwf, ThePresentersKeysTakeTheScenesInTheChainsOrder) {
    VQPresentation* sample = VQSample::BuildPresentation();
    VQPresentationPlaybackPoint* head = sample->GetHeadPoint();
    ASSERT_NE(head, nullptr);
    VQPresentationPlaybackPoint* howItPlays = head->GetNext() ? head->GetNext()->GetNext() : nullptr;
    ASSERT_NE(howItPlays, nullptr);
    VQPresentationPlaybackPoint* aside = howItPlays->GetFirstBranch();
    ASSERT_NE(aside, nullptr);
    ASSERT_NE(aside->GetNext(), nullptr);
    ASSERT_EQ(aside->GetNext()->GetNext(), nullptr);
    ASSERT_NE(howItPlays->GetNext(), nullptr);
    std::vector<std::string> expected;
    for (VQPresentationPlaybackPoint* p :
         {head, head->GetNext(), howItPlays, aside, aside->GetNext(), aside, howItPlays, howItPlays->GetNext()})
        expected.push_back(SamplePointId(p));
    sample->Release();

    // The Space at the end of the branch finds no scene after it and goes nowhere.
    const std::vector<std::string> shown = SampleSwfScenes({{100, "Space"},
                                                            {100, "Space"},
                                                            {100, "Enter"},
                                                            {100, "Space"},
                                                            {100, "Space"},
                                                            {100, "Left"},
                                                            {100, "Left"},
                                                            {100, "Right"}},
                                                           900);
    ASSERT_EQ(shown.size(), expected.size());
    EXPECT_EQ(SampleOffsets(shown), SampleOffsets(expected));
}

// A scene's actions take their time: a Space while the second scene's slides still leave
// and enter goes nowhere; one after they have ended goes on.
TEST(SampleSwf, SpaceGoesOnOnlyFromASceneThatHasEnded) {
    EXPECT_EQ(SampleSwfScenes({{100, "Space"}, {2, "Space"}}, 150).size(), 2u);
    EXPECT_EQ(SampleSwfScenes({{100, "Space"}, {80, "Space"}}, 250).size(), 3u);
}
