#include "VQPresentationRenderer.h"

#include <chrono>
#include <climits>
#include <vector>

#include "foundation/undo/VQUndoManager.h"
#include "player/display/VQPlayerMovieClip.h"
#include "player/display/VQRenderDisplayList.h"
#include "presentation/document/VQPresentation.h"
#include "presentation/extensions/VQScriptExtensions.h"
#include "presentation/natives/VQRenderActionMovieClipEx.h"
#include "presentation/renderer/VQPresentationMovieClip.h"
#include "presentation/renderer/VQThemeProtocol.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/movie/VQRenderSWFDef.h"
#include "swf/timeline/VQRenderSpriteDef.h"

namespace {

// The depth above every instance of a list (1 when it is empty).
int32_t RendererDepthAbove(VQRenderDisplayList& list) {
    const int32_t highest = list.GetHighestDepth();
    if (highest == INT32_MIN || highest < 0) return 1;
    return highest == INT32_MAX ? INT32_MAX : highest + 1;
}

// The folder part of a file path ("" when it has none).
std::string RendererFolderOf(const VQString& path) {
    const std::string text = path.ToUtf8();
    const size_t slash = text.find_last_of('/');
    return slash == std::string::npos ? std::string() : text.substr(0, slash);
}

}  // namespace

VQPresentationRenderer::VQPresentationRenderer(int64_t timeBase) : VQRenderer(timeBase) {
    VQInstallScriptExtensions(*this);
    VQInstallPresentationNatives(*this);
    // The playback points a show hands to the theme get this class's prototype.
    DefineNativeClass(GetGlobalObject(), VQThemeNames::kPointClass, nullptr, nullptr);
}

VQPresentationRenderer::~VQPresentationRenderer() {
    SetPresentation(nullptr);
    m_presentationClip = VQRenderActionObject();
    // The player's teardown runs while this object's factory still answers.
    Shutdown();
}

VQPlayerMovieClip* VQPresentationRenderer::CreateMovieClip(VQRenderActionButton* parent,
                                                           const VQRenderPlaceObject& placement,
                                                           VQRenderDictionary* dictionary) {
    // The first instance of that name while there is no presentation clip becomes it.
    const bool presentation =
        placement.GetInstanceName() == VQString(VQThemeNames::kPresentationClip) && !GetPresentationClip();
    VQRenderActionMovieClipEx* clip =
        presentation ? VQPresentationMovieClip::Create(this, parent, placement, dictionary)
                     : VQRenderActionMovieClipEx::Create(this, parent, placement, dictionary);
    if (!clip) return nullptr;
    clip->m_bytesLoaded = clip->m_bytesTotal = 100;
    ApplyVersion(clip);
    if (presentation) m_presentationClip = VQRenderActionObject(clip);
    return clip;
}

bool VQPresentationRenderer::LoadMovieIntoClip(const VQString& url, VQPlayerMovieClip* clip) {
    if (!clip) return false;
    // What loading changes is no edit of the document.
    VQUndoRecordingSuspender quiet;
    VQRenderDictionary* dictionary = clip->GetDictionary();
    if (auto* movie = dictionary ? VQDynamicCast<VQRenderSWFDef>(dictionary->FindByName(url)) : nullptr) {
        LoadEmbeddedMovie(movie, clip);
        return true;
    }
    if (!IsPlayingPresentation()) return VQRenderer::LoadMovieIntoClip(url, clip);
    // While a show plays, only files of the theme's folder: the host's own movie source
    // is not asked.
    auto provider = std::move(m_host.dictionaryProvider);
    m_host.dictionaryProvider = nullptr;
    const bool loaded = VQRenderer::LoadMovieIntoClip(url, clip);
    m_host.dictionaryProvider = std::move(provider);
    return loaded;
}

VQPlayerDisplayObject* VQPresentationRenderer::InstantiateSymbol(VQRenderDictionary*, const VQString& linkageName) {
    if (!GetPresentationClip()) return nullptr;
    return AttachToPresentationClip(linkageName, linkageName, NextActorDepth(), nullptr);
}

void VQPresentationRenderer::LoadEmbeddedMovie(VQRenderSWFDef* movie, VQPlayerMovieClip* clip) {
    if (!movie || !clip) return;
    VQRenderActionObject hold(clip);
    VQRenderDictionary* embedded = movie->GetEmbeddedDictionary();
    if (!embedded) return;
    // The copy belongs to the embedded dictionary, which releases it; the clip holds its own.
    VQRenderDictionary* copy = embedded->CreateShallowCopy();
    clip->m_displayFlags &= ~VQPlayerDisplayObject::kLoading;
    VQRenderSpriteDef* root = movie->GetRootSprite();
    if (!root) root = copy->GetRootSprite();
    if (!root) return;
    clip->m_bytesLoaded = clip->m_bytesTotal = int64_t(movie->GetFileLength());
    clip->Unload();
    clip->SetDictionary(copy);
    clip->SetDefinition(root);
    clip->Placement().SetCharacterId(-1);
    clip->RegisterMovieRoot();
    const VQString url = movie->GetLinkageName();
    clip->SetUrl(&url);
    clip->m_displayFlags |= VQPlayerDisplayObject::kLoadPending;
    clip->Play();
    clip->UpdateAll();
    clip->Invalidate(false);
}

VQRenderActionMovieClipEx* VQPresentationRenderer::GetPresentationClip() {
    VQRenderActionMovieClipEx* clip = VQRenderActionMovieClipEx::From(&m_presentationClip);
    if (!clip) return nullptr;
    // It left the stage (a clip leaving takes everything in it along): it is no
    // presentation clip any more.
    if (clip->IsRemoved()) {
        m_presentationClip = VQRenderActionObject();
        return nullptr;
    }
    return clip;
}

VQRenderActionMovieClipEx* VQPresentationRenderer::GetRootMovie() const {
    VQPlayerDisplayObject* level = GetLevelInstance(0);
    return level ? VQRenderActionMovieClipEx::From(level) : nullptr;
}

int32_t VQPresentationRenderer::NextActorDepth() {
    VQRenderActionMovieClipEx* clip = GetPresentationClip();
    return clip ? RendererDepthAbove(clip->GetChildren()) : 1;
}

VQRenderActionMovieClipEx* VQPresentationRenderer::OpenMovie(VQPlayerDisplayObject* instance,
                                                              VQRenderDictionary* dictionary, int32_t frameRate,
                                                              bool privateCopy) {
    if (!dictionary) return nullptr;
    dictionary->AddRef();
    m_presentationClip = VQRenderActionObject();
    if (instance) {
        // Only that instance leaves the levels.
        VQRenderActionObject hold(instance);
        if (!instance->GetParent() && !instance->IsRemoved() && GetLevelInstance(instance->GetDepth()) == instance)
            instance->Remove(false, true);
    } else {
        // Every level goes, not only level 0.
        std::vector<VQPlayerDisplayObject*> levels;
        GetLevels().ForEachByDepth([&levels](VQPlayerDisplayObject& level) {
            if (level.GetDepth() > kBackgroundDepth && level.GetDepth() != 0) levels.push_back(&level);
        });
        for (VQPlayerDisplayObject* level : levels) level->Remove(false, true);
    }

    // A private copy of the root sprite takes its place in the dictionary, so that the
    // frame rate set on it reaches no other dictionary sharing the source.
    if (privateCopy)
        if (auto* source = VQDynamicCast<VQRenderSpriteDef>(dictionary->GetDefinition(-1))) {
            auto* copy = static_cast<VQRenderSpriteDef*>(source->Clone());
            copy->SetId(-1);
            copy->SetDictionary(dictionary);
            copy->SetLinkageName(VQThemeNames::kBaseMovie);
            dictionary->SetDefinition(-1, copy);
        }
    // The presentation clip's sprite: an empty one when the theme has none.
    if (!VQDynamicCast<VQRenderSpriteDef>(dictionary->FindByName(VQThemeNames::kPresentationSymbol))) {
        auto* sprite = new VQRenderSpriteDef(-2, 1, dictionary);
        sprite->SetRefCounted();
        sprite->SetFrameRate(frameRate);
        sprite->SetLinkageName(VQThemeNames::kPresentationSymbol);
        dictionary->SetDefinition(-2, sprite);
        dictionary->SetExportName(VQThemeNames::kPresentationSymbol, -2);
    }
    // Scripts load files from the theme's own folder and nowhere else: a theme without a
    // folder loads none, whatever an earlier theme's folder was.
    SetBaseFolder(RendererFolderOf(dictionary->GetSourceName()));

    VQPlayerMovieClip* root = BuildStage(dictionary, frameRate);
    dictionary->Release();
    if (!root) return nullptr;

    // Settle, then empty the presentation clip of what its first frame placed.
    Tick(0, false);
    VQRenderActionMovieClipEx* clip = GetPresentationClip();
    if (!clip) return nullptr;
    VQRenderActionObject holdClip(clip);
    std::vector<VQPlayerDisplayObject*> placed;
    clip->GetChildren().ForEachByDepth([&placed](VQPlayerDisplayObject& child) {
        if (child.GetDepth() > kBackgroundDepth) placed.push_back(&child);
    });
    for (VQPlayerDisplayObject* child : placed) child->Remove(false, true);
    ResetScriptState();
    return GetPresentationClip();
}

VQPlayerMovieClip* VQPresentationRenderer::BuildStage(VQRenderDictionary* dictionary, int32_t frameRate) {
    // The root movie (an empty one-frame sprite when the theme has none) at level 0.
    VQPlayerMovieClip* root = LoadDictionaryIntoLevel(0, dictionary, frameRate);
    if (!root) return nullptr;
    {
        // The root shows its first frame at once, as a placed clip does: a presentation
        // clip the theme places there itself comes before the one attached here.
        ConstructionBatch batch(this);
        root->Step(true);
    }
    const int32_t highest = root->GetChildren().GetHighestDepth();
    const int32_t depth = highest == INT32_MIN || highest < 0 ? 0 : (highest == INT32_MAX ? INT32_MAX : highest + 1);
    AttachToClip(root, VQThemeNames::kPresentationSymbol, VQThemeNames::kPresentationClip, depth, nullptr);
    return root;
}

void VQPresentationRenderer::Reload() {
    VQRenderActionMovieClipEx* clip = GetPresentationClip();
    VQRenderDictionary* dictionary = clip ? clip->GetDictionary() : nullptr;
    m_presentationClip = VQRenderActionObject();
    if (!dictionary) {
        StopAllSounds();
        ClearBuiltinListeners();
        ResetScriptState();
        return;
    }
    dictionary->AddRef();
    // The rate the root sprite plays at now.
    int32_t frameRate = 0;
    if (auto* root = VQDynamicCast<VQRenderSpriteDef>(dictionary->GetDefinition(-1))) frameRate = root->GetFrameRate();
    // Placing level 0 again clears the player: sounds, listeners, intervals, the old root
    // and the script state.
    if (BuildStage(dictionary, frameRate)) Tick(0, false);
    dictionary->Release();
}

VQRect VQPresentationRenderer::ResetStage() {
    VQRenderActionMovieClipEx* clip = GetPresentationClip();
    if (!clip) return VQRect();
    VQRenderActionObject hold(clip);
    StopAllSounds();
    SetEditedTextField(nullptr);
    GetContext().GetStack().RemoveAllNodes();
    DeleteAllIntervals();
    ForgetForeignInitActions();
    std::vector<VQPlayerDisplayObject*> placed;
    clip->GetChildren().ForEachByDepth([&placed](VQPlayerDisplayObject& child) {
        if (child.GetDepth() > kBackgroundDepth) placed.push_back(&child);
    });
    for (VQPlayerDisplayObject* child : placed) child->Remove(false, true);
    Tick(0, false);
    return RenderAll();
}

void VQPresentationRenderer::ForgetForeignInitActions() {
    if (VQRenderActionMovieClipEx* clip = GetPresentationClip()) KeepInitActionsOf(clip->GetDictionary());
}

VQPlayerMovieClip* VQPresentationRenderer::AttachToPresentationClip(const VQString& symbol, const VQString& name,
                                                                    int32_t depth, VQRenderActionObject* init) {
    return AttachToClip(GetPresentationClip(), symbol, name, depth, init);
}

VQPlayerMovieClip* VQPresentationRenderer::AttachToClip(VQPlayerMovieClip* clip, const VQString& symbol,
                                                        const VQString& name, int32_t depth,
                                                        VQRenderActionObject* init) {
    if (!clip) return nullptr;
    VQRenderActionObject hold(clip);
    return clip->ScriptAttachMovie(GetContext(), symbol, name, depth, init);
}

VQPlayerMovieClip* VQPresentationRenderer::CreateActorInstance(const VQString& symbol, int32_t actorId,
                                                               const VQPoint* point, VQRenderActionObject* init,
                                                               bool add, bool preview) {
    const VQString name = VQString::Formatted(VQThemeNames::kActorNameFormat, actorId);
    VQPlayerMovieClip* clip = AttachToPresentationClip(symbol, name, NextActorDepth(), init);
    if (!clip) return nullptr;
    VQRenderActionObject hold(clip);
    clip->SetMember(VQThemeNames::kActor, VQRenderActionObject(true), 0);
    clip->SetMember(VQThemeNames::kUniqueInstanceID, VQRenderActionObject(double(actorId)), 0);
    RunPendingCalls();
    if (VQRenderActionMovieClipEx* actor = VQRenderActionMovieClipEx::From(clip))
        actor->CallThemeFunction(add ? VQThemeNames::kAddActor : VQThemeNames::kPreview, preview);
    Tick(0, true);
    if (clip->IsRemoved()) return nullptr;
    CentreClip(clip, point);
    return clip->IsRemoved() ? nullptr : clip;
}

VQPlayerMovieClip* VQPresentationRenderer::CreateActorPreview(const VQString& symbol, const VQPoint* point,
                                                              VQRenderActionObject* init, bool preview) {
    const int32_t depth = NextActorDepth();
    const VQString name = VQString::Formatted(VQThemeNames::kActorNameFormat, depth);
    VQPlayerMovieClip* clip = AttachToPresentationClip(symbol, name, depth, init);
    if (!clip) return nullptr;
    VQRenderActionObject hold(clip);
    clip->SetMember(VQThemeNames::kActor, VQRenderActionObject(true), 0);
    RunPendingCalls();
    if (preview) {
        if (VQRenderActionMovieClipEx* actor = VQRenderActionMovieClipEx::From(clip))
            actor->CallThemeFunction(VQThemeNames::kPreview, true);
        Tick(0, true);
        if (clip->IsRemoved()) return nullptr;
        CentreClip(clip, point);
    }
    return clip->IsRemoved() ? nullptr : clip;
}

void VQPresentationRenderer::NotifyBeginTextEditing(VQPlayerDisplayObject* clip, const VQString& text) {
    VQRenderActionMovieClipEx* actor = clip ? VQRenderActionMovieClipEx::From(clip) : nullptr;
    if (!actor) return;
    VQRenderActionObject hold(actor);
    actor->CallClipFunction(VQThemeNames::kNotifyBeginTextEditing, VQRenderActionObject(text));
}

void VQPresentationRenderer::NotifyBeginDragMedia() {
    VQRenderActionMovieClipEx* stage = GetPresentationClip();
    if (!stage) return;
    VQRenderActionObject holdStage(stage);
    // The actors are gathered first: the theme's handlers may change the list.
    std::vector<VQRenderActionObject> actors;
    stage->GetChildren().ForEachByDepth([&actors](VQPlayerDisplayObject& child) {
        if (!VQRenderActionMovieClipEx::From(&child)) return;
        VQPlayerDisplayObject* outermost = nullptr;
        for (VQPlayerDisplayObject* at = &child; at; at = at->GetParent()) {
            VQRenderActionObject marker;
            if (at->GetMember(VQThemeNames::kActor, marker)) outermost = at;
        }
        if (outermost) actors.emplace_back(outermost);
    });
    for (VQRenderActionObject& actor : actors)
        if (VQRenderActionMovieClipEx* clip = VQRenderActionMovieClipEx::From(&actor))
            clip->CallClipFunction(VQThemeNames::kNotifyBeginDragMedia, VQRenderActionObject());
}

void VQPresentationRenderer::CentreClip(VQPlayerDisplayObject* clip, const VQPoint* point) {
    if (!clip) return;
    VQRenderActionObject hold(clip);
    const VQRect view = GetViewRect();
    const VQPoint viewPoint = point ? *point : VQPoint((view.right - view.left) / 2, (view.bottom - view.top) / 2);
    const VQPoint stage = ViewToStage(viewPoint);
    const int32_t px = stage.x / 20, py = stage.y / 20;
    clip->EnsureBounds();
    const VQRect bounds = clip->GetParentRect();
    if (bounds.IsEmpty()) {
        // Nothing shown yet (a movie still loading): its origin goes on the point, as the
        // empty rectangle's sentinels would put it out of all reach.
        clip->SetProperty(0, VQRenderActionObject(double(px)));
        clip->SetProperty(1, VQRenderActionObject(double(py)));
    } else {
        const double left = bounds.left, right = bounds.right, top = bounds.top, bottom = bounds.bottom;
        clip->SetProperty(0, VQRenderActionObject(double(px) - (left + right) / 40.0));
        clip->SetProperty(1, VQRenderActionObject(double(py) - (top + bottom) / 40.0));
    }
    Tick(0, true);
}

VQPlayerMovieClip* VQPresentationRenderer::FindActorClip(int32_t actorId) {
    // Depth first in display-list order, without deepening the call stack.
    std::vector<VQPlayerDisplayObject*> pending;
    std::vector<VQPlayerDisplayObject*> children;
    auto pushChildren = [&](VQRenderDisplayList& list) {
        children.clear();
        list.ForEachByDepth([&children](VQPlayerDisplayObject& child) { children.push_back(&child); });
        for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back(*it);
    };
    pushChildren(GetLevels());
    while (!pending.empty()) {
        VQPlayerDisplayObject* instance = pending.back();
        pending.pop_back();
        auto* clip = dynamic_cast<VQPlayerMovieClip*>(instance);
        if (!clip) continue;
        VQRenderActionObject id;
        if (clip->GetMember(VQThemeNames::kUniqueInstanceID, id)) {
            const double number = id.ToNumber();
            if (number == double(actorId)) return clip;
        }
        pushChildren(clip->GetChildren());
    }
    return nullptr;
}

VQRenderActionMovieClipEx* VQPresentationRenderer::FindClipByPath(const VQString& path,
                                                                  VQPlayerDisplayObject** extra) {
    VQRenderActionMovieClipEx* root = GetRootMovie();
    if (!root) return nullptr;
    const int dot = path.Find(u'.');
    const VQString first = dot < 0 ? path : path.Left(dot);
    if (first != root->GetName()) return nullptr;
    if (dot < 0) return root;
    return root->FindChildClip(path.Mid(dot + 1), extra);
}

void VQPresentationRenderer::SetPresentation(VQPresentation* presentation) {
    if (presentation && presentation == m_presentation) return;
    if (presentation) presentation->AddRef();
    VQPresentation* old = m_presentation;
    m_presentation = presentation;
    // The presentation's stage is drawn here (an undo that moves its current point draws
    // it again), by the first renderer that takes it, until that renderer lets it go.
    if (presentation && !presentation->GetStageRenderer()) presentation->SetStageRenderer(this);
    if (old) {
        if (old->GetStageRenderer() == this) old->SetStageRenderer(nullptr);
        old->Release();
    }
}

int64_t VQPresentationRenderer::GetHostTime() const {
    if (m_host.time) return m_host.time();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int64_t VQPresentationRenderer::GetTime() {
    if (m_presentation && (m_presentation->GetRunFlags() & VQPresentation::kRunTimeFrozen)) return GetStoredTime();
    return VQRenderer::GetTime();
}

bool VQPresentationRenderer::IsPlayingPresentation() const {
    if (!m_presentation) return m_playing;
    return (m_presentation->GetRunFlags() &
            (VQPresentation::kRunShowRunning | VQPresentation::kRunRenderingChain)) != 0;
}

void VQPresentationRenderer::IgnoreNextMouseClick() {
    if (m_presentation && (m_presentation->GetRunFlags() & VQPresentation::kRunShowRunning))
        m_presentation->SetRunFlags(m_presentation->GetRunFlags() | VQPresentation::kRunSwallowMouse);
}

