// swfrender: plays a movie on the player (scripts included) for N frames and draws the
// stage as it stands then to a PNG file. N may pass the movie's last frame: the player
// plays on as it would on screen (a one-frame movie still runs its scripts, intervals and
// events every frame).
//   swfrender FILE --frame N --out OUT.png [--threads T] [--scale S] [--quality low|medium|high]
//             [--input FILE] [--audio OUT.wav]
// --input takes a corpus test's input.json: its events reach the player's mouse and key
// entries before the frames they precede; an event the player does not know is reported on
// standard error. --audio writes what the movie sounds like over the frames played (the
// mixed output, 22050 Hz 16-bit stereo, paced by the frames) to a WAV file.
// The quality picks the anti-aliasing as the player's quality setting does (high: 4 x 4
// sub-samples a pixel, medium 2 x 2, low none). The picture is at most 16384 pixels a side
// and 33,554,432 pixels in all: a larger stage (a movie's header may declare one of 16384 x
// 16384 pixels) is drawn scaled down to fit, with a note. Exit status: 0 when the picture
// is written whole; 3 when it is written but drawn smaller or something had to be left out
// (said on stderr); 1 when
// the movie cannot be read, or the picture or the sound cannot be written; 2 for wrong
// arguments.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "VQPngFile.h"
#include "media/sound/VQMovieSoundRecorder.h"
#include "player/headless/VQEngineSession.h"
#include "player/headless/VQHeadlessPlayer.h"
#include "resources/VQBuiltinMovies.h"

namespace {

int Usage(const char* message) {
    if (message) std::fprintf(stderr, "swfrender: %s\n", message);
    std::fprintf(stderr, "usage: swfrender FILE --frame N --out OUT.png [--threads T] [--scale S] "
                         "[--quality low|medium|high] [--input FILE] [--audio OUT.wav]\n");
    return 2;
}

bool ParseInt(const char* text, int& value, int low, int high) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!end || *end || v < low || v > high) return false;
    value = int(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string input, output, events, audio;
    int frame = 1, threads = 0;
    double scale = 1.0;
    int factor = 4;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--frame" && hasValue) {
            if (!ParseInt(argv[++i], frame, 1, 1 << 20)) return Usage("--frame takes a frame number from 1");
        } else if (arg == "--input" && hasValue) {
            events = argv[++i];
        } else if (arg == "--out" && hasValue) {
            output = argv[++i];
        } else if (arg == "--audio" && hasValue) {
            audio = argv[++i];
        } else if (arg == "--threads" && hasValue) {
            if (!ParseInt(argv[++i], threads, 1, 16)) return Usage("--threads takes 1 to 16");
        } else if (arg == "--scale" && hasValue) {
            char* end = nullptr;
            scale = std::strtod(argv[++i], &end);
            if (!end || *end || !(scale > 0.01 && scale <= 64)) return Usage("--scale takes a factor above 0.01");
        } else if (arg == "--quality" && hasValue) {
            const std::string quality = argv[++i];
            if (quality == "low") {
                factor = 1;
            } else if (quality == "medium") {
                factor = 2;
            } else if (quality == "high") {
                factor = 4;
            } else {
                return Usage("--quality takes low, medium or high");
            }
        } else if (!arg.empty() && arg[0] != '-' && input.empty()) {
            input = arg;
        } else {
            return Usage(("unknown argument " + arg).c_str());
        }
    }
    if (input.empty() || output.empty()) return Usage("a movie and --out are needed");

    VQBuiltinMovies::Register();
    VQEngineSession engine(VQBuiltinMovies::kDefaultFontsId, VQBuiltinMovies::kSupportShapesId,
                           VQBuiltinMovies::kType, threads);
    VQHeadlessPlayer stage;
    stage.m_report = [](const std::string& line) { std::fprintf(stderr, "swfrender: %s\n", line.c_str()); };
    std::string error;
    if (!stage.Load(input, error) || (!events.empty() && !stage.LoadInput(events, error))) {
        std::fprintf(stderr, "swfrender: %s\n", error.c_str());
        return 1;
    }
    if (audio.empty()) {
        stage.PlayFrames(frame);
    } else {
        VQMovieSoundRecorder recorder(stage.GetPlayer());
        if (!recorder.Open(audio, error)) {
            std::fprintf(stderr, "swfrender: %s\n", error.c_str());
            return 1;
        }
        for (int i = 0; i < frame; ++i) {
            stage.PlayFrames(1);
            recorder.Advance(int64_t(stage.GetFramesPlayed()) * stage.GetFramePeriod());
        }
        if (!recorder.Close(error)) {
            std::fprintf(stderr, "swfrender: %s\n", error.c_str());
            return 1;
        }
    }
    stage.Render(scale, factor);
    if (!VQWritePng(output, stage.GetPixelWidth(), stage.GetPixelHeight(), stage.GetRGBA().data(), error)) {
        std::fprintf(stderr, "swfrender: %s\n", error.c_str());
        return 1;
    }
    // What could not be drawn: the picture is written, but it is not all that was asked for.
    for (const std::string& note : stage.GetNotes()) std::fprintf(stderr, "swfrender: %s\n", note.c_str());
    return stage.GetNotes().empty() ? 0 : 3;
}
