#pragma once
// VQStageTextTools: what the stage's window adds for text edited in place and for the
// ribbon controls around the stage, without the toolkit. It holds the stage's text editor
// (VQTextEditor, which the stage editor offers its pointer and keys to first), the
// stage's clipboard commands and a custom action's property controls, and answers them
// over the frame's side of the stage (VQStudioStagePaneHost): the "Text Tools" category,
// the mini toolbar, the ribbon's boxes and the system clipboard.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "foundation/geometry/VQPoint.h"
#include "studio/document/text/VQCustomPropertyControls.h"
#include "studio/document/text/VQStageClipboard.h"
#include "studio/document/text/VQStageClipboardCommands.h"
#include "studio/document/text/VQTextEditHost.h"
#include "studio/document/text/VQTextEditor.h"
#include "studio/shell/commands/VQTextToolsCommands.h"

class VQAppThemeDoc;
class VQRenderActionTextField;
class VQStageEditor;
class VQStageHost;
class VQStudioStagePaneHost;

class VQStageTextTools : public VQTextToolsTarget, private VQTextEditHost, private VQClipboardAccess {
public:
    VQStageTextTools(VQStudioStagePaneHost& parent, VQAppThemeDoc& document, VQStageEditor& stage,
                     VQStageHost& stageHost);
    ~VQStageTextTools() override;
    VQStageTextTools(const VQStageTextTools&) = delete;
    VQStageTextTools& operator=(const VQStageTextTools&) = delete;

    VQTextEditor& GetTextEditor() { return m_text; }
    VQCustomPropertyControls& GetPropertyControls() { return *m_properties; }
    // Where the stage lies in the pane: the mini toolbar opens at pane pixels.
    void SetStageOrigin(VQPoint origin) { m_stageOrigin = origin; }

    // Called after each command run here (the window puts the change on screen).
    void SetAfterCommand(std::function<void()> after) { m_afterCommand = std::move(after); }

    // Whether a command is one of the clipboard's or the custom actions' below.
    static bool Handles(uint32_t command);
    // The clipboard's and the custom actions' commands (the text tools answer as the
    // target below): their state (enabled, checked), nothing for other commands.
    std::optional<std::pair<bool, bool>> GetCommandState(uint32_t command);
    // Runs one of them; false for other commands and for one that is off.
    bool RunCommand(uint32_t command);

    // Lines "key value" for the window tests: whether text is edited, the edited text
    // (paragraph breaks as "|"), the Bold and Underline toggles, the actors on the stage.
    // Also the edited field's runs ("stage-text-runs"): for each, its length in
    // characters, then size, colour, alignment, bullet and line-spacing ratio.
    void WriteState(std::ostream& out) const;
    static std::string DescribeRuns(const VQRenderActionTextField& field);

    // ---- VQTextToolsTarget ----
    bool IsEditingText() const override { return m_text.IsEditing(); }
    bool RunTextCommand(uint32_t id) override;
    bool IsTextCommandEnabled(uint32_t id) const override { return m_text.IsCommandEnabled(id); }
    bool IsTextCommandChecked(uint32_t id) const override { return m_text.IsCommandChecked(id); }

private:
    // A command ran: the window shows it, and the field keeps the keys while edited.
    void AfterCommand(bool ran);

    // ---- VQTextEditHost ----
    VQString GetChosenFont(uint32_t boxId) override;
    void ShowFont(uint32_t boxId, const VQString& text) override;
    VQString GetSizeText(uint32_t boxId) override;
    void ShowSize(uint32_t boxId, const VQString& text) override;
    uint32_t GetButtonColor(uint32_t id) override;
    void ShowButtonColor(uint32_t id, uint32_t rgb) override;
    void ShowTextTools(bool show) override;
    void OpenMiniToolbar(VQPoint viewPoint) override;
    // ---- VQClipboardAccess ----
    bool HasFormat(const std::string& format) override;
    std::optional<std::vector<uint8_t>> GetData(const std::string& format, size_t maxBytes) override;
    void SetData(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& formats) override;

    // The ribbon's controls as the frame has them at each call (none before the ribbon is
    // built): the property controls keep this one.
    class RibbonControls : public VQPropertyControlHost {
    public:
        RibbonControls(VQStudioStagePaneHost& parent, VQStageEditor& stage) : m_parent(parent), m_stage(stage) {}
        bool GetControl(uint32_t id, bool visibleOnly, VQPropertyControl& out) override;
        void SetSelected(uint32_t id, int32_t index) override;
        void SetText(uint32_t id, const VQString& text) override;
        void SetColor(uint32_t id, uint32_t rgb) override;
        void SetPosition(uint32_t id, int32_t position) override;
        void SetTime(uint32_t id, int64_t unixMilliseconds) override;
        void RenderActor(int32_t actorId) override;

    private:
        VQStudioStagePaneHost& m_parent;
        VQStageEditor& m_stage;
    };

    VQStudioStagePaneHost& m_parent;
    VQStageEditor& m_stage;
    VQStageHost& m_stageHost;
    RibbonControls m_controls;
    VQTextEditor m_text;
    VQStageClipboardCommands m_clipboard;
    std::unique_ptr<VQCustomPropertyControls> m_properties;
    VQPoint m_stageOrigin;
    std::function<void()> m_afterCommand;
    // While a state is asked: every format counts as on the clipboard.
    bool m_assumeClipboardHasAll = false;
};
