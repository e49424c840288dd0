#pragma once
// The renderers of a library: the actor renderer (actors instantiated and their
// properties read), the analysis renderer (imported sprites classified) and the
// thumbnail renderer (previews drawn). They run the scripts of theme and imported
// movies, which come from other people, so they load no movie and no url a script
// asks for, and every script run they start is held to the asset model's script
// budget (VQAssetScriptBudget).

#include <cstdint>
#include <memory>

#include "foundation/geometry/VQRect.h"
#include "presentation/renderer/VQPresentationRenderer.h"

class VQMemoryDIB;
class VQRenderDictionary;

class VQAssetRenderer : public VQPresentationRenderer {
public:
    VQAssetRenderer();

    // Refused: a library's renderers never load what a script names.
    bool LoadMovieIntoClip(const VQString& url, VQPlayerMovieClip* clip) override;
    void QueueLoadMovie(const VQString& url, VQRenderActionMovieClip* clip, uint8_t flags) override;
    void QueueLoadMovieNum(const VQString& url, int level) override;
    VQRect Tick(int64_t time, bool render) override;
    // Remembers the bounds (the player keeps no getter for them).
    void SetMovieBounds(const VQRect& twips) override;
    const VQRect& GetMovieBounds() const { return m_movieBounds; }

    // Opens the dictionary as the movie (30 frames a second; with privateCopy the root
    // sprite played is a copy) under the script budget.
    void OpenLibraryMovie(VQRenderDictionary* dictionary, bool privateCopy = false);
    // Runs what is pending (queued calls, loads, removals) without moving the clock.
    void UpdateNow();
    // Moves the clock on far enough for every clip to step one frame.
    void AdvanceOnce();
    // Builds the movie again from the library's dictionary (it changed), under the
    // script budget.
    void ReloadLibraryMovie();
    // Runs a limit stopped since start-up (VQAssetScriptBudget::GetStoppedRuns); a job
    // of VQAssetScriptBudget tells more: whether its first runaway ended it.
    static int64_t GetStoppedRuns();
    // Draws the changed region (not shown), so that the next tick starts with nothing
    // dirty: what a tick leaves dirty is then what that tick changed.
    void ResetDirtyRegion();
    // The number of loads a script asked for and that were refused.
    int GetRefusedLoads() const { return m_refusedLoads; }

private:
    int m_refusedLoads = 0;
    VQRect m_movieBounds;
};

// A renderer of the library's dictionary with no window: movie bounds in twips, the
// view the bounds in pixels, the sound muted (no mixer), the dictionary opened.
std::unique_ptr<VQAssetRenderer> VQCreateAssetRenderer(VQRenderDictionary* dictionary, const VQRect& boundsTwips,
                                                       const VQRect& viewPixels);

// The renderer's whole view drawn and copied (32 bits a pixel, rows from the top).
bool VQCaptureRendererView(VQPresentationRenderer& renderer, VQMemoryDIB& out);
