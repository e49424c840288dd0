#include "studio/shell/programs/VQStudioThemeDocument.h"

#include "assets/core/VQAssetHost.h"
#include "assets/theme/VQCAssetTheme.h"
#include "presentation/renderer/VQPresentationRenderer.h"
#include "presentation/studio/VQCPresentation.h"
#include "studio/document/document/VQAppThemeDoc.h"
#include "studio/document/publish/VQPublishImage.h"
#include "studio/document/publish/VQPublishOptionCommands.h"
#include "studio/shell/app/VQAppSlotContent.h"
#include "studio/shell/frame/VQFrameDrop.h"
#include "studio/shell/ribbon/VQRibbonThemeCategories.h"
#include "studio/shell/stage/VQStageWindow.h"
#include "studio/shell/themes/VQThemeIndex.h"

namespace {

VQStudioPaneMaker gPaneMaker = nullptr;

// The asset kind of files imported by a drop or the import command.
constexpr int32_t kImportKind = 1;
// Undo and redo of the newest step (the ribbon button itself, no entry picked in its list).
constexpr int kOneStep = -1;

std::string FileNameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

class IndexLocator : public VQThemeLocator {
public:
    explicit IndexLocator(const VQThemeIndex& index) : m_index(index) {}
    std::string FindThemeFile(const VQUniqueID& id, uint32_t major, uint32_t minor) const override {
        return m_index.FindThemeFile(id, major, minor);
    }

private:
    const VQThemeIndex& m_index;
};

// The document's questions and messages, answered by the program.
class DocumentHost : public VQDocumentHost {
public:
    explicit DocumentHost(VQStudioDocumentServices& services)
        : m_services(services), m_locator(services.GetThemeIndex()) {}

    Answer ShowMessage(uint32_t, const VQString& text, Icon icon, Buttons buttons) override {
        return m_services.ShowMessage(text.ToUtf8(), buttons, icon);
    }
    void ShowOneTimeNotice(uint32_t, uint32_t flagBit, const VQString& text, Icon icon) override {
        m_services.ShowOneTimeNotice(flagBit, text.ToUtf8(), icon);
    }
    Answer AskSaveChanges(const VQString& title) override {
        return m_services.ShowMessage("Save changes to " + title.ToUtf8() + "?", Buttons::kYesNoCancel,
                                      Icon::kExclamation);
    }
    bool ChooseSavePath(VQString& path, bool) override {
        std::string chosen = path.ToUtf8();
        if (!m_services.ChooseSavePath(chosen)) return false;
        path = VQString::FromUtf8(chosen);
        return true;
    }
    int32_t GetSettingsInt(const char16_t* name, int32_t defaultValue) override {
        return m_services.GetSettingsInt(VQString(name), defaultValue);
    }
    void WriteSettingsInt(const char16_t* name, int32_t value) override {
        m_services.WriteSettingsInt(VQString(name), value);
    }
    const VQThemeLocator* GetThemeLocator() const override { return &m_locator; }
    void ShowProgress(const VQString& text, bool endless) override {
        m_services.ShowProgress(true, endless);
        const std::string line = text.ToUtf8();
        m_services.SetProgress(0, &line);
    }
    void SetProgress(int32_t percent) override { m_services.SetProgress(percent, nullptr); }
    void HideProgress() override { m_services.ShowProgress(false, false); }
    // The ribbon's answers to the change router: an asset's description replaced builds
    // its category again, a design element refreshed its "Actions" category, and an asset
    // or a design element going away takes its categories and their ids with it.
    void React(VQDocumentReaction reaction, VQChangeObject* sender, void*) override {
        VQRibbonThemeCategories* ribbon = m_services.GetRibbonThemeCategories();
        if (!ribbon) return;
        switch (reaction) {
            case VQDocumentReaction::kBuildCustomActionCategory: ribbon->OnDescriptionReplaced(sender); break;
            case VQDocumentReaction::kRebuildActionsCategory: ribbon->OnDesignElementRefreshed(sender); break;
            case VQDocumentReaction::kForgetRibbonCategory: ribbon->OnAssetGoingAway(sender); break;
            default: break;
        }
    }

private:
    VQStudioDocumentServices& m_services;
    IndexLocator m_locator;
};

// The asset model's notices and questions (imports ask before merging names).
class AssetHost : public VQAssetHost {
public:
    explicit AssetHost(VQStudioDocumentServices& services) : m_services(services) {}
    void ShowOneTimeNotice(uint32_t warningBit, const VQString& text, const VQString&, VQMessageButtons,
                           VQMessageIcon icon) override {
        m_services.ShowOneTimeNotice(warningBit, text.ToUtf8(), icon);
    }
    void ShowMessage(const VQString& text, VQMessageIcon icon) override {
        m_services.ShowMessage(text.ToUtf8(), VQMessageButtons::kOk, icon);
    }
    VQMessageAnswer AskQuestion(uint32_t, const VQString& text, const VQString&) override {
        return m_services.ShowMessage(text.ToUtf8(), VQMessageButtons::kYesNo, VQMessageIcon::kExclamation);
    }

private:
    VQStudioDocumentServices& m_services;
};

class ThemeDocumentSlot : public VQStudioDocumentSlot {
public:
    explicit ThemeDocumentSlot(VQStudioDocumentServices& services)
        : m_services(services), m_host(services), m_assetHost(services) {
        m_previousAssetHost = VQSetAssetHost(&m_assetHost);
    }
    ~ThemeDocumentSlot() override {
        Close();
        VQSetAssetHost(m_previousAssetHost);
    }

    bool Open(const std::string& path) override {
        // The open document goes only once the new one has been read.
        if (m_document && !CanClose()) return false;
        auto document = std::make_unique<VQAppThemeDoc>(m_host);
        const VQString file = VQString::FromUtf8(path);
        if (VQIsThemeFileName(path)) {
            // A theme file starts a new presentation on the theme and its sample.
            if (!document->LoadThemeFile(file, true, true)) return false;
            document->SetTitle(VQString(u"Untitled"));
        } else if (!document->OnOpenDocument(file)) {
            return false;
        }
        // The document read has built the categories of its theme already: those of the
        // old one go as its assets do, one by one.
        CloseDocument();
        m_document = std::move(document);
        m_document->Activate(true);
        return true;
    }
    bool IsOpen() const override { return m_document != nullptr; }
    bool IsOpenAt(const std::string& path) const override {
        return m_document && !m_document->GetPathName().IsEmpty() && m_document->GetPathName().ToUtf8() == path;
    }
    std::string GetTitle() const override { return m_document ? m_document->GetTitle().ToUtf8() : std::string(); }
    std::string GetPath() const override { return m_document ? m_document->GetPathName().ToUtf8() : std::string(); }
    int32_t GetOperatingMode() const override { return m_document ? m_document->GetOperatingMode() : -1; }
    bool CanClose() override { return !m_document || m_document->CanCloseFrame(); }
    void Close() override {
        if (!m_document) return;
        CloseDocument();
        // No theme is open: whatever category of one is left goes, with its ids.
        if (VQRibbonThemeCategories* ribbon = m_services.GetRibbonThemeCategories()) ribbon->ForgetAll();
    }

    bool Save() override {
        if (!m_document) return false;
        const VQString path = m_document->GetPathName();
        return m_document->DoSave(path.IsEmpty() ? nullptr : &path, true);
    }
    bool SaveAs() override { return m_document && m_document->DoSave(nullptr, true); }

    bool CanUndo() const override { return m_document && m_document->CanUndo(); }
    bool CanRedo() const override { return m_document && m_document->CanRedo(); }
    void Undo() override {
        if (CanUndo()) m_document->OnUndo(kOneStep);
    }
    void Redo() override {
        if (CanRedo()) m_document->OnRedo(kOneStep);
    }

    std::string ProposedPublishName(const std::string& suffixAndExtension) const override {
        if (!m_document) return {};
        return m_document->ProposedPublishName(VQString::FromUtf8(suffixAndExtension)).ToUtf8();
    }
    bool Publish(VQPublishTarget target, const std::string& path, std::string& reason) override {
        if (!m_document) return VQStudioDocumentSlot::Publish(target, path, reason);
        VQPublishFailure failure;
        bool written = false;
        switch (target) {
            case VQPublishTarget::viewer: written = m_document->WriteViewerFile(path, &failure); break;
            case VQPublishTarget::projector: written = m_document->WriteProjectorExecutable(path, &failure); break;
            case VQPublishTarget::takeAway: written = m_document->PublishWayfoldExecutable(path, &failure); break;
            case VQPublishTarget::flash: written = m_document->WriteFlashMovie(path, &failure); break;
        }
        reason = failure.reason.ToUtf8();
        return written;
    }

    bool TogglePublishOption(uint32_t command) override {
        return m_document && VQPublishOptionCommands::Toggle(*m_document, command);
    }
    std::optional<std::pair<bool, bool>> GetPublishOptionState(uint32_t command) const override {
        if (!m_document) return std::nullopt;
        const VQPublishOptionCommands::State state = VQPublishOptionCommands::GetState(*m_document, command);
        return std::pair{state.enabled, state.checked};
    }
    void SetOperatingMode(int32_t mode) override {
        if (VQCPresentation* presentation = m_document ? m_document->GetPresentation() : nullptr)
            presentation->SetOperatingMode(mode);
    }
    VQRenderer* GetStageRenderer() const override { return m_document ? m_document->GetRenderer() : nullptr; }
    bool ApplyTheme(const std::string& path, bool withSample) override {
        if (!m_document) return false;
        // The document reads the file into fresh objects first: a failure leaves it as
        // it was, and its report says why.
        if (!m_document->LoadThemeFile(VQString::FromUtf8(path), withSample, true)) return false;
        m_document->SetModifiedFlag(true);
        return true;
    }
    bool IsOnTheme(const VQUniqueID& themeId) const override {
        const VQCAssetTheme* theme = m_document ? m_document->GetTheme() : nullptr;
        return theme && theme->GetThemeId() == themeId;
    }

    void BeginImport() override {
        m_imported = false;
        m_services.ShowProgress(true, true);
    }
    bool ImportFile(const std::string& path) override { return ImportFileInto(path, nullptr); }
    // Into a category of the presentation's media (a drop on the gallery), or where the
    // theme routes it (null).
    bool ImportFileInto(const std::string& path, VQCAsset* category) {
        VQCAssetTheme* theme = m_document ? m_document->GetTheme() : nullptr;
        if (!theme) return false;
        const std::string text = "Loading Asset: \"" + FileNameOf(path) + "\"";
        m_services.SetProgress(0, &text);
        const bool imported =
            theme->ImportSourceFile(VQString::FromUtf8(path), kImportKind, category, nullptr, false, false);
        m_imported = m_imported || imported;
        return imported;
    }
    void EndImport() override {
        m_services.ShowProgress(false, false);
        if (m_imported && m_document) m_document->ReloadPresentation();
        m_imported = false;
    }

    std::unique_ptr<VQStudioStagePane> MakeStagePane(VQStudioStagePaneHost& host) override {
        if (!m_document || !m_document->GetPresentation()) return nullptr;
        auto stage = std::make_unique<VQStageWindow>(host, *m_document, host.GetPlayerVersionText());
        stage->SetNoticeHandler([this](uint32_t flagBit, const VQString& text) {
            m_services.ShowOneTimeNotice(flagBit, text.ToUtf8(), VQMessageIcon::kInformation);
        });
        return stage;
    }

    std::unique_ptr<VQAppSlotContent> MakePaneContent(VQDocumentPane pane, VQToolkitDialog& window,
                                                      VQStudioPaneHost& host) override {
        if (!m_document || !gPaneMaker) return nullptr;
        VQStudioPaneServices services;
        services.showMessage = [this](const std::string& text) {
            m_services.ShowMessage(text, VQMessageButtons::kOk, VQMessageIcon::kStop);
        };
        services.importFiles = [this](const std::vector<std::string>& paths, VQCAsset* category) {
            BeginImport();
            for (const std::string& path : paths) ImportFileInto(path, category);
            EndImport();
        };
        return gPaneMaker(pane, window, host, *m_document, services);
    }

private:
    void CloseDocument() {
        if (!m_document) return;
        m_document->OnCloseDocument();
        m_document.reset();
    }

    VQStudioDocumentServices& m_services;
    DocumentHost m_host;
    AssetHost m_assetHost;
    VQAssetHost* m_previousAssetHost = nullptr;
    std::unique_ptr<VQAppThemeDoc> m_document;
    bool m_imported = false;
};

}  // namespace

void VQSetStudioPaneMaker(VQStudioPaneMaker maker) { gPaneMaker = maker; }

std::unique_ptr<VQStudioDocumentSlot> VQMakeStudioThemeDocument(VQStudioDocumentServices& services) {
    return std::make_unique<ThemeDocumentSlot>(services);
}
