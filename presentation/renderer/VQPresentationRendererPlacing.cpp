// What the authoring programs put on the stage besides actors: definitions and library
// symbols fitted to the stage, embedded movies, a font specimen; and the host services
// that act like the user: a click at a view point, a sound played once.

#include <cmath>
#include <limits>

#include "player/display/VQPlayerMovieClip.h"
#include "player/display/VQRenderDisplayList.h"
#include "player/text/VQEngineFonts.h"
#include "presentation/natives/VQRenderActionMovieClipEx.h"
#include "presentation/renderer/VQPresentationRenderer.h"
#include "script/builtins/VQRenderActionSelection.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/core/VQRenderServices.h"
#include "swf/movie/VQRenderSWFDef.h"
#include "swf/sound/VQRenderSoundDef.h"
#include "swf/text/VQRenderFontDef.h"
#include "swf/text/VQRenderTextDef.h"
#include "swf/timeline/VQRenderPlaceObject.h"
#include "swf/timeline/VQRenderSpriteDef.h"

namespace {

// The names of the font specimen's definitions and instance.
constexpr const char16_t* kFontDisplaySymbol = u"FontDisplayMC";
constexpr const char16_t* kFontDisplayInstance = u"mFontDisplayMC";
constexpr const char16_t* kFontDescriptionText = u"FontDescription";
constexpr const char16_t* kFontSampleText = u"FontTextDefinition";
constexpr const char16_t* kFontDefinitionName = u"FontDefinition";
constexpr const char16_t* kDescriptionFont = u"DescriptionFont";
// A line laid out from its baseline (no anchor bit of the text layout set).
constexpr int32_t kPlacingBaselineAnchor = 3;

// The length of one side of a rectangle when it has one (0 otherwise).
int64_t PlacingSide(int32_t low, int32_t high) { return high > low ? int64_t(high) - low : 0; }

bool PlacingHasArea(const VQRect& rect) {
    return !rect.IsEmpty() && PlacingSide(rect.left, rect.right) > 0 && PlacingSide(rect.top, rect.bottom) > 0;
}

// A definition of the dictionary bound to the name goes, with its name.
void PlacingRemoveNamed(VQRenderDictionary& dictionary, const char16_t* name, const VQRenderDefinition* keep) {
    const int32_t id = dictionary.LookupName(name);
    if (id == -1) return;
    if (dictionary.GetDefinition(id) == keep) return;
    dictionary.RemoveName(name);
    dictionary.RemoveDefinition(id);
}

// Stores a new definition under the dictionary's first free id and binds the name to it;
// false (and the definition deleted) when the dictionary is full.
bool PlacingStoreNamed(VQRenderDictionary& dictionary, VQRenderDefinition* definition, const char16_t* name) {
    const int32_t id = dictionary.FindFreeId();
    if (id < 0) {
        definition->AddRef();
        definition->Release();
        return false;
    }
    definition->SetId(id);
    definition->SetDictionary(&dictionary);
    dictionary.SetDefinition(id, definition);
    dictionary.SetExportName(name, id);
    return true;
}

// A placement of the character at the depth with the identity matrix, for a frame.
VQRenderPlaceObject* PlacingNewPlacement(int32_t characterId, int32_t depth) {
    auto* place = new VQRenderPlaceObject(characterId, depth, VQRenderMatrix());
    place->SetRefCounted();
    place->SetPlaceFlags(VQRenderPlaceObject::flagHasCharacter | VQRenderPlaceObject::flagHasMatrix);
    return place;
}

}  // namespace

void VQPresentationRenderer::FitAndCentre(VQPlayerDisplayObject* clip, const VQPoint* point) {
    if (!clip) return;
    VQRenderActionObject hold(clip);
    Tick(0, true);
    if (clip->IsRemoved()) return;
    clip->EnsureBounds();
    const VQRect bounds = clip->GetParentRect();
    const VQRect stage = GetMovieFrameRect();
    // Only what is larger than the stage shrinks, by the tighter side; a side without
    // length constrains nothing, and a stage or clip without area is left as it is.
    if (!bounds.IsEmpty() && PlacingHasArea(stage)) {
        const int64_t width = PlacingSide(bounds.left, bounds.right), height = PlacingSide(bounds.top, bounds.bottom);
        const double inf = std::numeric_limits<double>::infinity();
        const double rx = width > 0 ? double(PlacingSide(stage.left, stage.right)) / double(width) : inf;
        const double ry = height > 0 ? double(PlacingSide(stage.top, stage.bottom)) / double(height) : inf;
        if (rx < 1 || ry < 1) {
            const VQRenderActionObject scale(std::min(rx, ry) * 100.0);
            clip->SetProperty(2, scale);
            clip->SetProperty(3, scale);
        }
    }
    Tick(0, true);
    if (clip->IsRemoved()) return;
    clip->EnsureBounds();
    const VQRect fitted = clip->GetParentRect();
    if (!fitted.IsEmpty() && !fitted.IsZeroSize()) CentreClip(clip, point);
}

VQPlayerDisplayObject* VQPresentationRenderer::PlaceDefinition(VQRenderDefinition* definition, bool fit,
                                                               const VQPoint* point) {
    VQRenderActionMovieClipEx* stage = GetPresentationClip();
    if (!stage || !definition) return nullptr;
    if (auto* movie = VQDynamicCast<VQRenderSWFDef>(definition)) return PlaceEmbeddedMovie(movie, fit, point);
    // By id: only when the id names this very definition on the stage's dictionary.
    VQRenderDictionary* dictionary = stage->GetDictionary();
    if (!dictionary || dictionary->GetDefinition(definition->GetId()) != definition) return nullptr;
    VQRenderActionObject hold(stage);
    VQPlayerDisplayObject* instance =
        stage->AttachSymbolByValue(definition->GetId(), VQRenderActionObject(double(NextActorDepth())));
    if (!instance) return nullptr;
    VQRenderActionObject holdInstance(instance);
    if (fit) FitAndCentre(instance, point);
    return instance->IsRemoved() ? nullptr : instance;
}

VQPlayerDisplayObject* VQPresentationRenderer::PlaceSymbol(const VQString& linkageName, const VQPoint* point,
                                                           double xScale, double yScale) {
    VQRenderActionMovieClipEx* stage = GetPresentationClip();
    if (!stage || !stage->GetDictionary()) return nullptr;
    VQRenderDefinition* definition = stage->GetDictionary()->FindByName(linkageName);
    if (!definition) return nullptr;
    if (auto* movie = VQDynamicCast<VQRenderSWFDef>(definition)) return ShowEmbeddedMovie(movie);
    VQRenderActionObject hold(stage);
    VQPlayerDisplayObject* instance = stage->AttachSymbol(linkageName, NextActorDepth());
    if (!instance) return nullptr;
    VQRenderActionObject holdInstance(instance);
    // Scales that are no number leave the clip at its own size.
    instance->SetProperty(2, VQRenderActionObject(std::isfinite(xScale) ? xScale : 100.0));
    instance->SetProperty(3, VQRenderActionObject(std::isfinite(yScale) ? yScale : 100.0));
    FitAndCentre(instance, point);
    return instance->IsRemoved() ? nullptr : instance;
}

VQPlayerMovieClip* VQPresentationRenderer::PlaceEmbeddedMovie(VQRenderSWFDef* movie, bool fit, const VQPoint* point) {
    VQRenderActionMovieClipEx* stage = GetPresentationClip();
    if (!stage || !movie) return nullptr;
    VQRenderActionObject hold(stage);
    VQString name = movie->GetExportName();
    if (name.IsEmpty()) name = movie->GetLinkageName();
    VQPlayerMovieClip* clip = stage->CreateEmptyMovieClip(name, NextActorDepth());
    if (!clip) return nullptr;
    VQRenderActionObject holdClip(clip);
    LoadEmbeddedMovie(movie, clip);
    if (fit) FitAndCentre(clip, point);
    return clip->IsRemoved() ? nullptr : clip;
}

VQPlayerMovieClip* VQPresentationRenderer::ShowEmbeddedMovie(VQRenderSWFDef* movie) {
    VQPlayerMovieClip* clip = PlaceEmbeddedMovie(movie, false, nullptr);
    if (!clip) return nullptr;
    VQRenderActionObject hold(clip);
    // The movie's own stage, when its frame has an area (a stage of none shows nothing).
    const VQRect frame = movie->GetBoundsField();
    if (PlacingHasArea(frame)) SetMovieBounds(frame);
    Tick(0, true);
    return clip->IsRemoved() ? nullptr : clip;
}

VQPlayerMovieClip* VQPresentationRenderer::ShowFontPreview(VQRenderDefinition* definition) {
    VQRenderActionMovieClipEx* stage = GetPresentationClip();
    VQRenderDictionary* dictionary = definition ? definition->GetDictionary() : nullptr;
    if (!stage || !dictionary) return nullptr;
    VQRenderActionObject holdStage(stage);
    dictionary->AddRef();
    // An earlier specimen's definitions go (never the font shown).
    for (const char16_t* name : {kFontDisplaySymbol, kFontSampleText, kFontDefinitionName, kFontDescriptionText})
        PlacingRemoveNamed(*dictionary, name, definition);
    if (!dictionary->FindByName(kDescriptionFont))
        if (VQRenderFontDef* sans = VQFindEngineFont(u"_sans", false, false))
            PlacingStoreNamed(*dictionary, sans->Clone(), kDescriptionFont);
    auto* font = VQDynamicCast<VQRenderFontDef>(definition);
    if (!font) {
        dictionary->Release();
        return nullptr;
    }
    auto* describing = VQDynamicCast<VQRenderFontDef>(dictionary->FindByName(kDescriptionFont));
    // The background's inverse, its alpha kept.
    const uint32_t color = GetBackgroundColor() ^ 0xFFFFFF00u;
    font->Lock();

    auto* description = new VQRenderTextDef(-1, VQRect(0, 0, 0, 0), dictionary);
    description->SetRefCounted();
    description->SetFont(describing);
    description->m_color = color;
    description->m_height = 800;
    description->AddTextLine(100, 0, font->GetFontName());
    description->m_height = 240;
    description->m_tabInterval = 400;
    description->AddTextLine(100, 1000,
                             VQString::Formatted(u"Copyright:\t\t%s\nVersion:\t\t%s\nTrademark:\t%s",
                                                 font->GetNotice().c_str(), font->GetVersionText().c_str(),
                                                 font->GetTrademark().c_str()));
    static const struct {
        const char16_t* label;
        int32_t y;
        int32_t height;
    } kSizes[] = {{u"12", 4300, 240}, {u"18", 4800, 360}, {u"24", 5400, 480},
                  {u"36", 6200, 720}, {u"48", 7200, 960}, {u"72", 8600, 1440}};
    description->m_verticalAnchor = kPlacingBaselineAnchor;
    for (const auto& size : kSizes) description->AddTextLine(100, size.y, size.label);
    description->RecomputeBounds();
    const bool describedStored = PlacingStoreNamed(*dictionary, description, kFontDescriptionText);

    auto* sample = new VQRenderTextDef(-1, VQRect(0, 0, 0, 0), dictionary);
    sample->SetRefCounted();
    sample->SetFont(font);
    sample->m_color = color;
    sample->m_height = 400;
    sample->AddTextLine(100, 2100,
                        u"abcdefghijklmnopqrstuvwxyz\nABCDEFGHIJKLMNOPQRSTUVWXYZ\n1234567890.:,;(:*#?')");
    sample->m_verticalAnchor = kPlacingBaselineAnchor;
    for (const auto& size : kSizes) {
        sample->m_height = size.height;
        sample->AddTextLine(600, size.y, u"The quick brown fox jumps over the lazy dog. 1234567890");
    }
    sample->RecomputeBounds();
    const bool sampleStored = PlacingStoreNamed(*dictionary, sample, kFontSampleText);

    VQPlayerMovieClip* clip = nullptr;
    if (describedStored && sampleStored) {
        auto* display = new VQRenderSpriteDef(-1, 1, dictionary);
        display->SetRefCounted();
        display->AddControlTag(PlacingNewPlacement(description->GetId(), 1));
        display->AddControlTag(PlacingNewPlacement(sample->GetId(), 2));
        if (PlacingStoreNamed(*dictionary, display, kFontDisplaySymbol))
            clip = AttachToPresentationClip(kFontDisplaySymbol, kFontDisplayInstance, 1, nullptr);
    }
    font->Unlock();
    dictionary->Release();
    return clip;
}

void VQPresentationRenderer::SimulateMouseClick(const VQPoint& point, bool clearFocus, bool doubleClick) {
    VQRect drawn;
    this->OnMouse(point, 3, false, doubleClick, &drawn);
    this->OnMouse(point, 4, true, doubleClick, &drawn);
    this->OnMouse(point, 5, false, doubleClick, &drawn);
    if (clearFocus)
        if (VQRenderActionSelection* selection = GetSelectionObject()) selection->SetFocus(nullptr);
}

void VQPresentationRenderer::PlaySound(VQRenderDefinition* definition) {
    auto* sound = VQDynamicCast<VQRenderSoundDef>(definition);
    if (!sound) return;
    VQRenderSoundChannelServices* channel = CreateSoundChannel();
    if (!channel) return;
    channel->SetSoundDef(sound);
    StartSoundChannel(channel);
    channel->Release();
}
