#pragma once
// Runs a script test movie (compiled from tests/fixtures at build time) on the headless
// player with the presentation's script extensions installed, and gives its trace lines.

#include <functional>
#include <string>
#include <vector>

struct ExtensionsMovieRun {
    bool loaded = false;
    std::string error;
    std::vector<std::string> traces;
    std::vector<std::string> reports;  // scripts the engine had to stop
    std::string Text() const;          // the trace lines, each ended by a newline
};

class VQRenderer;

// The movie NAME.swf of the test movie folder, played for a few frames; inspect (when
// given) sees the player after the frames, before it ends.
ExtensionsMovieRun RunExtensionsMovie(const std::string& name,
                                      const std::function<void(VQRenderer&)>& inspect = nullptr);
// The text of a fixture file (tests/fixtures/...), empty when missing.
std::string ReadExtensionsFixture(const std::string& relativePath);
