// swftrace FILE --frames N [--input FILE] [--audio OUT.wav]: plays the whole movie on the
// player for N frames (every timeline, clip event, interval and level) and prints every
// trace line to standard output, nothing else. --input takes a corpus test's input.json:
// its events reach the player's mouse and key entries before the frames they precede;
// an event the player does not know is reported on standard error. --audio writes what the movie
// sounds like over those frames (the mixed output, 22050 Hz 16-bit stereo, paced by the
// frames played) to a WAV file; without it the movie plays silently.
// swftrace FILE --disassemble: lists the action blocks of the movie's timelines. A script the
// engine had to stop (a limit reached, an uncaught exception) is reported on standard
// error and the run goes on. Exit status: 0 after the frames were played, 1 when the
// movie (or the input) cannot be read or the sound cannot be written, 2 for a usage error.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "media/sound/VQMovieSoundRecorder.h"
#include "player/display/VQPlayerDisplayObject.h"
#include "player/headless/VQEngineSession.h"
#include "player/headless/VQHeadlessPlayer.h"
#include "resources/VQBuiltinMovies.h"
#include "script/exec/VQActionEngine.h"
#include "script/testing/VQActionDisassembler.h"
#include "swf/action/VQRenderDoAction.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/timeline/VQRenderSpriteDef.h"

namespace {
// Trace lines go out as they come; a carriage return ends a line like a line feed.
class StreamSink : public VQActionTraceSink {
public:
    void Trace(const VQString& text) override {
        std::string line = text.ToUtf8();
        for (char& c : line)
            if (c == '\r') c = '\n';
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
    }
    void Report(const VQString& text) override { std::fprintf(stderr, "swftrace: %s\n", text.ToUtf8().c_str()); }
};

int Usage() {
    std::fprintf(stderr,
                 "usage: swftrace FILE --frames N [--input FILE] [--audio OUT.wav]\n       swftrace FILE --disassemble\n");
    return 2;
}

void ListSprite(VQRenderSpriteDef* sprite, const char* what) {
    for (int f = 0; f < sprite->GetFrameCount(); ++f) {
        const VQRenderFrame* frame = sprite->PeekFrame(f);
        if (!frame) continue;
        for (VQRenderControlTag* tag : frame->GetTags()) {
            auto* actions = VQDynamicCast<VQRenderDoAction>(tag);
            if (!actions) continue;
            std::printf("== %s frame %d (%d bytes)\n", what, f + 1, actions->GetLength());
            std::fputs(VQDisassembleActions(actions->GetActionBytes(), actions->GetLength()).c_str(), stdout);
        }
    }
}

void Disassemble(VQRenderDictionary* dictionary) {
    if (VQRenderSpriteDef* root = dictionary->GetRootSprite()) ListSprite(root, "root");
    dictionary->ForEachDefinition([](int32_t id, VQRenderDefinition* definition) {
        if (auto* sprite = VQDynamicCast<VQRenderSpriteDef>(definition); sprite && id >= 0) {
            std::string what = "sprite " + std::to_string(id);
            ListSprite(sprite, what.c_str());
        }
    });
}
}  // namespace

int main(int argc, char** argv) {
    std::string path, input, audio;
    int frames = 1;
    bool disassemble = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--disassemble") == 0) {
            disassemble = true;
        } else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            char* end = nullptr;
            long n = std::strtol(argv[++i], &end, 10);
            if (!end || *end || n < 0 || n > 1000000) return Usage();
            frames = int(n);
        } else if (std::strcmp(argv[i], "--input") == 0 && i + 1 < argc) {
            input = argv[++i];
        } else if (std::strcmp(argv[i], "--audio") == 0 && i + 1 < argc) {
            audio = argv[++i];
        } else if (argv[i][0] == '-' || !path.empty()) {
            return Usage();
        } else {
            path = argv[i];
        }
    }
    if (path.empty()) return Usage();
    int status = 0;
    VQBuiltinMovies::Register();
    VQEngineSession engine(VQBuiltinMovies::kDefaultFontsId, VQBuiltinMovies::kSupportShapesId,
                           VQBuiltinMovies::kType);
    {
        StreamSink sink;
        VQActionEngine::Get().SetTraceSink(&sink);
        VQHeadlessPlayer player;
        player.m_report = [](const std::string& line) { std::fprintf(stderr, "swftrace: %s\n", line.c_str()); };
        std::string error;
        if (!player.Load(path, error) || (!input.empty() && !player.LoadInput(input, error))) {
            std::fprintf(stderr, "swftrace: %s\n", error.c_str());
            status = 1;
        } else if (disassemble) {
            VQPlayerDisplayObject* level = player.GetPlayer().GetLevelInstance(0);
            if (level && level->GetDictionary()) Disassemble(level->GetDictionary());
        } else if (audio.empty()) {
            player.PlayFrames(frames);
        } else {
            VQMovieSoundRecorder recorder(player.GetPlayer());
            if (!recorder.Open(audio, error)) {
                std::fprintf(stderr, "swftrace: %s\n", error.c_str());
                status = 1;
            } else {
                for (int i = 0; i < frames; ++i) {
                    player.PlayFrames(1);
                    recorder.Advance(int64_t(player.GetFramesPlayed()) * player.GetFramePeriod());
                }
                if (!recorder.Close(error)) {
                    std::fprintf(stderr, "swftrace: %s\n", error.c_str());
                    status = 1;
                }
            }
        }
        VQActionEngine::Get().SetTraceSink(nullptr);
    }
    std::fflush(stdout);
    return status;
}
