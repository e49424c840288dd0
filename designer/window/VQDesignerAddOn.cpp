#include "designer/window/VQDesignerAddOn.h"

#include <algorithm>
#include <cstdio>

#include "assets/theme/VQCAssetTheme.h"
#include "designer/document/VQDesignerDoc.h"
#include "designer/trace/VQDesignerTrace.h"
#include "designer/window/VQAppOutputToolbar.h"
#include "designer/window/VQAppThemeAssetToolbar.h"
#include "designer/window/VQAppThemeSettingsView.h"
#include "platform/toolkit/VQToolkit.h"
#include "studio/shell/commands/VQCommandDispatcher.h"
#include "studio/shell/commands/VQCommandIds.h"
#include "studio/shell/commands/VQCommandTable.h"
#include "studio/shell/window/VQAppThemeFrame.h"

VQDesignerAddOn::VQDesignerAddOn(std::string themesFolder) : m_themesFolder(std::move(themesFolder)) {}

VQDesignerAddOn::~VQDesignerAddOn() = default;

VQThemeDocumentHooks VQDesignerAddOn::GetDocumentHooks() {
    VQThemeDocumentHooks hooks;
    hooks.make = [](VQDocumentHost& host) -> std::unique_ptr<VQAppThemeDoc> {
        return std::make_unique<VQDesignerDoc>(host);
    };
    hooks.changed = [this](VQAppThemeDoc* document) { OnDesignChanged(dynamic_cast<VQDesignerDoc*>(document)); };
    return hooks;
}

void VQDesignerAddOn::OnDesignChanged(VQDesignerDoc* design) {
    if (m_design) m_design->SetOutputListener({});
    m_design = design;
    // The theme's scripts trace into the design's output while one is open (the engine
    // is there then; it goes after the last design).
    if (!m_design) {
        m_trace.reset();
    } else if (!m_trace) {
        m_trace = std::make_unique<VQDesignerTrace>();
    }
    if (m_design)
        m_design->SetOutputListener([this](int level, bool raise) {
            if (m_output) m_output->OnReport(level, raise);
            if (m_stateChanged) m_stateChanged();
        });
    if (m_output) m_output->Attach(m_design);
    if (m_settings) m_settings->Attach(m_design ? m_design->GetTheme() : nullptr);
    if (m_assets) m_assets->SetThemeAsset(m_design ? m_design->GetTheme() : nullptr);
}

std::vector<VQToolkitMenu> VQDesignerAddOn::GetMenus() const {
    using namespace VQDesignerCommands;
    return {VQToolkitMenu{"&Theme",
                          {{VQCommandTable::MenuLabel(kAssetManagement), kAssetManagement, true},
                           {VQCommandTable::MenuLabel(kSamplePresentation), kSamplePresentation, true},
                           {"", 0},
                           {VQCommandTable::MenuLabel(kPublishForStudio), kPublishForStudio},
                           {"", 0},
                           {VQCommandTable::MenuLabel(kOutputBar), kOutputBar, true},
                           {VQCommandTable::MenuLabel(kThemeAssetBar), kThemeAssetBar, true}}}};
}

void VQDesignerAddOn::BindCommands(VQCommandDispatcher& dispatcher) {
    dispatcher.Bind(VQDesignerCommands::kPublishForStudio, [this](uint32_t) { PublishForStudio(); });
    dispatcher.Bind(VQDesignerDoc::kCommandAssetManagement,
                    [this](uint32_t) { ShowMode(VQDesignerDoc::kModeAssetManagement); });
    dispatcher.Bind(VQDesignerDoc::kCommandSamplePresentation,
                    [this](uint32_t) { ShowMode(VQDesignerDoc::kModeSamplePresentation); });
    dispatcher.Bind(VQDesignerCommands::kThemeAssetBar, [this](uint32_t) {
        if (m_assets) m_assets->Toggle();
    });
    dispatcher.Bind(VQDesignerCommands::kOutputBar, [this](uint32_t) {
        if (m_output) m_output->Toggle();
    });
}

void VQDesignerAddOn::ShowMode(int32_t mode) {
    if (!m_design) return;
    m_design->SetOperatingMode(mode);
    if (m_frame)
        m_frame->GetView().ShowPage(m_design->GetThemeMode() == VQDesignerDoc::kModeSamplePresentation
                                        ? VQAppThemeView::kStagePage
                                        : VQAppThemeView::kThemeSelectionPage);
    if (m_stateChanged) m_stateChanged();
}

void VQDesignerAddOn::OnThemeFrameMade(VQAppThemeFrame& frame) {
    m_frame = &frame;
    // The Designer has no theme selection: its page holds the theme settings.
    auto settings =
        std::make_unique<VQAppThemeSettingsView>(frame.GetView().GetPageWindow(VQAppThemeView::kThemeSelectionPage));
    m_settings = settings.get();
    m_settings->Attach(m_design ? m_design->GetTheme() : nullptr);
    frame.GetView().SetPageContent(VQAppThemeView::kThemeSelectionPage, std::move(settings));
    int32_t width = 0, height = 0;
    const VQToolkitRect centre = frame.GetDock().GetCentreRect();
    width = std::max(1, centre.width);
    height = std::max(1, centre.height);
    m_output = std::make_unique<VQAppOutputToolbar>(frame.GetDock(), width, std::min(height / 4, 300));
    m_output->Attach(m_design);
    m_assets = std::make_unique<VQAppThemeAssetToolbar>(frame.GetDock(), std::min(width / 3, 410), height);
    m_assets->SetRefilled([this] {
        if (m_stateChanged) m_stateChanged();
    });
    m_assets->SetThemeAsset(m_design ? m_design->GetTheme() : nullptr);
    frame.GetDock().Update();
}

void VQDesignerAddOn::OnThemeFrameClosing() {
    m_output.reset();
    m_assets.reset();
    if (m_settings) m_settings->Attach(nullptr);
    m_settings = nullptr;
    m_frame = nullptr;
}

void VQDesignerAddOn::PublishForStudio() {
    if (!m_design) return;
    VQString published, error;
    if (!m_design->PublishForStudio(m_themesFolder, published, error)) {
        fprintf(stderr, "Publish for Studio failed: %s\n", error.ToUtf8().c_str());
        VQToolkitMessageBox(nullptr, "The theme could not be published for the Studio: " + error.ToUtf8(),
                            GetProductName(), VQToolkitMessageKind::error);
        return;
    }
    m_published = published.ToUtf8();
    if (m_stateChanged) m_stateChanged();
    VQToolkitMessageBox(nullptr, "The theme was published for the Studio as " + m_published + ".", GetProductName(),
                        VQToolkitMessageKind::information);
}

void VQDesignerAddOn::WriteTestState(std::ostream& out) const {
    out << "design " << (m_design ? 1 : 0) << "\n";
    if (m_design) out << "design-mode " << m_design->GetThemeMode() << "\n";
    if (m_design && m_design->GetTheme()) out << "theme-name " << m_design->GetTheme()->GetName().ToUtf8() << "\n";
    if (m_output) m_output->WriteState(out);
    if (m_assets) m_assets->WriteState(out);
    if (!m_published.empty()) out << "published " << m_published << "\n";
}
