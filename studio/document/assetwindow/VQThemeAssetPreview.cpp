/*
 * Runs one asset of a theme in a private renderer and keeps its timers, toolbar state and load
 * progress in step. SetTheme must come first, as it creates the renderer in which SetAsset then
 * builds the instance. Toolbar commands go through RunCommand, which either rebuilds the instance
 * or calls a theme function on it; the kActionPreview bit then blocks further actor commands until
 * OnSequenceEnded clears it. A source that is still converting reports from another thread through
 * an atomic value, which TakePostedProgress picks up on the window's thread.
 */
#include "studio/document/assetwindow/VQThemeAssetPreview.h"

#include <algorithm>

#include "assets/core/VQAssetCodes.h"
#include "assets/core/VQCAsset.h"
#include "assets/design/VQCAssetDesignElement.h"
#include "assets/media/VQCAssetSequenceAction.h"
#include "assets/source/VQCAssetSource.h"
#include "assets/theme/VQCAssetTheme.h"
#include "player/display/VQPlayerDisplayObject.h"
#include "player/display/VQPlayerMovieClip.h"
#include "presentation/natives/VQRenderActionMovieClipEx.h"
#include "presentation/renderer/VQPresentationRenderer.h"
#include "presentation/section/VQPresentationAspect.h"
#include "swf/core/VQRenderServices.h"

namespace {

// The preview's theme function names.
constexpr const char16_t* kAddActor = u"VQAddActor";
constexpr const char16_t* kRemoveActor = u"VQRemoveActor";
constexpr const char16_t* kExchange = u"VQExchange";
constexpr const char16_t* kAddContent = u"VQAddContent";

// The toolbar's command ids.
constexpr uint32_t kCommandAddActor = 33261, kCommandRemoveActor = 33262, kCommandExchange = 33266,
                   kCommandAddContent = 33708, kCommandNextCustom = 33709, kCommandToggleSound = 33272,
                   kCommandClear = 33315;

// The theme changes the preview follows.
constexpr int kChangeUpdatedFromSource = 7102;
constexpr int kChangeBackgroundColor = 7150;
constexpr int kChangeFrameRate = 7151;
constexpr int kChangeDefaultAspect = 7154;

// The theme's default aspect in twips and in pixels (10 x 10 twips, 1 x 1 pixel without one).
void AspectOf(const VQCAssetTheme* theme, int32_t& twipsWidth, int32_t& twipsHeight, int32_t& pixelWidth,
              int32_t& pixelHeight) {
    const VQPresentationAspect* aspect = theme ? theme->GetDefaultAspect() : nullptr;
    twipsWidth = aspect ? aspect->GetWidth() : 10;
    twipsHeight = aspect ? aspect->GetHeight() : 10;
    pixelWidth = pixelHeight = 1;
    if (aspect) aspect->GetSizeInPixels(pixelWidth, pixelHeight);
}

}  // namespace

// The renderer of the preview: the end of a sequence action reaches the preview (there
// is no presentation to report it to).
class VQThemeAssetPreview::Renderer : public VQPresentationRenderer {
public:
    Renderer(VQThemeAssetPreview& owner, int64_t timeBase) : VQPresentationRenderer(timeBase), m_owner(owner) {}
    void OnSequenceCallback(VQRenderActionObject* clip, const VQRenderActionObject& info) override {
        // The base class handles the callback first; the action name is then read from a copy,
        // since info is const.
        VQPresentationRenderer::OnSequenceCallback(clip, info);
        VQRenderActionObject name;
        VQRenderActionObject argument = info;
        VQString text;
        if (argument.GetMember(VQRenderActionObject(VQString(u"__VQActionName__")), name)) name.ToString(text);
        m_owner.OnSequenceEnded(text);
    }

private:
    VQThemeAssetPreview& m_owner;
};

VQThemeAssetPreview::VQThemeAssetPreview(VQThemeAssetPreviewHost& host) : m_host(host) {}

VQThemeAssetPreview::~VQThemeAssetPreview() {
    // The source's callback holds a pointer to this object, so it is cleared first. The instance
    // is released while the renderer that made it still exists, and the theme goes last because
    // the renderer opened its dictionary.
    DetachProgress();
    KeepInstance(nullptr);
    m_renderer.reset();
    if (m_theme) {
        m_theme->RemoveListener(this);
        m_theme->Release();
    }
}

VQPresentationRenderer* VQThemeAssetPreview::GetRenderer() const { return m_renderer.get(); }

void VQThemeAssetPreview::SetTheme(VQCAssetTheme* theme) {
    if (theme == m_theme) return;
    // The old asset is dropped while its renderer and theme are still there; this also releases
    // the instance, clears the progress callback and stops the frame timer.
    SetAsset(nullptr);
    if (m_theme) {
        m_theme->RemoveListener(this);
        m_theme->Release();
    }
    m_theme = theme;
    if (m_theme) {
        m_theme->AddRef();
        m_theme->AddListener(this);
    }
    m_renderer.reset();
    m_host.StopFrameTimer();
    m_state &= ~kAnimating;
    if (!m_theme) return;
    // The view starts as the theme leaves it: its sound option is the first state of
    // this view's own mute switch.
    m_muted = (m_theme->GetOptionWord() & 1) != 0;
    BuildRenderer();
}

// Needs m_theme set and m_muted already decided, because the mute state is handed to the new mixer
// here. Playback is paused while the movie is opened and ticked once at the size of the default
// aspect, and resumes only after the mute state and the real view size are in place.
void VQThemeAssetPreview::BuildRenderer() {
    m_renderer = std::make_unique<Renderer>(*this, m_host.Now());
    m_renderer->SetBackgroundColor(m_theme->GetBackgroundColor(), true);
    ApplyStageBounds();
    int32_t tw = 0, th = 0, pw = 0, ph = 0;
    AspectOf(m_theme, tw, th, pw, ph);
    m_renderer->SetViewRect(VQRect(0, 0, pw - 1, ph - 1), false);
    m_renderer->PausePlayback(true);
    if (m_theme->GetDictionary()) m_renderer->OpenMovie(m_theme->GetDictionary(), kFrameRate);
    m_renderer->Tick(m_host.Now(), false);
    // What the theme's "IsPlayingPresentation" answers without a presentation.
    m_renderer->SetPlaying(true);
    if (VQRenderSoundMixerServices* mixer = m_renderer->GetSoundMixer()) mixer->SetMuted(m_muted);
    // A view of 1 x 1 means that no size has been set yet, so the renderer keeps the size of the
    // aspect.
    if (m_viewWidth > 1 || m_viewHeight > 1) m_renderer->SetViewRect(VQRect(0, 0, m_viewWidth, m_viewHeight), true);
    m_renderer->ResumePlayback();
    m_state |= kAnimating;
}

void VQThemeAssetPreview::ApplyStageBounds() {
    if (!m_renderer) return;
    int32_t tw = 0, th = 0, pw = 0, ph = 0;
    AspectOf(m_theme, tw, th, pw, ph);
    m_renderer->SetMovieBounds(VQRect(0, 0, tw - 1, th - 1));
}

// The size is kept even without a renderer, so that a later BuildRenderer can apply it.
void VQThemeAssetPreview::SetViewSize(int32_t width, int32_t height) {
    if (width == 0 && height == 0) return;
    m_viewWidth = width;
    m_viewHeight = height;
    if (m_renderer) m_renderer->SetViewRect(VQRect(0, 0, width, height), true);
}

void VQThemeAssetPreview::DetachProgress() {
    if (m_loadingSource) m_loadingSource->SetProgressCallback(nullptr, nullptr);
    m_loadingSource = nullptr;
}

// The result is a VQCAssetDesignElement or null, which is what the static_casts of the callers
// rely on.
VQCAsset* VQThemeAssetPreview::ShownElement() const {
    if (!m_asset) return nullptr;
    if (auto* element = VQDynamicCast<VQCAssetDesignElement>(m_asset)) return element;
    return m_asset->GetDesignElement();
}

bool VQThemeAssetPreview::SetAsset(VQCAsset* asset) {
    if (asset == m_asset) return false;
    m_state &= ~kActionPreview;
    m_customFolder = m_customAction = nullptr;
    m_customPosition = 0;
    DetachProgress();
    // Must be set before BuildInstance, which reads m_asset to decide what to create. The custom
    // action state was cleared above, so the new actor starts at its first custom action.
    m_asset = asset;
    if (m_renderer) m_renderer->Tick(m_host.Now(), true);
    m_progress = 100;
    VQCAssetSource* source = asset ? asset->GetSource() : nullptr;
    if (source && source->GetProgress() < 100) {
        m_progress = source->GetProgress();
        m_loadingSource = source;
        source->SetProgressCallback(&VQThemeAssetPreview::AssetLoadProgressCallback, this);
    }
    // While its media convert, the asset shows its picture only.
    KeepInstance(m_progress < 100 ? nullptr : BuildInstance(true));
    RestartFrameTimer();
    if (auto* element = static_cast<VQCAssetDesignElement*>(ShownElement()))
        m_customFolder = element->GetCustomActionsFolder();
    AdvanceCustomAction();
    m_host.Repaint();
    return true;
}

// Design elements become actors, pictures, videos and movie clips become placed symbols. Sounds
// and fonts are handed to the renderer and give no instance, so callers must accept null.
VQPlayerDisplayObject* VQThemeAssetPreview::BuildInstance(bool finalState) {
    if (!m_asset || !m_renderer) return nullptr;
    ApplyStageBounds();
    if (VQCAsset* element = ShownElement()) {
        VQPlayerDisplayObject* instance =
            m_renderer->CreateActorInstance(element->GetSymbolName(), -1, nullptr, nullptr, true, finalState);
        if (!instance) return nullptr;
        // Only the final state gives a resting position worth keeping; RestartPreview puts it on
        // the next instance. A build that runs the add action instead marks an action as under
        // way, which disables the other actor commands.
        if (finalState) {
            m_savedX = instance->GetX();
            m_savedY = instance->GetY();
        } else {
            m_state |= kActionPreview;
        }
        return instance;
    }
    switch (m_asset->GetType()) {
    case VQAssetType::kImage:
    case VQAssetType::kVideo:
    case VQAssetType::kMovieClip: return m_renderer->PlaceSymbol(m_asset->GetSymbolName(), nullptr, 100, 100);
    case VQAssetType::kSound: m_renderer->PlaySound(m_asset->FindThemeDefinition()); break;
    case VQAssetType::kFont: m_renderer->ShowFontPreview(m_asset->FindThemeDefinition()); break;
    default: break;
    }
    return nullptr;
}

void VQThemeAssetPreview::KeepInstance(VQPlayerDisplayObject* instance) {
    // The new reference is taken before the old one is dropped, so passing in the instance already
    // held cannot destroy it.
    if (instance) instance->AddRef();
    if (m_instance) m_instance->Release();
    m_instance = instance;
}

void VQThemeAssetPreview::RestartFrameTimer() {
    if (!m_renderer || !m_instance) {
        m_host.StopFrameTimer();
        return;
    }
    const int32_t rate = m_renderer->GetFrameRate();
    // The rate is in 1/256 frames a second, so the interval is 1000 * 256 / rate: 7680 gives
    // 256000 / 7680 = 33 ms. The lower bound of 1 keeps very high rates from giving an interval of
    // 0, and 33 stands in when the renderer has no rate.
    m_host.StartFrameTimer(rate > 0 ? std::max<int32_t>(1, 256000 / rate) : 33);
    if (m_state & kAnimating) m_renderer->ResumePlayback();
    else m_renderer->PausePlayback(false);
}

void VQThemeAssetPreview::RestartPreview(bool finalState) {
    if (!m_instance || !m_renderer) return;
    m_renderer->Tick(m_host.Now(), true);
    VQPlayerDisplayObject* instance = BuildInstance(finalState);
    if (instance) {
        // An actor rebuilt to run its add action would otherwise not start from the position saved
        // by the last final-state build.
        instance->SetX(m_savedX);
        instance->SetY(m_savedY);
    }
    KeepInstance(instance);
    RestartFrameTimer();
    m_host.Repaint();
}

void VQThemeAssetPreview::OnFrameTimer() {
    if (!m_renderer) return;
    const VQRect dirty = m_renderer->Tick(m_host.Now(), true);
    if (!dirty.IsEmpty()) m_host.Repaint();
}

void VQThemeAssetPreview::OnSequenceEnded(const VQString& actionName) {
    // Cleared for any action that ends, which enables the actor commands again. Only the remove
    // action needs a rebuild, and it waits for the restart timer so that the empty stage can be
    // seen.
    m_state &= ~kActionPreview;
    if (actionName == VQString(kRemoveActor)) {
        // The removed actor comes back in its final state a moment after.
        m_host.StartRestartTimer(kRestartDelayMs);
        if (m_renderer) m_renderer->Tick(m_host.Now(), true);
        m_host.Repaint();
    }
}

// Picks the action that the next press of the custom command will run and moves the position past
// it. With three children the positions run 0, 1, 2 and then 0 again.
void VQThemeAssetPreview::AdvanceCustomAction() {
    m_customAction = nullptr;
    VQCAssetList* children = m_customFolder ? m_customFolder->GetChildren() : nullptr;
    const int count = children ? children->GetCount() : 0;
    if (count > 0) {
        // The folder may have fewer children than at the last call, so the position is checked
        // against the current count.
        if (m_customPosition >= count) m_customPosition = 0;
        VQCAsset* next = nullptr;
        int index = 0;
        for (VQUndoObject* child : *children)
            if (index++ == m_customPosition) {
                next = static_cast<VQCAsset*>(child);
                break;
            }
        m_customPosition = (m_customPosition + 1) % count;
        // A child of another type leaves no action to run, but the position has moved on, so the
        // next call looks at the child after it.
        if (VQDynamicCast<VQCAssetSequenceAction>(next)) m_customAction = next;
    }
    if (!m_customAction) return;
    const VQString& name = m_customAction->GetName();
    m_labelText.Format(u"Preview  \"%s\" custom action for the selected actor.\nPreview \"%s\" Custom Action",
                       name.c_str(), name.c_str());
    m_host.SetLabelText(m_labelText);
}

bool VQThemeAssetPreview::CallAction(const VQString& name) {
    auto* clip = dynamic_cast<VQRenderActionMovieClipEx*>(m_instance);
    // The cast gives null both without an instance and for one that is no movie clip of this kind;
    // nothing is called and the state bit stays as it was.
    if (!clip) return false;
    clip->CallThemeFunction(name, false);
    m_state |= kActionPreview;
    return true;
}

bool VQThemeAssetPreview::IsCommandEnabled(uint32_t command) const {
    // Actor commands need a live instance with no action running. Sound and clear do not use this
    // flag, so they stay available during an action.
    const bool ready = m_instance && !(m_state & kActionPreview);
    auto* element = static_cast<VQCAssetDesignElement*>(ShownElement());
    auto has = [&](const char16_t* name) {
        // The analysis records the standard actions the actor's code has.
        return ready && element && element->GetSequenceActionsFolder() &&
               element->GetSequenceActionsFolder()->FindChildByName(VQString(name));
    };
    switch (command) {
    case kCommandAddActor: return has(kAddActor);
    case kCommandRemoveActor: return has(kRemoveActor);
    case kCommandExchange: return has(kExchange);
    case kCommandAddContent: return has(kAddContent);
    case kCommandNextCustom:
        // This asks for children, not for m_customAction, so that a press can step past a child
        // that is no sequence action.
        return ready && m_customFolder && m_customFolder->GetChildren() &&
               m_customFolder->GetChildren()->GetCount() > 0;
    case kCommandToggleSound: return m_renderer != nullptr;
    case kCommandClear: return m_asset != nullptr;
    default: return false;
    }
}

bool VQThemeAssetPreview::RunCommand(uint32_t command) {
    if (!IsCommandEnabled(command)) return false;
    switch (command) {
    // Adding calls no function on the present actor: a new instance is built with finalState
    // false, which runs the add action.
    case kCommandAddActor: RestartPreview(false); break;
    case kCommandRemoveActor: CallAction(VQString(kRemoveActor)); break;
    case kCommandExchange: CallAction(VQString(kExchange)); break;
    case kCommandAddContent: CallAction(VQString(kAddContent)); break;
    case kCommandNextCustom:
        if (m_customAction) CallAction(m_customAction->GetName());
        AdvanceCustomAction();
        break;
    case kCommandToggleSound: ToggleSound(); break;
    case kCommandClear: SetAsset(nullptr); break;
    default: return false;
    }
    m_host.Repaint();
    return true;
}

void VQThemeAssetPreview::ToggleSound() {
    m_muted = !m_muted;
    if (VQRenderSoundMixerServices* mixer = m_renderer ? m_renderer->GetSoundMixer() : nullptr)
        mixer->SetMuted(m_muted);
}

void VQThemeAssetPreview::AssetLoadProgressCallback(void* self, int32_t percent) {
    // The converter's thread only stores the value and asks the window's thread to take
    // it; it never waits for that thread.
    auto* preview = static_cast<VQThemeAssetPreview*>(self);
    if (!preview) return;
    preview->m_postedProgress.store(percent);
    preview->m_host.PostProgress();
}

void VQThemeAssetPreview::TakePostedProgress() {
    // Only the latest value is stored, so posts can merge: if 40 and 60 arrive before the first is
    // taken, the first call shows 60 and the second finds nothing new. Posts that arrive after the
    // source was detached are dropped here as well.
    const int32_t percent = m_postedProgress.load();
    if (!m_loadingSource || percent == m_progress) return;
    m_progress = percent;
    if (percent >= 100) {
        DetachProgress();
        KeepInstance(BuildInstance(true));
        RestartFrameTimer();
    }
    m_host.Repaint();
}

void VQThemeAssetPreview::OnChange(VQChangeObject*, int code, void*) {
    // The renderer exists only while a theme is set, so this test also covers the uses of m_theme
    // below.
    if (!m_renderer) return;
    switch (code) {
    case kChangeUpdatedFromSource:
        // The instance comes from the movie about to be reloaded, so it is let go first. The
        // preview stays empty until an asset is set again.
        SetAsset(nullptr);
        m_renderer->Reload();
        m_renderer->Tick(m_host.Now(), true);
        m_host.Repaint();
        break;
    case kChangeBackgroundColor:
        m_renderer->SetBackgroundColor(m_theme->GetBackgroundColor(), true);
        m_renderer->Tick(m_host.Now(), true);
        m_host.Repaint();
        break;
    case kChangeFrameRate: RestartFrameTimer(); break;
    case kChangeDefaultAspect:
        ApplyStageBounds();
        m_renderer->Tick(m_host.Now(), true);
        m_host.Repaint();
        break;
    default: break;
    }
}
