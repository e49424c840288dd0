// The corpus sweep: every movie of the corpus's avm1 folder is played on the player for
// its number of frames (with the input events of its input.json) and its trace output
// compared with the reference player's. Movies that are known to differ are listed with
// the reason; the list may only shrink by fixing the player or the engine, never by
// editing an expected output.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "player/headless/VQHeadlessPlayer.h"
#include "player/tests/conformance_known_failures.h"
#include "script/exec/VQActionEngine.h"
#include "script/testing/VQTestPlayer.h"

namespace fs = std::filesystem;

namespace {
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// num_frames = N (or num_ticks = N) at the start of a line; 1 when neither is there.
int FramesOf(const std::string& toml) {
    size_t start = 0;
    while (start < toml.size()) {
        size_t end = toml.find('\n', start);
        std::string line = toml.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? toml.size() : end + 1;
        size_t key = line.find_first_not_of(" \t");
        if (key == std::string::npos) continue;
        if (line.compare(key, 10, "num_frames") != 0 && line.compare(key, 9, "num_ticks") != 0) continue;
        size_t equals = line.find('=', key);
        if (equals == std::string::npos) continue;
        return std::atoi(line.c_str() + equals + 1);
    }
    return 1;
}

// What the sink prints for a trace line: a carriage return ends a line too.
std::string Played(const fs::path& folder, int frames) {
    VQTraceCollector traces;
    VQActionTraceSink* saved = VQActionEngine::Get().GetTraceSink();
    VQActionEngine::Get().SetTraceSink(&traces);
    std::string text;
    {
        VQHeadlessPlayer player;
        std::string error;
        if (!player.Load((folder / "test.swf").string(), error)) {
            text = "<unreadable>";
        } else {
            if (fs::exists(folder / "input.json")) player.LoadInput((folder / "input.json").string(), error);
            player.PlayFrames(frames);
            text = traces.Text();
        }
    }
    VQActionEngine::Get().SetTraceSink(saved);
    std::replace(text.begin(), text.end(), '\r', '\n');
    return text;
}
}  // namespace

// The corpus is played in shards that ctest runs side by side; each shard plays every
// kShards-th movie of the sorted list and prints its own count (the counts add up to the
// corpus's).
namespace {
constexpr int kConformanceShards = 8;

std::vector<fs::path> ConformanceCorpusMovies(const fs::path& root) {
    std::vector<fs::path> movies;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file() && entry.path().filename() == "test.toml") movies.push_back(entry.path().parent_path());
    std::sort(movies.begin(), movies.end());
    return movies;
}

void PlayConformanceShard(int shard) {
    fs::path root = fs::path(VQ_CORPUS_DIR) / "avm1";
    if (!fs::is_directory(root)) GTEST_SKIP() << "no corpus at " << root;
    std::vector<fs::path> movies = ConformanceCorpusMovies(root);

    const std::map<std::string, std::string>& known = VQConformanceKnownFailures();
    VQActionEngine& engine = VQActionEngine::Get();
    auto savedLimit = engine.GetTimeLimit();
    // A movie that runs away is stopped well before the engine's usual limit.
    engine.SetTimeLimit(std::chrono::milliseconds(1500));

    int passed = 0, total = 0;
    std::vector<std::string> newFailures, nowPassing;
    for (size_t index = size_t(shard); index < movies.size(); index += kConformanceShards) {
        const fs::path& folder = movies[index];
        if (!fs::exists(folder / "test.swf") || !fs::exists(folder / "expected.txt")) continue;
        std::string name = fs::relative(folder, root).generic_string();
        int frames = FramesOf(ReadText(folder / "test.toml"));
        ++total;
        bool pass = Played(folder, frames) == ReadText(folder / "expected.txt");
        bool listed = known.count(name) != 0;
        if (pass) ++passed;
        if (pass && listed) nowPassing.push_back(name);
        if (!pass && !listed) newFailures.push_back(name);
    }
    engine.SetTimeLimit(savedLimit);

    std::printf("[ corpus   ] shard %d of %d: %d of %d movies give the reference trace\n", shard + 1, kConformanceShards,
                passed, total);
    for (const std::string& name : newFailures) ADD_FAILURE() << name << ": trace differs and the movie is not listed";
    for (const std::string& name : nowPassing)
        ADD_FAILURE() << name << ": passes now; take it off the list of known failures";
}

}  // namespace

TEST(PlayerConformance, CorpusTracesShard1) { PlayConformanceShard(0); }
TEST(PlayerConformance, CorpusTracesShard2) { PlayConformanceShard(1); }
TEST(PlayerConformance, CorpusTracesShard3) { PlayConformanceShard(2); }
TEST(PlayerConformance, CorpusTracesShard4) { PlayConformanceShard(3); }
TEST(PlayerConformance, CorpusTracesShard5) { PlayConformanceShard(4); }
TEST(PlayerConformance, CorpusTracesShard6) { PlayConformanceShard(5); }
TEST(PlayerConformance, CorpusTracesShard7) { PlayConformanceShard(6); }
TEST(PlayerConformance, CorpusTracesShard8) { PlayConformanceShard(7); }

// Every listed movie is one of the corpus's: a renamed or mistyped entry would hide nothing
// and stay on the list for ever.
TEST(PlayerConformance, ListNamesOnlyCorpusMovies) {
    fs::path root = fs::path(VQ_CORPUS_DIR) / "avm1";
    if (!fs::is_directory(root)) GTEST_SKIP() << "no corpus at " << root;
    std::set<std::string> names;
    for (const fs::path& folder : ConformanceCorpusMovies(root)) names.insert(fs::relative(folder, root).generic_string());
    for (const auto& [name, reason] : VQConformanceKnownFailures()) {
        EXPECT_TRUE(names.count(name)) << name << " is listed but is no movie of the corpus";
        EXPECT_FALSE(reason.empty()) << name << " is listed without a reason";
    }
}
