#include "assets/media/VQCAssetMovieClip.h"

#include <algorithm>
#include <utility>

#include "assets/core/VQAssetRenderers.h"
#include "assets/core/VQAssetScriptBudget.h"
#include "assets/core/VQAssetStrings.h"
#include "assets/media/VQAssetMediaSupport.h"
#include "assets/media/VQAssetMediaText.h"
#include "assets/media/VQCAssetImage.h"
#include "assets/theme/VQCAssetTheme.h"
#include "foundation/archive/VQArchive.h"
#include "foundation/errors/VQException.h"
#include "player/core/VQPlayerFrameClock.h"
#include "player/display/VQPlayerMovieClip.h"
#include "presentation/renderer/VQPresentationRenderer.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/movie/VQRenderSWFDef.h"
#include "swf/timeline/VQRenderSpriteDef.h"

VQ_IMPLEMENT_CLASS(VQCAssetMovieClip, VQCAsset, VQCAssetMovieClip::kClassId,
                   VQSchemaVersionable | VQCAssetMovieClip::kVersion)

namespace {
VQPlayerMovieClip* AsClip(VQPlayerDisplayObject* placed) {
    return placed && placed->IsMovieClip() ? static_cast<VQPlayerMovieClip*>(placed) : nullptr;
}

// Places the symbol and shows the clip's first frame, playing. Placing ticks the
// renderer at time 0 to measure and centre the clip, and a tick at time 0 steps every
// clip, so the placed clip stands some frames on; the best frame counts from the first.
VQPlayerMovieClip* PlaceAtFirstFrame(VQPresentationRenderer& renderer, const VQString& symbol,
                                     const VQPoint* position) {
    VQPlayerMovieClip* clip = AsClip(renderer.PlaceSymbol(symbol, position, 100, 100));
    if (clip && clip->GetCurrentFrame() != 0) {
        clip->GotoFrame(0, 0);
        clip->Play();
    }
    return clip && !clip->IsRemoved() ? clip : nullptr;
}

// Showing an embedded movie gives the renderer the movie's own stage; the renderer gets
// its stage back afterwards, or every later preview would be drawn at that scale.
class KeepMovieBounds {
public:
    explicit KeepMovieBounds(VQAssetRenderer& renderer) : m_renderer(renderer), m_bounds(renderer.GetMovieBounds()) {}
    ~KeepMovieBounds() {
        if (!(m_renderer.GetMovieBounds() == m_bounds)) m_renderer.SetMovieBounds(m_bounds);
    }
    KeepMovieBounds(const KeepMovieBounds&) = delete;
    KeepMovieBounds& operator=(const KeepMovieBounds&) = delete;

private:
    VQAssetRenderer& m_renderer;
    VQRect m_bounds;
};

// Width x height of the rectangle, 0 when it has no area.
int64_t AreaOf(const VQRect& rect) {
    const int64_t width = int64_t(rect.right) - rect.left, height = int64_t(rect.bottom) - rect.top;
    return width > 0 && height > 0 ? width * height : 0;
}
}  // namespace

VQCAssetMovieClip::VQCAssetMovieClip() {
    m_type = VQAssetType::kMovieClip;
    m_kindText = VQAssetString(VQAssetMediaText::kMovieClip);
}

void VQCAssetMovieClip::Serialize(VQArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteU32(kVersion);
        SerializeAsset(ar);
        ar.WriteS32(m_bestFrame);
        ar.WriteS32(m_frameTime);
        return;
    }
    if (ar.ReadU32() != kVersion) VQThrowArchiveException(VQArchiveException::badSchema);
    SerializeAsset(ar);
    m_bestFrame = ar.ReadS32();
    m_frameTime = ar.ReadS32();
}

int VQCAssetMovieClip::FramesToExamine(int largest, int total) {
    if (total > kManyFrames) return std::max(largest, kManyFrames);
    if (total < kFewFrames) return std::max(largest, kFewFrames);
    return total;
}

bool VQCAssetMovieClip::ChooseBestFrame() {
    m_framesExamined = 0;
    // The frames are one job: a clip whose script runs away is met once, not per frame.
    VQAssetScriptBudget scripts;
    VQAssetRenderer* renderer = VQThumbnailRendererOf(this);
    VQRenderDefinition* definition = FindThemeDefinition();
    if (!renderer || !definition) return false;
    KeepMovieBounds keep(*renderer);
    renderer->ResetStage();
    VQPlayerMovieClip* instance = PlaceAtFirstFrame(*renderer, m_symbolName, nullptr);
    if (!instance) return false;
    VQRenderActionObject hold(instance);
    bool capture = true;
    m_mediaRect = VQRect();
    VQRenderDictionary* dictionary = GetThemeDictionary();
    if (auto* movie = VQDynamicCast<VQRenderSWFDef>(definition)) {
        // An embedded movie shows its whole frame: that is its rectangle.
        VQRect frame;
        movie->GetBounds(frame);
        const int32_t width = frame.right - frame.left, height = frame.bottom - frame.top;
        m_mediaRect = VQRect(-(width / 2), -(height / 2), width - width / 2, height - height / 2);
        m_bestArea = int32_t(std::min<int64_t>(AreaOf(m_mediaRect), INT32_MAX));
        capture = false;
        dictionary = movie->GetEmbeddedDictionary();
        definition = movie->GetRootSprite();
    }
    auto* sprite = VQDynamicCast<VQRenderSpriteDef>(definition);
    if (!sprite) {
        renderer->UpdateNow();
        return false;
    }
    int largest = 0, total = 0;
    sprite->CountNestedFrames(largest, total, dictionary);
    const int frames = FramesToExamine(largest, total);
    m_bestArea = 0;
    m_bestFrame = 0;
    VQPlayerFrameClock* clock = instance->GetPlayerFrameClock();
    m_frameTime = clock ? clock->GetPeriod() : VQPlayerFrameClock::kUnratedPeriod;
    VQCAssetTheme* theme = GetTheme();
    // The placement shows the first frame; each tick a frame time later (on the clock the
    // clip's frames were timed by) shows the next one.
    const int64_t start =
        clock ? clock->GetDue() - m_frameTime + renderer->GetTimeBase() : renderer->GetTime() + renderer->GetTimeBase();
    for (int i = 0; i < frames; ++i) {
        if (i % 100 == 0 && theme) theme->CallProgress(0, nullptr);
        bool stopped = false;
        if (i > 0) {
            renderer->ResetDirtyRegion();
            renderer->Tick(start + int64_t(m_frameTime) * i, false);
            stopped = renderer->GetDirtyUnion().IsEmpty();
        }
        ++m_framesExamined;
        const VQRect bounds = instance->GetBounds();
        if (!bounds.IsEmpty()) {
            const int64_t area = AreaOf(renderer->StageRectToView(bounds));
            if (area > m_bestArea || stopped) {
                m_bestFrame = i;
                m_bestArea = int32_t(std::min<int64_t>(area, INT32_MAX));
                if (capture) m_mediaRect = bounds;
            }
        }
        // The clip stopped changing: this frame is how it stays.
        if (stopped) break;
    }
    renderer->UpdateNow();
    return true;
}

void VQCAssetMovieClip::AdvanceToBestFrame(VQPresentationRenderer* renderer) {
    const int64_t start = renderer->GetTime() + renderer->GetTimeBase();
    for (int32_t i = 1; i <= m_bestFrame; ++i) renderer->Tick(start + int64_t(m_frameTime) * i, false);
}

bool VQCAssetMovieClip::CreateWrapperSymbol(VQString& symbolName, int32_t, int32_t, VQObject* owner) {
    symbolName.Empty();
    VQCAssetTheme* theme = GetTheme();
    VQCAsset* player = theme ? theme->FindBySymbolName(u"_VQSWFPlayer") : nullptr;
    VQRenderDefinition* playerDefinition = player ? player->FindThemeDefinition() : nullptr;
    VQRenderDefinition* definition = FindThemeDefinition();
    VQRenderDictionary* dictionary = GetThemeDictionary();
    if (!playerDefinition || !definition || !dictionary) return false;
    const auto* ownerAsset = VQDynamicCast<VQCAsset>(owner);
    symbolName = VQMakeWrapperName(definition->GetLinkageName(), ownerAsset ? ownerAsset->GetName() : VQString());
    const int32_t id = VQWrapperSpriteId(dictionary, symbolName);
    if (id < 0) return true;
    const VQRect rect(m_mediaRect.left / 20, m_mediaRect.top / 20, m_mediaRect.right / 20, m_mediaRect.bottom / 20);
    VQRect bounds;
    playerDefinition->GetBounds(bounds);
    VQBindWrapper(dictionary,
                  playerDefinition->CreateWrapperSprite(dictionary, id, symbolName, symbolName, bounds, rect, false),
                  symbolName);
    return true;
}

VQPlayerMovieClip* VQCAssetMovieClip::CreateStageInstance(VQPresentationRenderer* renderer, const VQPoint* position,
                                                          VQPlayerMovieClip*) {
    if (!renderer) return nullptr;
    if (VQDynamicCast<VQRenderSWFDef>(FindThemeDefinition()) && GetTheme()) {
        // Sizes in whole pixels of the movie's frame.
        return VQCreateMediaActor(*this, u"_VQSWFPlayer", renderer, position, m_symbolName,
                                  {{u"mWidth", double((m_mediaRect.right - m_mediaRect.left + 1) / 20)},
                                   {u"mHeight", double((m_mediaRect.bottom - m_mediaRect.top + 1) / 20)}});
    }
    VQPlayerMovieClip* clip = PlaceAtFirstFrame(*renderer, m_symbolName, position);
    if (!clip) return nullptr;
    // The library's renderers have no sound output, so placing plays nothing aloud.
    AdvanceToBestFrame(renderer);
    renderer->RenderAll();
    clip->Stop();
    return clip;
}

void VQCAssetMovieClip::UpdateFromDefinition() {
    ChooseBestFrame();
    UpdateDescription();
}

void VQCAssetMovieClip::UpdateDescription() {
    auto* movie = VQDynamicCast<VQRenderSWFDef>(FindThemeDefinition());
    if (!movie) return;
    VQRect frame;
    movie->GetBounds(frame);
    VQString text;
    text.Format(VQAssetString(VQAssetMediaText::kMovieDetails).c_str(), int32_t(movie->GetFileLength() / 1024),
                double(movie->GetFrameRate()) / 256.0, (frame.right - frame.left) / 20, (frame.bottom - frame.top) / 20);
    SetDescription(text);
}

VQPlayerMovieClip* VQCAssetMovieClip::PlacePreviewInstance(VQAssetRenderer& renderer, const VQPoint& centre) {
    auto* movie = VQDynamicCast<VQRenderSWFDef>(FindThemeDefinition());
    if (!movie) return CreateStageInstance(&renderer, &centre, nullptr);
    // An embedded movie shows itself: its frame at its own size (shrunk to fit the stage
    // when larger) centred on the stage, on its first frame, as the player draws it.
    VQPlayerMovieClip* clip = renderer.PlaceEmbeddedMovie(movie, false, nullptr);
    if (!clip) return nullptr;
    VQRenderActionObject hold(clip);
    renderer.UpdateNow();
    if (clip->IsRemoved()) return nullptr;
    // Stands on its first frame: loading may have stepped it on, and the picture is
    // taken a tick later.
    if (clip->GetCurrentFrame() != 0) clip->GotoFrame(0, 0);
    clip->Stop();
    VQRect frame;
    movie->GetBounds(frame);
    const VQRect stage = renderer.GetMovieFrameRect();
    const double frameWidth = double(frame.right) - frame.left, frameHeight = double(frame.bottom) - frame.top;
    const double stageWidth = double(stage.right) - stage.left, stageHeight = double(stage.bottom) - stage.top;
    double scale = 1;
    if (frameWidth > 0 && frameHeight > 0 && stageWidth > 0 && stageHeight > 0)
        scale = std::min({1.0, stageWidth / frameWidth, stageHeight / frameHeight});
    // Positions in pixels of the stage; the frame's centre lands on the stage's.
    const double x = ((stage.left + stage.right) / 2.0 - (frame.left + frame.right) / 2.0 * scale) / 20.0;
    const double y = ((stage.top + stage.bottom) / 2.0 - (frame.top + frame.bottom) / 2.0 * scale) / 20.0;
    clip->SetProperty(0, VQRenderActionObject(x));
    clip->SetProperty(1, VQRenderActionObject(y));
    clip->SetProperty(2, VQRenderActionObject(scale * 100.0));
    clip->SetProperty(3, VQRenderActionObject(scale * 100.0));
    return clip->IsRemoved() ? nullptr : clip;
}

void VQCAssetMovieClip::GeneratePreview() {
    VQAssetRenderer* renderer = VQThumbnailRendererOf(this);
    if (!renderer) return;
    VQCAsset::GeneratePreview();
    renderer->Reload();
    const VQRect view = renderer->GetViewRect();
    const VQPoint centre((view.left + view.right) / 2, (view.top + view.bottom) / 2);
    VQMemoryDIB picture;
    bool captured = false;
    if (PlacePreviewInstance(*renderer, centre)) {
        renderer->Tick(0, true);
        captured = VQCaptureRendererView(*renderer, picture);
    } else {
        renderer->UpdateNow();
    }
    renderer->ResetStage();
    if (captured) SetPreviewPicture(std::move(picture));
}
