#pragma once
// The Designer's windows: the Studio's application (VQStudioApplication) with the
// Designer's document (VQDesignerDoc) in its document slot and the Designer's parts
// added: the product's name, the "Output" pane in the theme-design frame, the script
// engine's trace into the diagnostics while a design is open, the pane toggles and
// "Publish for Studio".

#include <cstdint>
#include <memory>
#include <string>

#include "designer/layout/VQDesignWorkspaces.h"
#include "foundation/change/VQChangeListener.h"
#include "studio/shell/programs/VQStudioThemeDocument.h"
#include "studio/shell/window/VQStudioAddOn.h"

class VQAppOutputToolbar;
class VQCAssetTheme;
class VQAppThemeAssetToolbar;
class VQAppThemeSettingsView;
class VQDesignerDoc;
class VQDesignerThemeAspects;
class VQDesignerTrace;

class VQDesignerAddOn : public VQStudioAddOn, private VQChangeListener {
public:
    // themesFolder: where "Publish for Studio" installs the themes (the Studio's Themes).
    explicit VQDesignerAddOn(std::string themesFolder);
    ~VQDesignerAddOn() override;

    // The document slot's hooks: the design made, and told of the open design.
    VQThemeDocumentHooks GetDocumentHooks();

    const char* GetProgramName() const override { return "corvantide-designer"; }
    std::string GetProductName() const override { return "Corvantide Designer"; }
    std::string GetProfileName() const override { return "Designer"; }
    std::string GetOpenFilter() const override { return "Corvantide Theme Designs (*.vqcd)|*.vqcd"; }
    std::string GetSaveFilter() const override { return GetOpenFilter(); }
    // "Themes": the recent designs and those in the Themes folder, each with the theme it
    // installed there when it was published.
    void DescribeStartPage(VQStartPageKind& kind) const override;
    std::vector<VQToolkitMenu> GetMenus() const override;
    void BindCommands(VQCommandDispatcher& dispatcher) override;
    std::optional<std::pair<bool, bool>> GetCommandState(uint32_t id) const override;
    bool IsDocumentCommandHeld(uint32_t id) const override;
    void OnRibbonBuilt(VQStudioRibbon& ribbon) override;
    void SetServices(const VQStudioAddOnServices& services) override;
    int32_t GetAuthoringMainCategory() const override;
    // New starts a design with its support elements.
    bool NewMakesBlankDocument() const override { return true; }
    // The design's modes choose the frame's workspaces (213, 214), never the Studio's.
    bool HasOwnWorkspaces() const override { return true; }
    void OnThemeFrameMade(VQAppThemeFrame& frame) override;
    void OnThemeFrameSettled(VQAppThemeFrame& frame) override;
    void OnThemeFrameClosing() override;
    void WriteTestState(std::ostream& out) const override;
    void SetStateChanged(std::function<void()> changed) override { m_stateChanged = std::move(changed); }

private:
    // A change of the design's mode (by its command, undo or redo) brings its workspace.
    void OnChange(VQChangeObject* sender, int code, void* parameter) override;
    void OnDesignChanged(VQDesignerDoc* design);
    void PublishForStudio();
    // The design's operating mode (0 asset management, 1 sample presentation) and the
    // view's page of that mode: the theme settings or the stage.
    void ShowMode(int32_t mode);
    // The frame's first arrangement: the current workspace's saved layout, or on the
    // first run each workspace's default panes, saved.
    void BuildInitialLayout();
    // The first run's arrangement of each workspace, saved, and the current one's shown.
    void SaveDefaultWorkspaces();
    // The workspace, main category and view page of the design's mode.
    void ApplyModeWorkspace();
    int32_t DesignMode() const;

    std::string m_themesFolder;
    VQDesignerDoc* m_design = nullptr;
    std::unique_ptr<VQDesignerTrace> m_trace;
    std::unique_ptr<VQAppOutputToolbar> m_output;
    std::unique_ptr<VQAppThemeAssetToolbar> m_assets;
    VQAppThemeFrame* m_frame = nullptr;
    // The default arrangements were made for this frame (none was saved).
    bool m_madeDefaults = false;
    VQAppThemeSettingsView* m_settings = nullptr;  // the frame's view owns it
    std::string m_published;
    VQStudioAddOnServices m_services;
    std::unique_ptr<VQDesignWorkspaces> m_workspaces;
    std::unique_ptr<VQDesignerThemeAspects> m_themeAspects;
    VQCAssetTheme* m_listenedTheme = nullptr;
    std::function<void()> m_stateChanged;
};
