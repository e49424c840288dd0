// The corpus's text movies played on the player (with the key events of their
// input.json): their traces compared with the reference player's. The movies known to
// differ are listed with the reason; the test fails when one of them passes (take it off
// the list) or when another one differs. Pictures are the picture list's
// (tools/swfrender/tests/corpus_render_list.inc).

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "player/headless/VQHeadlessPlayer.h"
#include "render/raster/VQRasterWorkers.h"
#include "script/exec/VQActionEngine.h"
#include "script/testing/VQTestPlayer.h"

namespace {
namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int FramesOf(const std::string& toml) {
    for (const char* key : {"num_frames", "num_ticks"}) {
        const size_t at = toml.find(key);
        if (at == std::string::npos) continue;
        const size_t equals = toml.find('=', at);
        if (equals != std::string::npos) return std::atoi(toml.c_str() + equals + 1);
    }
    return 1;
}

// The text movies: the text folder, and the script movies about text fields, their
// formats, their focus and the selection.
bool IsTextMovie(const std::string& name) {
    if (name.rfind("text/", 0) == 0 || name.rfind("visual/edittext/", 0) == 0) return true;
    if (name.rfind("avm1/", 0) != 0) return false;
    for (const char* word : {"edittext", "textfield", "text_field", "text_format", "html", "selection", "focus"})
        if (name.find(word) != std::string::npos) return true;
    return false;
}

// Why each differing movie differs. "deliberate difference": the field follows its own
// rules where the reference differs; "a later step": what the movie needs is another
// part's; "not in the field": a property or class no rule of the field has; "fonts": the
// reference measures in device fonts of its own.
const std::map<std::string, std::string>& KnownDifferences() {
    static const std::map<std::string, std::string> known = {
#include "player/tests/text_corpus_known.inc"
    };
    return known;
}

std::string Played(const fs::path& folder, int frames) {
    VQTraceCollector traces;
    VQActionEngine& engine = VQActionEngine::Get();
    VQActionTraceSink* saved = engine.GetTraceSink();
    engine.SetTraceSink(&traces);
    {
        VQHeadlessPlayer player;
        std::string error;
        if (!player.Load((folder / "test.swf").string(), error)) {
            engine.SetTraceSink(saved);
            return "<unreadable>";
        }
        if (fs::exists(folder / "input.json")) player.LoadInput((folder / "input.json").string(), error);
        player.PlayFrames(frames);
    }
    engine.SetTraceSink(saved);
    std::string text = traces.Text();
    std::replace(text.begin(), text.end(), '\r', '\n');
    return text;
}

// The movies are played in shards that ctest runs side by side: each shard plays every
// kTextShards-th movie of the sorted list, and the first also checks that every listed
// movie is one that is played.
constexpr size_t kTextShards = 3;

void PlayTextShard(size_t shard) {
    const fs::path root(VQ_CORPUS_DIR);
    if (!fs::is_directory(root)) GTEST_SKIP() << "no corpus at " << root;
    InitRasterWorkers(1);
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file() || entry.path().filename() != "test.toml") continue;
        const std::string name = fs::relative(entry.path().parent_path(), root).generic_string();
        if (IsTextMovie(name) && fs::exists(entry.path().parent_path() / "expected.txt")) names.push_back(name);
    }
    std::sort(names.begin(), names.end());

    VQActionEngine& engine = VQActionEngine::Get();
    const auto savedLimit = engine.GetTimeLimit();
    engine.SetTimeLimit(std::chrono::milliseconds(3000));
    int passed = 0, played = 0;
    for (size_t index = shard; index < names.size(); index += kTextShards) {
        const std::string& name = names[index];
        const fs::path folder = root / name;
        ++played;
        const bool pass = Played(folder, FramesOf(ReadText(folder / "test.toml"))) == ReadText(folder / "expected.txt");
        const bool listed = KnownDifferences().count(name) != 0;
        passed += pass;
        if (pass && listed) ADD_FAILURE() << name << ": gives the reference trace now; take it off the list";
        if (!pass && !listed) ADD_FAILURE() << name << ": the trace differs and the movie is not listed";
    }
    engine.SetTimeLimit(savedLimit);
    if (shard == 0) {
        for (const auto& [name, reason] : KnownDifferences())
            if (std::find(names.begin(), names.end(), name) == names.end()) ADD_FAILURE() << name << ": listed but not played";
    }
    std::printf("[ text     ] shard %zu of %zu: %d of %d text movies give the reference trace\n", shard + 1, kTextShards,
                passed, played);
    ::testing::Test::RecordProperty("passing", passed);
}

}  // namespace

TEST(TextCorpus, TextMoviesGiveTheReferenceTracesShard1) { PlayTextShard(0); }
TEST(TextCorpus, TextMoviesGiveTheReferenceTracesShard2) { PlayTextShard(1); }
TEST(TextCorpus, TextMoviesGiveTheReferenceTracesShard3) { PlayTextShard(2); }
