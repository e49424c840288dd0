/*
 * Plays a test movie on a headless player while a local collector serves as the engine's trace
 * sink, then returns copies of the collected lines, which outlive both.
 */
#include "extensions_movie_support.h"

#include <fstream>
#include <sstream>

#include "player/headless/VQHeadlessPlayer.h"
#include "presentation/extensions/VQScriptExtensions.h"
#include "render/raster/VQRasterWorkers.h"
#include "script/exec/VQActionEngine.h"
#include "script/testing/VQTestPlayer.h"

std::string ExtensionsMovieRun::Text() const {
    std::string text;
    for (const std::string& line : traces) text += line + "\n";
    return text;
}

ExtensionsMovieRun RunExtensionsMovie(const std::string& name, const std::function<void(VQRenderer&)>& inspect) {
    ExtensionsMovieRun run;
    InitRasterWorkers(1);
    VQTraceCollector collector;
    // The previous sink is put back after the run, because the engine would otherwise keep a
    // pointer to the local collector.
    VQActionTraceSink* saved = VQActionEngine::Get().GetTraceSink();
    VQActionEngine::Get().SetTraceSink(&collector);
    {
        // This scope destroys the player before the sink is restored, so anything traced during
        // its destruction still reaches the collector.
        VQHeadlessPlayer player;
        VQInstallScriptExtensions(player.GetPlayer());
        run.loaded = player.Load(std::string(VQ_PRESENTATION_TEST_MOVIES) + "/" + name + ".swf", run.error);
        if (run.loaded) player.PlayFrames(2);
        if (run.loaded && inspect) inspect(player.GetPlayer());
    }
    VQActionEngine::Get().SetTraceSink(saved);
    run.traces = collector.traces;
    run.reports = collector.reports;
    return run;
}

std::string ReadExtensionsFixture(const std::string& relativePath) {
    std::ifstream in(std::string(VQ_SOURCE_DIR) + "/presentation/tests/fixtures/" + relativePath);
    std::ostringstream text;
    // Copies the whole buffer, newlines included, so the result can be compared exactly with
    // Text().
    text << in.rdbuf();
    return text.str();
}
