// The stage outside a show and the pictures of the scenes: the stage rebuilt at the
// current point, the scene previews the act windows, the timeline and the point picker
// show, the act strips, and the previews a published show carries as image symbols.
//
// Every picture is drawn by the presentation renderer itself: the stage is reset, the
// actions of the chain are replayed up to a point with the player's time frozen, and the
// player's picture is copied.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include "foundation/undo/VQUndoManager.h"
#include "player/display/VQPlayerMovieClip.h"
#include "presentation/document/VQPresentation.h"
#include "presentation/layout/VQPresentationLayout.h"
#include "presentation/playback/VQPresentationPlaybackPoint.h"
#include "presentation/renderer/VQPresentationRenderer.h"
#include "presentation/section/VQPresentationSection.h"
#include "presentation/state/VQPresentationState.h"
#include "swf/core/VQRenderDictionary.h"

namespace {

// The longest way back a new line of previews looks for the points before it.
constexpr int kPreviewsMaxLookBack = 1 << 20;

// What the player's clock is reset to: the host's time when it gives one, else the
// monotonic clock in milliseconds.
// The player's whole view drawn and copied (32 bits a pixel, rows from the top).
bool PreviewsCaptureView(VQPresentationRenderer& renderer, VQMemoryDIB& out) {
    renderer.RenderAll();
    const VQRect view = renderer.GetViewRect();
    const VQMemoryDIB& target = renderer.GetMainRasterizer().GetTargetDIB();
    if (view.IsEmpty() || !target.IsValid()) return false;
    const int32_t width = std::min(view.right - view.left, target.GetWidth());
    const int32_t height = std::min(view.bottom - view.top, target.GetHeight());
    if (width <= 0 || height <= 0 || !out.Create(width, height, 32)) return false;
    for (int32_t y = 0; y < height; ++y) std::memcpy(out.GetRow(y), target.GetRow(y), size_t(width) * 4);
    return true;
}

bool PreviewsStateIsEmpty(VQPresentationPlaybackPoint& point) { return point.GetState().mElements.IsEmpty(); }

// A point to replay before the next picture, with the actors whose actions it runs
// (null: all).
struct PreviewsPending {
    VQPresentationPlaybackPoint* point;
    const VQPresentationState* actors;
};

// The points a line starting at head replays first, oldest first, so that the stage is
// as it was before head. As the stage is rebuilt at a point, the way back goes only to
// the earliest scene at which an actor on that stage came on, and only those actors'
// actions run: going back to an empty stage instead made every branch replay the whole
// line before it. It never goes past a scene whose stage is empty; while an actor's entry
// is not known, it goes back to one with every actor.
void PreviewsLookBack(VQPresentationPlaybackPoint* head, std::vector<PreviewsPending>& pending) {
    VQPresentationPlaybackPoint* before = head->GetPrevious();
    if (!before) return;
    const VQPresentationState* actors = &before->GetState();
    int32_t from = before->GetLineDepth();
    for (const VQPresentationElementState* element : actors->mElements) {
        if (element->mEnteredAt < 0) {
            from = INT32_MIN;
            actors = nullptr;
            break;
        }
        from = std::min(from, element->mEnteredAt);
    }
    int steps = 0;
    for (VQPresentationPlaybackPoint* q = before; q && steps < kPreviewsMaxLookBack && q->GetLineDepth() >= from;
         q = q->GetPrevious(), ++steps) {
        pending.insert(pending.begin(), {q, actors});
        if (PreviewsStateIsEmpty(*q)) break;
    }
}

// Draws the scenes of an act strip: each scene replayed on the stage as a point of its
// own, then the picture copied.
class PreviewsStripScenes : public VQPresentationStripRenderer {
public:
    PreviewsStripScenes(VQPresentation& presentation, VQPresentationRenderer& renderer)
        : m_presentation(presentation), m_renderer(renderer) {}

    bool RenderScene(VQPresentationSection&, VQPresentationPoint& scene, VQMemoryDIB& out) override {
        auto point = std::make_unique<VQPresentationPlaybackPoint>(&scene, nullptr, VQUniqueID(), nullptr);
        m_presentation.ReplayPoint(&m_renderer, point.get(), nullptr, nullptr);
        return PreviewsCaptureView(m_renderer, out);
    }

private:
    VQPresentation& m_presentation;
    VQPresentationRenderer& m_renderer;
};

}  // namespace

// What the preview renderings change on the player and put back.
struct VQPresentation::PreviewFrame {
    bool wasPaused = false;
    bool hidMarks = false;
    VQRect view;
};

void VQPresentation::BeginPreviewFrame(VQPresentationRenderer* renderer, PreviewFrame& frame, bool hideMarks,
                                       uint32_t runFlags) {
    renderer->ResetStage();
    frame.wasPaused = renderer->IsPaused();
    if (frame.wasPaused) renderer->ResumePlayback();
    SaveMuteAndMute(renderer);
    frame.hidMarks = hideMarks;
    if (hideMarks) {
        renderer->m_stateFlags |= VQRenderer::kNoHighlight;
        renderer->Tick(0, false);
    }
    m_runFlags |= runFlags;
    m_pointStartTime = GetShowTime(renderer);
    frame.view = renderer->GetViewRect();
    const VQPoint base = GetPreviewBaseSize();
    renderer->SetViewRect(VQRect(0, 0, base.x, base.y), true);
}

void VQPresentation::EndPreviewFrame(VQPresentationRenderer* renderer, PreviewFrame& frame, bool applyAfterwards) {
    renderer->SetViewRect(frame.view, false);
    m_runFlags &= ~kRunTimeFrozen;
    if (frame.hidMarks) renderer->m_stateFlags &= ~VQRenderer::kNoHighlight;
    const int64_t now = renderer->GetHostTime();
    renderer->ResetClock(now);
    renderer->Tick(now, true);
    m_pointStartTime = GetShowTime(renderer);
    m_runFlags &= ~(kRunRenderingPreviews | kRunTimeFrozen);
    if (frame.wasPaused) renderer->PausePlayback(true);
    RestoreSavedMute(renderer);
    if (applyAfterwards) ApplyCurrentPoint(renderer, true, nullptr);
}

int VQPresentation::RenderChainPreviews(VQPresentationRenderer* renderer, VQPresentationPlaybackPoint* from,
                                        bool startLine, bool sameLayoutOnly, bool intoChain, int32_t actorId,
                                        const std::unordered_set<VQPresentationPlaybackPoint*>* only) {
    if (!renderer || !from) return 0;
    int count = 0;
    // The points to replay before the next picture, oldest first.
    std::vector<PreviewsPending> pending;
    // Lines still to draw: a line runs along the next links; the branches of its points
    // follow it, the last point's first, each as a new line.
    struct Line {
        VQPresentationPlaybackPoint* head;
        bool start;
    };
    std::vector<Line> lines{{from, startLine}};
    while (!lines.empty()) {
        const Line line = lines.back();
        lines.pop_back();
        std::vector<VQPresentationPlaybackPoint*> visited;
        // Past the last point wanted of the line nothing more is replayed; its branches
        // still start lines of their own.
        VQPresentationPlaybackPoint* lastWanted = nullptr;
        if (only)
            for (VQPresentationPlaybackPoint* p = line.head; p; p = p->GetNext())
                if (only->count(p) != 0) lastWanted = p;
        bool replaying = !only || lastWanted;
        for (VQPresentationPlaybackPoint* p = line.head; p; p = p->GetNext()) {
            if (p != line.head && sameLayoutOnly && p->GetLayout() != line.head->GetLayout()) break;
            visited.push_back(p);
            if (!replaying) continue;
            if (p == line.head && line.start) {
                // A new line starts from a clean stage with the points before it.
                renderer->RunPendingCalls();
                renderer->ResetStage();
                pending.clear();
                PreviewsLookBack(p, pending);
            }
            if (PreviewsStateIsEmpty(*p)) {
                // Nothing stays on the stage here: it starts clean.
                renderer->RunPendingCalls();
                renderer->ResetStage();
                pending.clear();
            }
            pending.push_back({p, nullptr});
            VQPresentationLayout* layout = p->GetLayout();
            const bool wanted = intoChain ? !only || only->count(p) != 0
                                          : layout && p->GetPoint() && !layout->HasPointPreview(p->GetPoint()) &&
                                                (actorId == -1 || p->GetState().HoldsActor(actorId));
            if (p == lastWanted) replaying = false;
            if (!wanted) continue;
            for (const PreviewsPending& q : pending)
                if (q.point->GetPoint()) ReplayPoint(renderer, q.point, nullptr, intoChain ? q.actors : &p->GetState());
            pending.clear();
            VQMemoryDIB picture;
            if (!PreviewsCaptureView(*renderer, picture)) continue;
            if (intoChain && !p->GetPreview().IsValid())
                p->GetPreview().Swap(picture);  // a new preview takes the picture itself, not a copy
            else if (intoChain) p->GetPreview().CopyFrom(picture);  // into the pixels others may be showing
            else
                layout->SetPointPreview(p->GetPoint(), picture);
            ++count;
        }
        if (sameLayoutOnly) break;
        for (VQPresentationPlaybackPoint* p : visited)
            for (auto it = p->GetBranches().rbegin(); it != p->GetBranches().rend(); ++it) lines.push_back({*it, true});
    }
    return count;
}

int VQPresentation::RenderPreviewsForActor(VQPresentationRenderer* renderer, VQPresentationPlaybackPoint* from,
                                           int32_t actorId, bool startLine) {
    return RenderChainPreviews(renderer, from, startLine, false, false, actorId);
}

int VQPresentation::RenderSectionPreviewsForActor(VQPresentationRenderer* renderer, int32_t actorId) {
    if (!renderer || !m_headPoint) return 0;
    std::vector<VQPresentationSection*> acts;
    m_headPoint->ForEach([&acts, actorId](VQPresentationPlaybackPoint* p) {
        VQPresentationLayout* layout = p->GetLayout();
        if (!layout || p->GetPoint() != static_cast<VQPresentationPoint*>(layout)) return;
        VQPresentationSection* act = layout->GetSection();
        if (act && !act->GetStripImage().IsValid() && act->AddsActor(actorId)) acts.push_back(act);
    });
    int count = 0;
    PreviewsStripScenes scenes(*this, *renderer);
    for (VQPresentationSection* act : acts) {
        if (act->GetStripImage().IsValid()) continue;  // an act placed twice is drawn once
        renderer->ResetStage();
        renderer->Tick(0, false);
        if (act->RenderStrip(scenes, nullptr)) ++count;
    }
    return count;
}

void VQPresentation::RefreshStage(VQPresentationRenderer* renderer, bool draw, bool capture) {
    if (!renderer) return;
    SaveMuteAndMute(renderer);
    m_pointStartTime = GetShowTime(renderer);
    ApplyCurrentPoint(renderer, draw, nullptr);
    m_pointStartTime = GetShowTime(renderer);
    if (draw) {
        RestoreSavedMute(renderer);
        renderer->Tick(0, true);
        if (!(m_runFlags & (kRunPlaying | kRunShowRunning)) && capture && m_currentPoint)
            CaptureCurrentPointPreview(renderer, false);
        return;
    }
    // A live run of the point, muted: its actions start as they fall due; the saved mute
    // state comes back when they are done. (A point that was in progress gave its saved
    // state back while the stage was rebuilt; it is saved again here.)
    SaveMuteAndMute(renderer);
    if (m_currentPoint) ResetPointActions(renderer, m_currentPoint, false);
    m_runFlags |= kRunPointInProgress;
}

int VQPresentation::RenderPreviews(VQPresentationRenderer* renderer, bool currentActOnly, bool applyAfterwards) {
    if (!renderer || !m_headPoint) return 0;
    PreviewFrame frame;
    BeginPreviewFrame(renderer, frame, true, kRunRenderingPreviews);
    m_runFlags |= kRunTimeFrozen;
    int count = 0;
    VQPresentationPlaybackPoint* actStart = m_currentPoint ? m_currentPoint->FindLayoutStart() : nullptr;
    const int missing = actStart ? actStart->CountMissingPreviews(true) : 0;
    if (currentActOnly && m_currentPoint) {
        if (missing != 0) count = RenderChainPreviews(renderer, actStart, true, true, false);
    } else if (m_headPoint->CountMissingPreviews(false) != 0) {
        count = RenderChainPreviews(renderer, m_headPoint, false, false, false);
    }
    if (!currentActOnly) {
        RenderSectionPreviewsForActor(renderer, -1);
    } else if (missing != 0 && actStart && actStart->GetLayout() && actStart->GetLayout()->GetSection()) {
        PreviewsStripScenes scenes(*this, *renderer);
        renderer->ResetStage();
        renderer->Tick(0, false);
        actStart->GetLayout()->GetSection()->RenderStrip(scenes, nullptr);
    }
    EndPreviewFrame(renderer, frame, applyAfterwards);
    return count;
}

void VQPresentation::RenderLayoutPreview(VQPresentationRenderer* renderer, bool applyAfterwards,
                                         VQPresentationPoint* changed) {
    if (!renderer || !m_currentPoint) return;
    VQPresentationLayout* layout = m_currentPoint->GetLayout();
    // The strip shows the act's first three scenes; the layout's own point is index 0.
    if (changed && (!layout || layout->GetPointIndex(changed) > VQPresentationSection::kStripScenes)) return;
    PreviewFrame frame;
    // Time stands still here too: the scenes' removals are taken only while it does, and
    // a strip without them would show actors that left.
    BeginPreviewFrame(renderer, frame, false, kRunRenderingPreviews | kRunTimeFrozen);
    if (layout && layout->GetSection()) {
        renderer->Tick(0, false);
        PreviewsStripScenes scenes(*this, *renderer);
        renderer->ResetStage();
        renderer->Tick(0, false);
        layout->GetSection()->RenderStrip(scenes, changed);
    }
    EndPreviewFrame(renderer, frame, applyAfterwards);
}

VQPlayerDisplayObject* VQPresentation::RenderAndFindActor(VQPresentationRenderer* renderer, int32_t actorId) {
    if (!renderer || !m_headPoint) return nullptr;
    PreviewFrame frame;
    BeginPreviewFrame(renderer, frame, true, kRunRenderingPreviews | kRunTimeFrozen);
    // The previews of the points holding the actor were cleared when it changed: theirs
    // are rendered, and the strips of the acts that add it, not every missing picture.
    if (m_headPoint->CountMissingPreviews(false) != 0) RenderPreviewsForActor(renderer, m_headPoint, actorId, true);
    RenderSectionPreviewsForActor(renderer, actorId);
    EndPreviewFrame(renderer, frame, true);
    return actorId == -1 ? nullptr : renderer->FindActorClip(actorId);
}

void VQPresentation::RebuildAllPreviews(VQPresentationRenderer* renderer, bool recomputeSizes) {
    if (!renderer) return;
    RenderAndFindActor(renderer, -1);
    if (recomputeSizes) {
        UpdatePreviewSize();
        UpdateActStripSize();
    }
    RefreshStage(renderer, true, true);
}

VQRect VQPresentation::StartFromBeginning(VQPresentationRenderer* renderer, bool stayAtHead) {
    if (!renderer) return VQRect();
    renderer->ResetStage();
    if (m_headPoint) {
        // Showing a point is no edit of the document.
        VQUndoRecordingSuspender quiet;
        ResetPointActions(renderer, m_headPoint, false);
        SetCurrentPlaybackPoint(m_headPoint);
        if (!stayAtHead && m_headPoint->GetNext()) {
            SetCurrentPlaybackPoint(m_headPoint->GetNext());
            ApplyCurrentPoint(renderer, true, nullptr);
        }
    }
    const int64_t now = renderer->GetHostTime();
    renderer->ResetClock(now);
    return renderer->Tick(now, true);
}

void VQPresentation::CaptureCurrentPointPreview(VQPresentationRenderer* renderer, bool redraw) {
    if (!renderer || !m_currentPoint || !m_currentPoint->GetLayout() || !m_currentPoint->GetPoint()) return;
    if (redraw) renderer->RenderAll();
    VQMemoryDIB picture;
    if (PreviewsCaptureView(*renderer, picture))
        m_currentPoint->GetLayout()->SetPointPreview(m_currentPoint->GetPoint(), picture);
}

void VQPresentation::CreatePointPreviews(VQPresentationRenderer* renderer, VQRenderDictionary* dictionary,
                                         double scale, double largeScale, bool printedOnly) {
    if (!m_headPoint) return;
    if (renderer) {
        const uint32_t noHighlight = renderer->m_stateFlags & VQRenderer::kNoHighlight;
        renderer->m_stateFlags |= VQRenderer::kNoHighlight;
        m_runFlags |= kRunRenderingChain | kRunTimeFrozen | kRunAudiencePictures;
        RenderChainPreviews(renderer, m_headPoint, true, false, true);
        m_runFlags &= ~(kRunRenderingChain | kRunTimeFrozen | kRunAudiencePictures);
        renderer->m_stateFlags = (renderer->m_stateFlags & ~VQRenderer::kNoHighlight) | noHighlight;
    }
    if (!dictionary) return;
    if (scale > 0) m_headPoint->ExportPreviews(dictionary, scale, u"__VQPP-%s", printedOnly);
    if (largeScale > 0) m_headPoint->ExportPreviews(dictionary, largeScale, u"__VQPPV-%s", printedOnly);
}

void VQPresentation::ExportPointPreviews(VQRenderDictionary* dictionary) {
    if (m_rootLayout && dictionary) m_rootLayout->ExportPointPreviews(dictionary, true);
}

int VQPresentation::InvalidateActorPreviews(int32_t actorId, bool fromHead) {
    VQPresentationPlaybackPoint* from = fromHead ? m_headPoint : m_currentPoint;
    return from ? from->ClearPreviewsForActor(actorId) : 0;
}

int VQPresentation::InvalidateDefinitionPreviews(VQRenderDefinition* definition, bool fromHead) {
    VQPresentationPlaybackPoint* from = fromHead && m_headPoint ? m_headPoint : m_currentPoint;
    if (!from || !definition) return 0;
    const int32_t actorId = from->FindActorUsingDefinition(definition);
    if (actorId != -1 && actorId != 0) InvalidateActorPreviews(actorId, fromHead);
    return 0;
}

void VQPresentation::ClearActorAfterPoint(int32_t actorId, VQPresentationPlaybackPoint* point) {
    if (!point) return;
    point->ClearPreviewsForActor(actorId);
    point->RemoveActorActions(actorId, false, true);
}

void VQPresentation::RemoveActorActionsFromCurrent(int32_t actorId) { ClearActorAfterPoint(actorId, m_currentPoint); }

VQPresentationPlaybackPoint* VQPresentation::CopyPlaybackChain() {
    return m_headPoint ? m_headPoint->CopyForPrint(nullptr) : nullptr;
}

void VQPresentation::FreePointPreviews() {
    if (m_headPoint) m_headPoint->FreePreviews();
}

void VQPresentation::ExportScenePictures(VQPresentationRenderer* renderer, VQRenderDictionary* dictionary,
                                         uint64_t shared) {
    VQScenePictureCache& cache = *m_scenePictures;
    cache.SetDrawnCount(0);
    if (!m_headPoint || !dictionary) return;
    const std::vector<VQScenePictureCache::PointDigest> chain = VQScenePictureCache::DigestChain(m_headPoint, shared);
    cache.KeepOnly(chain);
    std::unordered_set<VQPresentationPlaybackPoint*> changed;
    for (const VQScenePictureCache::PointDigest& point : chain)
        if (!cache.Find(point.point->GetId(), point.digest)) changed.insert(point.point);
    if (renderer && !changed.empty()) {
        // Drawn as a show shows the scenes: no highlight, no speakers of the sound actors.
        const uint32_t noHighlight = renderer->m_stateFlags & VQRenderer::kNoHighlight;
        renderer->m_stateFlags |= VQRenderer::kNoHighlight;
        m_runFlags |= kRunRenderingChain | kRunTimeFrozen | kRunAudiencePictures;
        RenderChainPreviews(renderer, m_headPoint, true, false, true, -1, &changed);
        m_runFlags &= ~(kRunRenderingChain | kRunTimeFrozen | kRunAudiencePictures);
        renderer->m_stateFlags = (renderer->m_stateFlags & ~VQRenderer::kNoHighlight) | noHighlight;
        int drawn = 0;
        for (const VQScenePictureCache::PointDigest& point : chain) {
            if (changed.count(point.point) == 0 || !point.point->HasPreview()) continue;
            if (std::unique_ptr<VQRenderDefinition> picture = VQScenePictureCache::Encode(point.point->GetPreview())) {
                cache.Keep(point.point->GetId(), point.digest, std::move(picture));
                ++drawn;
            }
        }
        cache.SetDrawnCount(drawn);
        m_headPoint->FreePreviews();
    }
    for (const VQScenePictureCache::PointDigest& point : chain)
        if (const VQRenderDefinition* picture = cache.Find(point.point->GetId(), point.digest))
            dictionary->AddEncodedImageSymbol(*picture, point.point->GetPreviewName());
}

void VQPresentation::ForgetScenePictures() { m_scenePictures->Clear(); }
