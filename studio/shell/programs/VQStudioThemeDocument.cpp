/*
 * Keeps the Studio's one open theme document and carries the shell's calls to it, from opening and
 * saving to publishing, sharing, imports and the panes. Calls go down through the slot to the
 * document; the document's questions, progress and change reactions come back up through a host
 * object to the program's services, and the asset model reports through a second host that is
 * installed globally while the slot lives. A new document is read completely before the old one is
 * closed, so a failed read leaves the open one in place. Text is UTF-8 on the shell's side and
 * VQString on the document's.
 */
#include "studio/shell/programs/VQStudioThemeDocument.h"

#include <memory>

#include "assets/core/VQAssetHost.h"
#include "assets/theme/VQCAssetTheme.h"
#include "foundation/image/VQMemoryDIB.h"
#include "foundation/io/VQMemoryFile.h"
#include "players/takeaway/VQTakeAwayRecord.h"
#include "presentation/playback/VQPresentationPlaybackPoint.h"
#include "presentation/renderer/VQPresentationRenderer.h"
#include "presentation/studio/VQCPresentation.h"
#include "studio/document/document/VQAppThemeDoc.h"
#include "studio/document/publish/VQPublishDictionary.h"
#include "studio/document/publish/VQPublishFlash.h"
#include "studio/document/publish/VQPublishImage.h"
#include "studio/document/publish/VQPublishOptionCommands.h"
#include "studio/document/publish/VQPublishPreview.h"
#include "studio/document/publish/sharing/VQSharingStrings.h"
#include "studio/document/publish/sharing/VQSharingUpload.h"
#include "studio/shell/app/VQAppSlotContent.h"
#include "studio/shell/commands/VQCommandIds.h"
#include "studio/shell/frame/VQFrameDrop.h"
#include "studio/shell/ribbon/VQRibbonThemeCategories.h"
#include "studio/shell/stage/VQStageWindow.h"
#include "studio/shell/themes/VQThemeIndex.h"
#include "studio/shell/timeline/VQAppTimelineToolbar.h"
#include "swf/text/VQRenderFontDef.h"

namespace {

// One maker for the whole program, set through VQSetStudioPaneMaker. While it is null,
// MakePaneContent gives no pane content.
VQStudioPaneMaker gPaneMaker = nullptr;

// The asset kind of files imported by a drop or the import command.
constexpr int32_t kImportKind = 1;

std::vector<std::string> Utf8(const std::vector<VQString>& texts) {
    std::vector<std::string> converted;
    converted.reserve(texts.size());
    for (const VQString& text : texts) converted.push_back(text.ToUtf8());
    return converted;
}

// Lets a document look up theme files in the program's index. It keeps a reference, so the index
// must outlive the slot whose host holds this locator.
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
    // The theme index is fetched here, once, so the services must already have it when the slot is
    // made; an index put in its place later would not be seen.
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
    // The path works both ways: it goes in as the proposal for the dialog and comes back as the
    // choice. When the user declines, it keeps the value it came with.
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
    // The progress display is switched on before its text is set. An empty text ends the call
    // early, so no text and no position are sent. The line is passed by address and lives just for
    // the call, so the service must not keep the pointer.
    void ShowProgress(const VQString& text, bool endless) override {
        m_services.ShowProgress(true, endless);
        if (text.IsEmpty()) return;
        const std::string line = text.ToUtf8();
        m_services.SetProgress(0, &line);
    }
    void SetCurrentSceneText(uint32_t number, const VQString& name) override {
        m_services.SetCurrentSceneText(number, name.ToUtf8());
    }
    void SetCurrentActText(const VQString& name) override { m_services.SetCurrentActText(name.ToUtf8()); }
    // A null text means that this call brings a new position and no new line; SetProgressText is
    // the one that sends both.
    void SetProgress(int32_t percent) override { m_services.SetProgress(percent, nullptr); }
    void HideProgress() override { m_services.ShowProgress(false, false); }
    void SetProgressText(const VQString& text, int32_t percent) override {
        const std::string line = text.ToUtf8();
        m_services.SetProgress(percent, &line);
    }
    // The chosen paths are added behind whatever the list already holds, and a declined dialog
    // leaves the list as it was.
    bool ChooseImportFiles(const VQString& filter, const VQString&, std::vector<VQString>& paths) override {
        std::vector<std::string> chosen;
        if (!m_services.ChooseImportFiles(filter.ToUtf8(), chosen)) return false;
        for (const std::string& path : chosen) paths.push_back(VQString::FromUtf8(path));
        return true;
    }
    void SetImportFolder(const VQString& folder) override { m_services.SetImportFolder(folder.ToUtf8()); }
    // The views' answers to the change router: the stage's playback stopped when an import
    // begins, the stage after an import, the undo lists, the sequencer after an action's
    // length changed, the stage's zoom after the scene changed. The ribbon's: an asset's
    // description replaced builds its category again, a design element refreshed its
    // "Actions" category, and an asset or a design element going away takes its categories
    // and their ids with it.
    void React(VQDocumentReaction reaction, VQChangeObject* sender, void*) override {
        // The reactions up to the timeline's are answered by the services and return at once, so
        // they work without a ribbon. The ones that need the ribbon come after the null test
        // further down; a new reaction that does not need it belongs above that test.
        if (reaction == VQDocumentReaction::kBeginAssetImport) {
            m_services.StopDocumentPlayback();
            return;
        }
        if (reaction == VQDocumentReaction::kRendererReloaded ||
            reaction == VQDocumentReaction::kStageRendererReturned) {
            m_services.RefreshDocumentStage();
            return;
        }
        if (reaction == VQDocumentReaction::kRefreshUndoLists) {
            m_services.UndoListsChanged();
            return;
        }
        if (reaction == VQDocumentReaction::kUpdateStatusPanes) {
            m_services.StatusPanesChanged();
            return;
        }
        if (reaction == VQDocumentReaction::kResetZoom) {
            m_services.ResetStageZoom();
            return;
        }
        if (reaction == VQDocumentReaction::kRefreshTimeline) {
            m_services.RefreshDocumentTimeline();
            return;
        }
        // Fetched anew for each reaction, and it may be null. The three cases below hand on the
        // sender, the object whose categories are to be built again or dropped; other reactions
        // end here without effect.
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
    // The answer is dropped: the box has just an OK button, so there is nothing to report back to
    // the asset model.
    void ShowMessage(const VQString& text, VQMessageIcon icon) override {
        m_services.ShowMessage(text.ToUtf8(), VQMessageButtons::kOk, icon);
    }
    VQMessageAnswer AskQuestion(uint32_t, const VQString& text, const VQString&) override {
        return m_services.ShowMessage(text.ToUtf8(), VQMessageButtons::kYesNo, VQMessageIcon::kExclamation);
    }

private:
    VQStudioDocumentServices& m_services;
};

// The slot owns the document, the upload and both hosts. One document is open at a time, and
// m_document being null is the single sign that none is. Panes, preview and upload all lean on
// that document, so replacing or closing it must go through CloseDocument, which lets go of them
// in the right order.
class ThemeDocumentSlot : public VQStudioDocumentSlot {
public:
    ThemeDocumentSlot(VQStudioDocumentServices& services, VQThemeDocumentHooks hooks)
        : m_services(services), m_host(services), m_assetHost(services), m_hooks(std::move(hooks)) {
        // The asset host is global, so the one in force before is remembered and put back by the
        // destructor. If two slots ever live at once, they must go in the reverse order of their
        // making, or the wrong host is restored.
        m_previousAssetHost = VQSetAssetHost(&m_assetHost);
    }
    ~ThemeDocumentSlot() override {
        // The document is closed while this slot's asset host is still installed, so notices
        // raised during closing reach the program. The host is a member, so the global pointer
        // must be turned away from it before the members are destroyed.
        Close();
        VQSetAssetHost(m_previousAssetHost);
    }

    // The new document is built and read beside the old one, and each failure returns before
    // CloseDocument, leaving the old one open and active. For that short time two documents exist
    // on the same host, so the host's reactions can come from either.
    bool OpenFile(const std::string& path, VQSaveQuestion question) override {
        // The open document goes only once the new one has been read.
        if (!AgreeToReplace(question)) return false;
        std::unique_ptr<VQAppThemeDoc> document =
            m_hooks.make ? m_hooks.make(m_host) : std::make_unique<VQAppThemeDoc>(m_host);
        const VQString file = VQString::FromUtf8(path);
        if (VQIsThemeFileName(path)) {
            // A theme file starts a new presentation on the theme and its sample.
            if (!document->LoadThemeFile(file, true, true)) return false;
            // A presentation started from a theme file has not been saved, so it gets a neutral
            // title rather than the theme file's name.
            document->SetTitle(VQString(u"Untitled"));
        } else if (!document->OnOpenDocument(file)) {
            return false;
        }
        // The document read has built the categories of its theme already: those of the
        // old one go as its assets do, one by one.
        CloseDocument();
        m_document = std::move(document);
        m_document->Activate(true);
        // With a document open before, the hook has been called twice by now: with null from
        // CloseDocument, then with the new document. For the first document there is no null call,
        // because CloseDocument returns early.
        if (m_hooks.changed) m_hooks.changed(m_document.get());
        return true;
    }
    // Follows the same order as OpenFile: agree, build, and close the old document once the new
    // one stands. If OnNewDocument fails, the old document stays.
    bool MakeNew(VQSaveQuestion question) override {
        if (!AgreeToReplace(question)) return false;
        std::unique_ptr<VQAppThemeDoc> document =
            m_hooks.make ? m_hooks.make(m_host) : std::make_unique<VQAppThemeDoc>(m_host);
        if (!document->OnNewDocument()) return false;
        CloseDocument();
        m_document = std::move(document);
        m_document->Activate(true);
        if (m_hooks.changed) m_hooks.changed(m_document.get());
        return true;
    }
    bool IsOpen() const override { return m_document != nullptr; }
    // The paths are compared as exact text, so another spelling of the same file does not match. A
    // document not yet saved has an empty path and matches nothing, not even an empty argument.
    bool IsOpenAt(const std::string& path) const override {
        return m_document && !m_document->GetPathName().IsEmpty() && m_document->GetPathName().ToUtf8() == path;
    }
    std::string GetTitle() const override { return m_document ? m_document->GetTitle().ToUtf8() : std::string(); }
    std::string GetPath() const override { return m_document ? m_document->GetPathName().ToUtf8() : std::string(); }
    // With no document the mode is -1, so callers must test for it before using the value as a
    // mode.
    int32_t GetOperatingMode() const override { return m_document ? m_document->GetOperatingMode() : -1; }
    // May put the save question to the user through the document. Close itself does not ask, so a
    // caller that wants the question calls this first and closes on true.
    bool CanClose() override { return !m_document || m_document->CanCloseFrame(); }
    void Close() override {
        if (!m_document) return;
        CloseDocument();
        // No theme is open: whatever category of one is left goes, with its ids.
        if (VQRibbonThemeCategories* ribbon = m_services.GetRibbonThemeCategories()) ribbon->ForgetAll();
    }

    // A document without a path is saved with a null path, which makes the call the same as the
    // one from SaveAs.
    bool Save() override {
        if (!m_document) return false;
        const VQString path = m_document->GetPathName();
        return m_document->DoSave(path.IsEmpty() ? nullptr : &path, true);
    }
    bool SaveAs() override { return m_document && m_document->DoSave(nullptr, true); }

    bool CanUndo() const override { return m_document && m_document->CanUndo(); }
    bool CanRedo() const override { return m_document && m_document->CanRedo(); }
    // The picked value goes to the document as it is; the CanUndo test keeps a command that
    // arrives with an empty undo list, or with no document, from reaching it.
    void Undo(int32_t picked) override {
        if (CanUndo()) m_document->OnUndo(picked);
    }
    void Redo(int32_t picked) override {
        if (CanRedo()) m_document->OnRedo(picked);
    }
    std::vector<std::string> GetUndoNames() const override {
        return m_document ? Utf8(m_document->GetUndoNames()) : std::vector<std::string>();
    }
    std::vector<std::string> GetRedoNames() const override {
        return m_document ? Utf8(m_document->GetRedoNames()) : std::vector<std::string>();
    }

    std::string ProposedPublishName(const std::string& suffixAndExtension) const override {
        if (!m_document) return {};
        return m_document->ProposedPublishName(VQString::FromUtf8(suffixAndExtension)).ToUtf8();
    }
    // With no document the base class answers and fills in the reason. Otherwise each target
    // writes its own kind of file, and the reason is overwritten afterwards even on success, so
    // callers should go by the returned value and not by whether the reason is empty.
    bool Publish(VQPublishTarget target, const std::string& path, std::string& reason) override {
        if (!m_document) return VQStudioDocumentSlot::Publish(target, path, reason);
        VQPublishFailure failure;
        bool written = false;
        switch (target) {
        case VQPublishTarget::viewer: written = m_document->WriteViewerFile(path, &failure); break;
        case VQPublishTarget::projector: written = m_document->WriteProjectorExecutable(path, &failure); break;
        case VQPublishTarget::takeAway: {
            // What the publish preview shows is what the audience gets.
            VQTakeAwayRecord shown;
            // The record is passed on when a preview window is set and its record could be read.
            // In other cases the publisher gets null and works without one.
            const bool previewed = m_preview && VQPublishPreview::RecordOf(*m_preview, shown);
            written = m_document->PublishWayfoldExecutable(path, &failure, previewed ? &shown : nullptr);
            break;
        }
        case VQPublishTarget::flash: written = m_document->WriteFlashMovie(path, &failure); break;
        }
        reason = failure.reason.ToUtf8();
        return written;
    }

    // Fills the window from the document's default take-away but does not remember the window.
    // SetPublishPreview does that, and Publish then uses what the window shows.
    bool LoadPublishPreview(VQTakeAwayWindowModel& window, std::string& problem) override {
        if (!m_document) return VQStudioDocumentSlot::LoadPublishPreview(window, problem);
        VQString why;
        const bool loaded = VQPublishPreview::LoadDefaultTakeAway(m_document->GetPublishContext(), window, &why);
        // The take-away's scene pictures were drawn with the stage's renderer.
        m_document->ReturnStageRenderer();
        // This test comes after the renderer is given back, so the stage gets it again whether or
        // not the preview could be loaded.
        if (loaded) return true;
        problem = why.ToUtf8();
        return false;
    }
    // The window is not owned. Whoever destroys it must first pass null here, since Publish reads
    // through this pointer; CloseDocument also clears it.
    void SetPublishPreview(VQTakeAwayWindowModel* window) override { m_preview = window; }

    bool TogglePublishOption(uint32_t command) override {
        return m_document && VQPublishOptionCommands::Toggle(*m_document, command);
    }
    // The pair is enabled first, then checked. No value at all means that no document is open,
    // which differs from an option that is disabled.
    std::optional<std::pair<bool, bool>> GetPublishOptionState(uint32_t command) const override {
        if (!m_document) return std::nullopt;
        const VQPublishOptionCommands::State state = VQPublishOptionCommands::GetState(*m_document, command);
        return std::pair{state.enabled, state.checked};
    }
    std::optional<VQPublishSettingsValues> GetPublishSettings() const override {
        const VQCPresentation* p = m_document ? m_document->GetPresentation() : nullptr;
        if (!p) return std::nullopt;
        VQPublishSettingsValues values;
        values.printTitle = p->GetPrintTitle().ToUtf8();
        values.titleFont = p->GetTitleFontFace().ToUtf8();
        values.bodyFont = p->GetBodyFontFace().ToUtf8();
        values.titleSize = p->GetTitleFontSize();
        values.bodySize = p->GetBodyFontSize();
        // The presentation keeps R << 24 | G << 16 | B << 8 | A.
        values.titleColor = p->GetTitleColor() >> 8;
        values.bodyColor = p->GetBodyColor() >> 8;
        values.printLayout = p->GetPrintLayout();
        values.takeAwayLayout = p->GetTakeAwayLayout();
        return values;
    }
    bool SetPublishSetting(uint32_t command, const VQPublishSettingValue& value) override {
        if (!m_document) return false;
        namespace Options = VQPublishOptionCommands;
        using namespace VQPublishCommands;
        const VQString text = VQString::FromUtf8(value.text);
        // Title is the fallback for every command that is not one of the three body ones. That
        // does no harm to the layout and title text commands, which do not use this value, but a
        // new body command must be added to this test.
        const Options::PrintText which = command == kBodyFont || command == kBodySize || command == kBodyColor
                                             ? Options::PrintText::body
                                             : Options::PrintText::title;
        // A colour button's 0xRRGGBB as the COLORREF the document takes (red in the low byte).
        const uint32_t colorRef = (value.color >> 16 & 0xFF) | (value.color & 0xFF00) | (value.color & 0xFF) << 16;
        // Each command reads one part of the value: the text for titles, fonts and sizes, the
        // colour for the colour buttons, the index for the layouts. The size arrives as text and
        // is left to the option code to read. Taking 0x336699 as the colour, colorRef is 0x996633.
        switch (command) {
        case kTitleText: return Options::SetPrintTitle(*m_document, text);
        case kTitleFont:
        case kBodyFont: return Options::SetInstalledFontFace(*m_document, which, text);
        case kTitleSize:
        case kBodySize: return Options::SetFontSizeText(*m_document, which, text);
        case kTitleColor:
        case kBodyColor: return Options::SetTextColor(*m_document, which, colorRef);
        case kPrintLayout: return Options::SelectPrintLayout(*m_document, value.index);
        case kWayfoldLayout: return Options::SelectTakeAwayLayout(*m_document, value.index);
        default: return false;
        }
    }
    // Must run before the sharing calls are of use: IsSharingConfigured, the page addresses and
    // the upload all work from the service read here. New settings replace it as a whole.
    void SetSharingSettings(const VQSettingsStore& store, const VQString& profileKey) override {
        m_sharingService = VQSharingService::FromSettings(store, profileKey);
    }
    // The service is tested before the account, so its note wins when both are lacking. The
    // account file is read again on each call, so an account saved meanwhile counts at once. On
    // true the text in whyNot is left as it was.
    bool IsSharingConfigured(std::string& whyNot) const override {
        VQSharingAccount account;
        if (!m_sharingService.IsUsable()) whyNot = VQSharingNoteText(VQSharingNote::kNotConfigured).ToUtf8();
        else if (!account.Load(VQSharingAccount::DefaultFilePath()) || !account.IsComplete())
            whyNot = VQSharingNoteText(VQSharingNote::kNoAccount).ToUtf8();
        else return true;
        return false;
    }
    std::string GetSharingPageAddress(bool application) const override {
        return application ? m_sharingService.applicationPage : m_sharingService.AccountPageUrl();
    }
    // The presentation keeps the sharing title and description as its second and third texts.
    std::pair<std::string, std::string> GetSharingTexts() const override {
        const VQCPresentation* p = m_document ? m_document->GetPresentation() : nullptr;
        if (!p) return {};
        return {p->GetTextB().ToUtf8(), p->GetTextC().ToUtf8()};
    }
    void SetSharingText(bool description, const std::string& text) override {
        VQCPresentation* p = m_document ? m_document->GetPresentation() : nullptr;
        if (!p) return;
        const VQString value = VQString::FromUtf8(text);
        // Setting the text it already has returns here, so leaving the field without a change does
        // not mark the document as modified.
        if ((description ? p->GetTextC() : p->GetTextB()) == value) return;
        if (description) p->SetTextC(value);
        else p->SetTextB(value);
        m_document->SetModifiedFlag(true);
    }
    // Checks the settings, makes the files on the calling thread, then hands them to a new upload.
    // False with a reason means nothing was started; with no presentation it comes back with
    // whyNot untouched. The progress and finished callbacks are copied into the upload's own.
    bool StartSharingUpload(std::function<void(int)> progress, std::function<void(VQSharingOutcome)> finished,
                            std::string& whyNot) override {
        VQCPresentation* p = m_document ? m_document->GetPresentation() : nullptr;
        if (!p || !IsSharingConfigured(whyNot)) return false;
        // The files are made before anything goes to the service: a presentation the
        // service does not take (one with embedded movies) is refused here, with the
        // message that says why.
        auto files = std::make_shared<VQShareFiles>();
        VQString filesWhyNot;
        bool embeddedMovies = false;
        // A failure other than embedded movies does not stop here. It is carried in made and
        // filesWhyNot to the upload, whose file step then fails with that reason.
        const bool made = MakeShareFiles(*files, filesWhyNot, &embeddedMovies);
        if (embeddedMovies) {
            whyNot = filesWhyNot.ToUtf8();
            return false;
        }
        VQSharingAccount account;
        account.Load(VQSharingAccount::DefaultFilePath());
        // Assigning destroys an upload left from an earlier call, after the new one has been
        // constructed. The destructor waits for the worker, so this line can block while one is
        // still running.
        m_sharing = std::make_unique<VQSharingUpload>(m_sharingService, account);
        VQSharePresentation presentation;
        p->GetUniqueID().Format(&presentation.sharingId);
        presentation.fields.title = p->GetTextB();
        presentation.fields.description = p->GetTextC();
        // The aspect is divided by 20 to get pixels, so a width of 14400 gives 720. The max keeps
        // a negative size from turning into a huge unsigned number.
        presentation.fields.widthPixels = uint32_t(std::max(0, p->GetAspect().GetWidth() / 20));
        presentation.fields.heightPixels = uint32_t(std::max(0, p->GetAspect().GetHeight() / 20));
        const uint32_t rgba = p->GetBackgroundColor();
        // Turns R in the top byte into red in the low byte and leaves A out: 0x336699FF becomes
        // 0x996633.
        presentation.fields.backgroundColour =
            (rgba >> 24 & 0xFF) | (rgba >> 16 & 0xFF) << 8 | (rgba >> 8 & 0xFF) << 16;
        VQSharingUpload::Callbacks callbacks;
        callbacks.progress = [progress](uint64_t, uint64_t, int percent) { progress(percent); };
        callbacks.finished = [finished](VQShareResult result) {
            VQSharingOutcome outcome;
            outcome.shared = result.outcome == VQShareResult::Outcome::kShared;
            outcome.message = result.message.ToUtf8();
            outcome.caption = result.caption.ToUtf8();
            finished(std::move(outcome));
        };
        // The files sit behind a shared pointer so that the callback stays copyable without
        // copying their bytes. They are moved out when asked for, so the callback can deliver them
        // once. It captures nothing of the slot or the document.
        return m_sharing->Start(
            presentation,
            [made, files, filesWhyNot](VQShareFiles& out, VQString& why) {
                if (!made) why = filesWhyNot;
                else out = std::move(*files);
                return made;
            },
            std::move(callbacks));
    }
    void CancelSharingUpload() override {
        if (m_sharing) m_sharing->Cancel();
    }
    void SetOperatingMode(int32_t mode) override {
        if (VQCPresentation* presentation = m_document ? m_document->GetPresentation() : nullptr)
            presentation->SetOperatingMode(mode);
    }
    const VQPresentation* GetPresentation() const override {
        return m_document ? m_document->GetPresentation() : nullptr;
    }
    VQRenderer* GetStageRenderer() const override { return m_document ? m_document->GetRenderer() : nullptr; }
    // Works on the open document in place, so neither the save question nor CloseDocument is
    // involved, and the changed hook is not called. The modified flag is set after the load has
    // succeeded, so a refused theme leaves it alone.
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

    // One path for every import: the document's (the dialog, drops and the frame's files).
    void BeginImport() override {
        if (m_document) m_document->BeginAssetImport();
    }
    // One step of a batch: BeginImport comes first, then this for each file, then EndImport. False
    // means that this file was not imported or that no document is open; it does not end the
    // batch.
    bool ImportFile(const std::string& path) override {
        return m_document && m_document->ImportAssetFile(path, kImportKind, nullptr);
    }
    void EndImport() override {
        if (m_document) m_document->EndAssetImport();
    }
    void ImportDroppedFiles(const std::vector<std::string>& paths) override {
        if (m_document) m_document->ImportDroppedFiles(paths, nullptr);
    }
    // The font is filed under its own name, which is why a null font has to be turned away before
    // the call.
    bool AddThemeFont(VQRenderFontDef* font) override {
        return m_document && font && m_document->AddThemeFont(font->GetFontName(), font);
    }
    void ImportAssets() override {
        if (m_document) m_document->ImportAssets(kImportKind, nullptr);
    }

    // The stage is built on the open document and its presentation, so there is none without them.
    // Its notice handler captures this slot, which must therefore outlive the stage.
    std::unique_ptr<VQStudioStagePane> MakeStagePane(VQStudioStagePaneHost& host) override {
        if (!m_document || !m_document->GetPresentation()) return nullptr;
        auto stage = std::make_unique<VQStageWindow>(host, *m_document, host.GetPlayerVersionText());
        stage->SetNoticeHandler([this](uint32_t flagBit, const VQString& text) {
            m_services.ShowOneTimeNotice(flagBit, text.ToUtf8(), VQMessageIcon::kInformation);
        });
        return stage;
    }
    std::unique_ptr<VQStudioStagePane> MakeTimelinePane(VQStudioStagePaneHost& host) override {
        if (!m_document || !m_document->GetPresentation()) return nullptr;
        return std::make_unique<VQAppTimelineToolbar>(host, *m_document);
    }

    std::unique_ptr<VQAppSlotContent> MakePaneContent(VQDocumentPane pane, VQToolkitDialog& window,
                                                      VQStudioPaneHost& host) override {
        // Without a maker set, or without a document, the pane stays empty. The callbacks below
        // capture the slot and not the document, and those that change the document look at
        // m_document when they run: one called after closing does nothing, and one called after a
        // replacement acts on the new document.
        if (!m_document || !gPaneMaker) return nullptr;
        VQStudioPaneServices services;
        services.showMessage = [this](const std::string& text) {
            m_services.ShowMessage(text, VQMessageButtons::kOk, VQMessageIcon::kStop);
        };
        // Files dropped on a category: the document's one import path, one undo step.
        services.importFiles = [this](const std::vector<std::string>& paths, VQCAsset* category) {
            if (m_document) m_document->ImportDroppedFiles(paths, category);
        };
        services.importAssets = [this](VQCAsset* category) {
            if (m_document) m_document->ImportAssets(kImportKind, category);
        };
        services.updateSource = [this](VQCAssetSource* source) {
            if (m_document) m_document->UpdateThemeSource(source);
        };
        services.removeSource = [this](VQCAssetSource* source) {
            if (m_document) m_document->RemoveThemeSource(source);
        };
        services.askOneTimeQuestion = [this](uint32_t flagBit, const std::string& text, const std::string& caption) {
            return m_services.AskOneTimeQuestion(flagBit, text, caption);
        };
        return gPaneMaker(pane, window, host, *m_document, services);
    }

private:
    // Whether the open document may be replaced: asked here unless the caller asked.
    bool AgreeToReplace(VQSaveQuestion question) {
        // Tested from left to right, so CanClose, which may ask the user, runs just when a
        // document is open and the caller has not asked yet. This keeps the question from
        // appearing twice.
        return !m_document || question == VQSaveQuestion::kAsked || CanClose();
    }
    // The SWF of the presentation and a PNG snapshot of its second scene (the first when
    // it has one), 100 pixels high; false with embeddedMovies set for a presentation with
    // embedded movies.
    bool MakeShareFiles(VQShareFiles& files, VQString& whyNot, bool* embeddedMovies) {
        VQPublishFailure failure;
        // The movie comes first because it finds embedded movies; the snapshot is then not
        // attempted. The renderer is given back on this early return too, as it is at the end.
        if (!VQPublishFlash::BuildFlashMovie(m_document->GetPublishContext(), files.swf, &failure, embeddedMovies)) {
            m_document->ReturnStageRenderer();
            whyNot = failure.reason;
            return false;
        }
        VQCPresentation* p = m_document->GetPresentation();
        VQPresentationRenderer* renderer = m_document->GetRenderer();
        VQPresentationPlaybackPoint* point = p->GetHeadPoint();
        // With two or more points the second is taken; a presentation with a single one falls back
        // to it.
        if (point && point->GetNext()) point = point->GetNext();
        bool made = false;
        if (point && renderer) {
            p->CreatePointPreviews(renderer, nullptr, 1.0, 0.0, false);
            const VQMemoryDIB& preview = point->GetPreview();
            // The width keeps the picture's proportions at a height of 100: 640 by 480 gives 640 *
            // 100 / 480 = 133. The inner max avoids a division by zero, the outer one keeps a very
            // narrow picture at least 1 wide. An invalid preview gives no fitted picture and so no
            // snapshot.
            int32_t width =
                preview.IsValid() ? std::max(1, preview.GetWidth() * 100 / std::max(1, preview.GetHeight())) : 0;
            int32_t height = 100;
            std::unique_ptr<VQMemoryDIB> fitted(
                preview.IsValid() ? preview.CreateFitted(width, height, true, false, false, 0, 3) : nullptr);
            VQMemoryFile png;
            if (fitted && fitted->SaveToMemory(&png, VQString(u"PNG"), false)) {
                files.png.assign(png.GetData(), png.GetData() + png.GetLength());
                made = true;
            }
            // The preview is a reference into the point, so the previews are freed after the PNG
            // bytes have been copied into the files. This also runs when the picture could not be
            // made.
            p->FreePointPreviews();
        }
        // The movie's and the snapshot's scene pictures were drawn with the stage's renderer.
        m_document->ReturnStageRenderer();
        if (!made) whyNot = VQString(u"The presentation's snapshot could not be made.");
        return made;
    }

    void CloseDocument() {
        // Taking the document down has a fixed order. The preview pointer and the upload go first,
        // even when no document is open, then the hook, the document's own closing and at last the
        // object.
        m_preview = nullptr;
        m_sharing.reset();  // an upload running stops first: its files come from the document
        if (!m_document) return;
        // Listeners hear of the closing while the document is still whole, so they can let go of
        // what they hold of it before OnCloseDocument starts to take it apart.
        if (m_hooks.changed) m_hooks.changed(nullptr);
        m_document->OnCloseDocument();
        m_document.reset();
    }

    VQStudioDocumentServices& m_services;
    // Members are destroyed from the last to the first, so both hosts outlive the document, which
    // was made with a reference to m_host. Keep them declared above m_document.
    DocumentHost m_host;
    AssetHost m_assetHost;
    VQAssetHost* m_previousAssetHost = nullptr;
    VQThemeDocumentHooks m_hooks;
    std::unique_ptr<VQAppThemeDoc> m_document;
    VQSharingService m_sharingService;
    std::unique_ptr<VQSharingUpload> m_sharing;  // before the document goes: it waits for its worker
    VQTakeAwayWindowModel* m_preview = nullptr;  // the publish preview's window while it shows a take-away
};

}  // namespace

// To be called before panes are asked for. The function pointer lets this code make panes without
// including their windows; VQMakeStudioPane has the arguments it is called with. Passing null
// switches pane content off again.
void VQSetStudioPaneMaker(VQStudioPaneMaker maker) { gPaneMaker = maker; }

// With empty hooks the slot makes a plain VQAppThemeDoc and tells no one when the document
// changes.
std::unique_ptr<VQStudioDocumentSlot> VQMakeStudioThemeDocument(VQStudioDocumentServices& services) {
    return std::make_unique<ThemeDocumentSlot>(services, VQThemeDocumentHooks{});
}

// The make hook, if set, supplies the document object for OpenFile and MakeNew; the changed hook
// is told of each document that becomes open and, with null, of each that closes. The services are
// kept by reference and must outlive the slot.
std::unique_ptr<VQStudioDocumentSlot> VQMakeStudioThemeDocument(VQStudioDocumentServices& services,
                                                                VQThemeDocumentHooks hooks) {
    return std::make_unique<ThemeDocumentSlot>(services, std::move(hooks));
}
