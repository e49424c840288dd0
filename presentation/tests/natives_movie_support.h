#pragma once
// A player that plays the presentation natives' test movies (compiled from
// tests/fixtures/natives at build time) as a presentation renderer would: every sprite is
// an extended clip, the script extensions and the natives are installed, and the player
// answers the natives' questions to the presentation itself, recording what they tell it.
// The clock is the test's: each Tick names the player's time.

#include <string>
#include <vector>

#include "player/core/VQRenderer.h"
#include "presentation/data/VQActionTextHandleTable.h"
#include "presentation/natives/VQPresentationNatives.h"
#include "script/testing/VQTestPlayer.h"

class NativesTestRenderer : public VQRenderer, public VQPresentationNativesHost {
public:
    NativesTestRenderer();
    ~NativesTestRenderer() override;

    VQPlayerMovieClip* CreateMovieClip(VQRenderActionButton* parent, const VQRenderPlaceObject& placement,
                                       VQRenderDictionary* dictionary) override;

    // VQPresentationNativesHost: each call is recorded in events.
    void OnAddActorInterval(VQRenderActionMovieClipEx* clip, const VQRenderActionObject& arguments,
                            const VQRenderActionObject& preview) override;
    void OnActorConstructed(VQRenderActionMovieClipEx* clip) override;
    void OnSequenceCallback(VQRenderActionObject* clip, const VQRenderActionObject& info) override;
    bool IsPlayingPresentation() const override { return playing; }
    void IgnoreNextMouseClick() override { ++ignoredClicks; }
    VQRenderActionMovieClipEx* GetPresentationClip() override;
    const VQActionTextHandleTable* GetTextHandles() const override { return &textHandles; }

    // Loads NAME.swf of the test movie folder into level 0 (false with a message).
    bool LoadTestMovie(const std::string& name, std::string& error);
    // Plays up to the time (ms): the frame script runs on the first tick.
    void TickAt(int64_t time) { Tick(time, false); }

    bool playing = true;
    int ignoredClicks = 0;
    std::vector<std::string> events;
    VQActionTextHandleTable textHandles;
    VQTraceCollector collector;

private:
    VQActionTraceSink* m_savedSink;
};

// The trace lines joined, each ended by a newline.
std::string NativesTraceText(const std::vector<std::string>& lines);
