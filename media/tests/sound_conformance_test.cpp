// The corpus movies that need sound or video (their test.toml asks for audio or video, or
// they lie in the audio folder), played with the player's sound on a mixer without a
// device and its video decoded, their trace compared with the reference player's.
// Movies known to differ are listed with the reason; the list fails when it drifts
// either way.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "media/sound/VQMovieSoundRecorder.h"
#include "player/headless/VQHeadlessPlayer.h"
#include "script/exec/VQActionEngine.h"
#include "script/testing/VQTestPlayer.h"

namespace fs = std::filesystem;

namespace {
// Binary mode keeps line ends as they are stored, which matters because expected.txt is compared
// character for character. A file that cannot be opened reads as an empty string.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The value of "key = number" at the start of a line, or fallback.
int NumberOf(const std::string& toml, const std::string& key, int fallback) {
    for (size_t at = toml.find(key); at != std::string::npos; at = toml.find(key, at + 1)) {
        // A hit counts only at the start of the text or just after a newline, so the key inside a
        // longer name or a later part of a line is passed over and the search goes on one
        // character further.
        if (at != 0 && toml[at - 1] != '\n') continue;
        const size_t equals = toml.find('=', at);
        // atoi skips the blanks after the equals sign and stops at the first character that is no
        // digit, so "num_frames = 12" gives 12.
        if (equals != std::string::npos) return std::atoi(toml.c_str() + equals + 1);
    }
    return fallback;
}

// Runs the movie for the given number of frames with its own trace sink in place of the engine's,
// and returns the collected text. A movie that fails to load returns "<unreadable>", which then
// fails the comparison like any other wrong trace.
std::string PlayedWithSound(const fs::path& folder, int frames) {
    VQTraceCollector traces;
    VQActionTraceSink* saved = VQActionEngine::Get().GetTraceSink();
    VQActionEngine::Get().SetTraceSink(&traces);
    std::string text = "<unreadable>";
    {
        // The inner block destroys the recorder and the player while the collector is still the
        // engine's sink. The text is copied out before that, so traces made during destruction do
        // not reach the result.
        VQHeadlessPlayer player;
        std::string error;
        if (player.Load((folder / "test.swf").string(), error)) {
            VQMovieSoundRecorder sound(player.GetPlayer());
            for (int i = 0; i < frames; ++i) {
                player.PlayFrames(1);
                // The sound is moved to the movie's time after each single frame, so the scripts
                // of the next frame see it advanced. The position is absolute, frames played times
                // the period, and is widened to 64 bits before the multiplication.
                sound.Advance(int64_t(player.GetFramesPlayed()) * player.GetFramePeriod());
            }
            text = traces.Text();
        }
    }
    VQActionEngine::Get().SetTraceSink(saved);
    // Carriage returns in traced strings become newlines one for one, to match the line ends of
    // the expected text.
    std::replace(text.begin(), text.end(), '\r', '\n');
    return text;
}

// Keys are folder paths relative to the corpus root with forward slashes, as generic_string gives
// them. The test looks up just the key; the reason is for the reader.
const std::map<std::string, std::string> kKnownFailures = {
    {"avm1/netstream_play_flv", "a class not built (NetConnection, NetStream)"},
    {"avm1/sound_duration_position_props", "deliberate difference: loadSound loads nothing; also methods the Sound object does not have (getDuration, getPosition, onID3)"},
    {"avm1/sound_load_start", "deliberate difference: loadSound loads nothing, so no sound starts or completes"},
    {"avm1/sound_multiple_load", "deliberate difference: loadSound loads nothing, so no sound starts or completes"},
    {"avm1/sound_start_stop", "a later step of the player: the movie clip script interface (createEmptyMovieClip); also methods the Sound object does not have (getDuration, getPosition)"},
};
}  // namespace

TEST(SoundConformance, CorpusMoviesWithSoundOrVideo) {
    const fs::path root(VQ_CORPUS_DIR);
    if (!fs::is_directory(root)) GTEST_SKIP() << "no corpus at " << root;
    std::vector<fs::path> movies;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file() || entry.path().filename() != "test.toml") continue;
        const std::string toml = ReadText(entry.path());
        const std::string name = fs::relative(entry.path().parent_path(), root).generic_string();
        if (toml.find("with_audio") != std::string::npos || toml.find("with_video") != std::string::npos ||
            name.rfind("audio/", 0) == 0)
            movies.push_back(entry.path().parent_path());
    }
    // Directory iteration has no fixed order; sorting makes failures come out in the same order on
    // each run.
    std::sort(movies.begin(), movies.end());
    // A corpus folder that exists but yields no movie is a failure, since the loop below would
    // otherwise pass without testing anything.
    ASSERT_FALSE(movies.empty());

    int passed = 0, total = 0;
    for (const fs::path& folder : movies) {
        if (!fs::exists(folder / "test.swf") || !fs::exists(folder / "expected.txt")) continue;
        const std::string name = fs::relative(folder, root).generic_string();
        const std::string toml = ReadText(folder / "test.toml");
        // num_frames wins, then num_ticks, then 1: a file with just "num_ticks = 5" gives 5
        // through the inner call, which serves as the outer fallback.
        const int frames = NumberOf(toml, "num_frames", NumberOf(toml, "num_ticks", 1));
        ++total;
        const bool pass = PlayedWithSound(folder, frames) == ReadText(folder / "expected.txt");
        const bool listed = kKnownFailures.count(name) != 0;
        passed += pass;
        // ADD_FAILURE does not end the test, so one run reports each movie that disagrees with the
        // list, in both directions.
        if (pass && listed) ADD_FAILURE() << name << ": passes now; take it off the list of known failures";
        if (!pass && !listed) ADD_FAILURE() << name << ": trace differs and the movie is not listed";
    }
    std::printf("[ corpus   ] %d of %d movies with sound or video give the reference trace\n", passed, total);
}
