#pragma once
// The scene strip without its window: the scenes of the act that holds the current
// scene (the act's own point first), which one is current, and the scene commands of
// each thumbnail (timing and the pause edit). The window draws the thumbnails from
// VQSceneStripLayout and passes clicks and the edit's text here.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/change/VQChangeListener.h"
#include "foundation/text/VQString.h"
#include "studio/shell/panes/VQPaneRebuild.h"

class VQPresentation;
class VQPresentationLayout;
class VQPresentationPoint;

class VQSceneStripHost {
public:
    virtual ~VQSceneStripHost() = default;
    // The scenes are to be laid out and drawn again (their number or size changed).
    virtual void ScenesChanged() = 0;
    // Only the current scene moved: move the highlight and scroll it into view.
    virtual void CurrentChanged() = 0;
    // Post RunRequestedRebuild to the user-interface thread's queue, after the changes
    // of the operation under way.
    virtual void PostRebuild() = 0;
};

class VQSceneStrip : public VQChangeListener {
public:
    // The deferred rebuild queued during an undo or redo replay.
    static constexpr int kDeferredRebuild = 8100;

    enum class Timing { kAutoPlay, kStop, kPause };
    enum class PauseResult { kStored, kUnchanged, kRefused };
    struct CommandState {
        bool enabled = false;
        bool checked = false;
    };

    explicit VQSceneStrip(VQSceneStripHost* host = nullptr) : m_host(host) {}
    ~VQSceneStrip() override;
    VQSceneStrip(const VQSceneStrip&) = delete;
    VQSceneStrip& operator=(const VQSceneStrip&) = delete;

    void SetPresentation(VQPresentation* presentation);
    VQPresentation* GetPresentation() const { return m_presentation; }
    VQPresentationLayout* GetLayout() const { return m_layout; }
    // Moves to the current scene's act when it changed; false without a presentation.
    bool RefreshSection();
    // Changes ask for the scenes to be laid out again; every ask of one operation joins
    // one posted build, which this runs (false when none was pending).
    bool RunRequestedRebuild();

    int32_t GetSceneCount() const;
    // Index 0 is the act's own point.
    VQPresentationPoint* GetScene(int32_t index) const;
    int32_t GetCurrentIndex() const;
    // A show runs (run flags bit 3 or 4): every command is disabled.
    bool IsPlaying() const;

    // The timing commands: auto-play (delay 0), stop (-1, not for the act's own point)
    // and pause (1000 ms, not for the act's own point), each one undo step.
    CommandState GetTimingState(int32_t index, Timing timing) const;
    bool SetTiming(int32_t index, Timing timing);
    // The pause edit's text for the scene, or nothing when the edit is hidden (no
    // pause set).
    std::optional<std::string> GetPauseText(int32_t index) const;
    // Commits the pause edit: a time out of range is refused with message and the
    // delay stays; the same delay records nothing.
    PauseResult CommitPause(int32_t index, const std::string& text, std::string& message);

    // A command of the scene's toolbar (VQSceneStripCommands): add and delete are the
    // stage's to run, print and the timings are run here. Without the scene, all off.
    CommandState GetCommandState(int32_t index, uint32_t command) const;
    // Flips whether the scene is printed, one undo step ("Toggle Print Point Setting").
    bool TogglePrint(int32_t index);

    void OnChange(VQChangeObject* sender, int code, void* parameter) override;

private:
    void HoldLayout(VQPresentationLayout* layout);
    void RequestRebuild();
    void ScenesChanged();
    bool SetDelay(int32_t index, int32_t delay, uint32_t descriptionId);

    VQSceneStripHost* m_host;
    VQPresentation* m_presentation = nullptr;
    VQPresentationLayout* m_layout = nullptr;
    VQRebuildRequest m_rebuild;
};
