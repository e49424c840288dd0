#pragma once
// VQThemeAssetPreview: what the theme asset preview window shows, without the window. One
// asset of a theme runs in a presentation renderer of its own: a design element as a
// live actor (its theme code runs), a picture, video or movie clip as a placed symbol, a
// sound played once, a font as its specimen. The author previews the actor's standard
// actions and, one after the other, its custom actions; muting the preview is this
// view's own state (the theme's saved options never change).
//
// The window gives the clock and the size and draws the renderer's picture; the model
// asks it for its timers and repaints through VQThemeAssetPreviewHost.

#include <atomic>
#include <cstdint>
#include <memory>

#include "foundation/change/VQChangeListener.h"
#include "foundation/text/VQString.h"

class VQCAsset;
class VQCAssetSource;
class VQCAssetTheme;
class VQPlayerDisplayObject;
class VQPresentationRenderer;

class VQThemeAssetPreviewHost {
public:
    virtual ~VQThemeAssetPreviewHost() = default;
    // The frame timer (at the renderer's frame interval) runs while a preview lives.
    virtual void StartFrameTimer(int32_t intervalMs) { (void)intervalMs; }
    virtual void StopFrameTimer() {}
    // Once, after ms: the removed actor comes back (RestartPreview).
    virtual void StartRestartTimer(int32_t ms) { (void)ms; }
    virtual void Repaint() {}
    // The toolbar's description of the next custom action.
    virtual void SetLabelText(const VQString& text) { (void)text; }
    // From the converter's thread: the window's thread is to call TakePostedProgress
    // (posted, never waited for).
    virtual void PostProgress() {}
    // The host's clock in milliseconds.
    virtual int64_t Now() const = 0;
};

class VQThemeAssetPreview : public VQChangeListener {
public:
    // State bits.
    static constexpr uint32_t kDragging = 0x1;
    static constexpr uint32_t kAnimating = 0x2;
    static constexpr uint32_t kPressed = 0x4;
    static constexpr uint32_t kActionPreview = 0x8;
    // The renderer's clock rate (8.8: 30 frames a second); the removed actor's return.
    static constexpr int32_t kFrameRate = 7680;
    static constexpr int32_t kRestartDelayMs = 2000;
    // The custom action's toolbar text.
    static constexpr uint32_t kStringCustomAction = 33710;

    explicit VQThemeAssetPreview(VQThemeAssetPreviewHost& host);
    ~VQThemeAssetPreview() override;
    VQThemeAssetPreview(const VQThemeAssetPreview&) = delete;
    VQThemeAssetPreview& operator=(const VQThemeAssetPreview&) = delete;

    // The theme whose assets are shown (null: none, and no renderer).
    void SetTheme(VQCAssetTheme* theme);
    VQCAssetTheme* GetTheme() const { return m_theme; }
    // Shows the asset (null: nothing); false when it is shown already.
    bool SetAsset(VQCAsset* asset);
    VQCAsset* GetAsset() const { return m_asset; }
    // Builds the preview again where it stood (finalState: the actor as its add action
    // leaves it; else its add action runs).
    void RestartPreview(bool finalState);
    // The view's pixel size (the renderer draws at it).
    void SetViewSize(int32_t width, int32_t height);

    // The window's timers.
    void OnFrameTimer();
    void OnRestartTimer() { RestartPreview(true); }
    // The theme reported the end of a sequence action of the shown actor.
    void OnSequenceEnded(const VQString& actionName);

    // The toolbar's commands (the ids of the preview's toolbar).
    bool IsCommandEnabled(uint32_t command) const;
    // Runs an enabled command; false when it is disabled. The import command belongs to
    // the window (it needs the gallery's folder).
    bool RunCommand(uint32_t command);
    bool IsMuted() const { return m_muted; }
    void ToggleSound();

    uint32_t GetState() const { return m_state; }
    // Load percentage of the shown asset's source (100 when nothing loads).
    int32_t GetProgress() const { return m_progress; }
    // The renderer (null without a theme) and the preview instance (null when none).
    VQPresentationRenderer* GetRenderer() const;
    VQPlayerDisplayObject* GetInstance() const { return m_instance; }
    // The next custom action (null when the shown actor has none) and the toolbar's text.
    VQCAsset* GetCustomAction() const { return m_customAction; }
    const VQString& GetLabelText() const { return m_labelText; }

    // The load progress of a source still being converted (the converter's thread).
    static void AssetLoadProgressCallback(void* self, int32_t percent);
    // On the window's thread: the posted progress is shown; at 100 the preview goes live.
    void TakePostedProgress();
    // The theme's changes: an asset updated from its source, the background colour, the
    // frame rate, the default aspect.
    void OnChange(VQChangeObject* sender, int code, void* parameter) override;

private:
    class Renderer;
    void BuildRenderer();
    VQPlayerDisplayObject* BuildInstance(bool finalState);
    void KeepInstance(VQPlayerDisplayObject* instance);
    void RestartFrameTimer();
    void ApplyStageBounds();
    void DetachProgress();
    void AdvanceCustomAction();
    bool CallAction(const VQString& name);
    // The design element behind the shown asset (itself or an ancestor), or null.
    VQCAsset* ShownElement() const;

    VQThemeAssetPreviewHost& m_host;
    uint32_t m_state = 0;
    bool m_muted = false;
    double m_savedX = 0, m_savedY = 0;
    std::unique_ptr<Renderer> m_renderer;
    VQPlayerDisplayObject* m_instance = nullptr;  // one reference
    VQCAsset* m_customFolder = nullptr;
    VQCAsset* m_customAction = nullptr;
    int m_customPosition = 0;
    VQCAsset* m_asset = nullptr;
    VQCAssetTheme* m_theme = nullptr;  // one reference, listened to
    VQCAssetSource* m_loadingSource = nullptr;
    int32_t m_progress = 100;
    std::atomic<int32_t> m_postedProgress{100};
    int32_t m_viewWidth = 1, m_viewHeight = 1;
    VQString m_labelText;
};
