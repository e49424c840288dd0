#pragma once
// The open presentation as the Studio's shell sees it. The theme document lives above
// the shell, so the shell declares what it needs of the document here and the program
// fills the slot with the theme document (studio/shell/programs); tests fill it in code.
// The document in turn reaches the program's message boxes, settings, installed themes
// and status-bar progress through VQStudioDocumentServices.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/messages/VQMessageKinds.h"
#include "foundation/text/VQString.h"
#include "studio/shell/app/VQStudioStagePane.h"
#include "studio/shell/publish/VQPublishSettingsControls.h"
#include "studio/shell/publish/VQPublishTargets.h"
#include "studio/shell/publish/VQSharingMode.h"

class VQAppSlotContent;
class VQPresentation;
class VQPresentationLayout;
class VQPresentationPoint;
class VQRenderFontDef;
class VQRenderer;
class VQSettingsStore;
class VQTakeAwayWindowModel;
class VQToolkitDialog;
class VQRibbonThemeCategories;
class VQUniqueID;
class VQThemeIndex;

class VQStudioDocumentServices {
public:
    virtual ~VQStudioDocumentServices() = default;
    // A message box over the main frame; the answer of the button pressed.
    virtual VQMessageAnswer ShowMessage(const std::string& text, VQMessageButtons buttons, VQMessageIcon icon) = 0;
    // A one-time notice with an OK button: shown while bit flagBit of "Warning Flags" is
    // set; a ticked "Don't show this message again." clears the bit and saves the flags
    // at once.
    virtual void ShowOneTimeNotice(uint32_t flagBit, const std::string& text, VQMessageIcon icon) = 0;
    // A one-time Yes/No question (information icon, the check box offered) titled caption:
    // asked while bit flagBit of "Warning Flags" is set, the answer kept in the same bit
    // of "Warning Answer Flags"; once turned off it beeps and the remembered answer
    // holds. True for Yes.
    virtual bool AskOneTimeQuestion(uint32_t flagBit, const std::string& text, const std::string& caption) {
        (void)flagBit;
        (void)text;
        (void)caption;
        return false;
    }
    virtual int32_t GetSettingsInt(const VQString& name, int32_t defaultValue) = 0;
    virtual void WriteSettingsInt(const VQString& name, int32_t value) = 0;
    virtual const VQThemeIndex& GetThemeIndex() const = 0;
    // The Save dialog for a presentation, starting at path; false when cancelled.
    virtual bool ChooseSavePath(std::string& path) = 0;
    // The status bar's progress (VQStatusProgress).
    virtual void ShowProgress(bool show, bool infinite) = 0;
    virtual void SetProgress(int32_t value, const std::string* text) = 0;
    // The Open dialog for asset files, several at once ("name|patterns|..." filter, the
    // dialog on its last pair, in the remembered import folder); false when cancelled.
    virtual bool ChooseImportFiles(const std::string& filter, std::vector<std::string>& paths) {
        (void)filter;
        (void)paths;
        return false;
    }
    // The folder the next import dialog opens in.
    virtual void SetImportFolder(const std::string& folder) { (void)folder; }
    // The ribbon's categories of the open theme's assets, which the document keeps in
    // step with its changes; null while there is no ribbon.
    virtual VQRibbonThemeCategories* GetRibbonThemeCategories() { return nullptr; }
    // The document's renderer took new assets (an import): its stage lays itself out
    // and draws again.
    virtual void RefreshDocumentStage() {}
    // An import begins: the stage stops the presentation it is playing, which would
    // otherwise run on while its theme's assets are taken away and read again.
    virtual void StopDocumentPlayback() {}
    // An action's length changed (a transform's or a sound effect's duration, by an edit,
    // an undo or its asset): the sequencer lays its rows out again and redraws them.
    virtual void RefreshDocumentTimeline() {}
    // The document's undo or redo steps changed: the undo buttons' lists are filled again.
    virtual void UndoListsChanged() {}
    // The current act or scene changed: the stage's status panes (the zoom among them)
    // show the document's state again.
    virtual void StatusPanesChanged() {}
    // The status bar's panes of the current scene (its number from 1, shown when it has
    // no name; 0 and no name: none) and of the current act (its name; empty: none).
    virtual void SetCurrentSceneText(uint32_t number, const std::string& name) {
        (void)number;
        (void)name;
    }
    virtual void SetCurrentActText(const std::string& name) { (void)name; }
    // The current scene or act changed: the stage's zoom goes back to 100 percent.
    virtual void ResetStageZoom() {}
};

// The side panes of the document's frame that show the document (the order of the
// frame's panes).
enum class VQDocumentPane { kTimeline, kScenePreview, kGallery, kActs };

// What the side panes ask of the frame.
class VQStudioPaneHost {
public:
    virtual ~VQStudioPaneHost() = default;
    // The scene is to be the current one, as the stage makes it (one undo step).
    virtual void GoToScene(VQPresentationLayout* act, VQPresentationPoint* scene) = 0;
    // A scene thumbnail's Add Scene (a scene after this one) or Delete Scene, run by the
    // stage on that scene.
    virtual void RunSceneCommand(VQPresentationLayout* /*act*/, VQPresentationPoint* /*scene*/, uint32_t /*command*/) {}
    // A pane changed what it shows (the window tests read it again).
    virtual void PaneChanged() {}
    // Whether the window tests read the panes' state (panes keep what only they read).
    virtual bool WritesTestState() const { return false; }
};

// Whether replacing the open document still asks to save its changes: a caller that has
// asked already (CanClose) says kAsked, and the answer it was given holds for the whole
// replacement ("No" is never asked again, nor turned into a save).
enum class VQSaveQuestion { kAsk, kAsked };

class VQStudioDocumentSlot {
public:
    virtual ~VQStudioDocumentSlot() = default;
    // Opens a presentation (".vqcs"), or a new presentation on a theme file's theme and
    // sample (".vqct"), in place of the document open, whose changes are offered to be
    // saved first (unless the caller asked already). A file that cannot be opened was
    // reported to the user by the document; false then, and the document open before
    // stays as it was, as does a replacement the author cancelled.
    bool Open(const std::string& path, VQSaveQuestion question = VQSaveQuestion::kAsk) {
        return OpenFile(path, question);
    }
    // A new document of the slot's own kind with no file (a program whose documents
    // start blank, as the Designer's designs do), in place of the document open as Open
    // replaces it; false when none was made.
    bool OpenNew(VQSaveQuestion question = VQSaveQuestion::kAsk) { return MakeNew(question); }
    virtual bool IsOpen() const = 0;
    // Whether the open document is the file at path (exactly; case counts).
    virtual bool IsOpenAt(const std::string& path) const = 0;
    // The document's title as the frame shows it (its file name; "Untitled" before a save).
    virtual std::string GetTitle() const = 0;
    // The open document's file; empty before its first save and with no document.
    virtual std::string GetPath() const { return {}; }
    // 10 theme selection, 11 presentation, 12 publish; -1 with no document.
    virtual int32_t GetOperatingMode() const = 0;
    // Asks to save changes; false when the author cancels (the document stays open).
    virtual bool CanClose() = 0;
    virtual void Close() = 0;

    // Saves the open document to its file (a document not saved yet asks for one, as
    // SaveAs). False when nothing was saved: the author cancelled, or the document told
    // why it failed. A slot that cannot save saves nothing.
    virtual bool Save() { return false; }
    // Asks for a file (the save dialog) and saves the document there as a presentation
    // of its own; the document is that file from then on.
    virtual bool SaveAs() { return false; }

    // The open document's undo and redo; none by default. picked: the number of steps
    // the author picked in the button's list, -1 for the newest step alone.
    virtual bool CanUndo() const { return false; }
    virtual bool CanRedo() const { return false; }
    virtual void Undo(int32_t picked) { (void)picked; }
    virtual void Redo(int32_t picked) { (void)picked; }
    // The steps' descriptions, newest first.
    virtual std::vector<std::string> GetUndoNames() const { return {}; }
    virtual std::vector<std::string> GetRedoNames() const { return {}; }

    // Publishing: the file name proposed for an output (the title cut to its name, then
    // suffixAndExtension); empty with no document.
    virtual std::string ProposedPublishName(const std::string& /*suffixAndExtension*/) const { return {}; }
    // Writes the output to path (written whole or not at all); false with a sentence that
    // names the file and the cause in reason.
    virtual bool Publish(VQPublishTarget /*target*/, const std::string& /*path*/, std::string& reason) {
        reason = "Nothing is open to publish.";
        return false;
    }

    // The publish preview (the theme view's publish page): the presentation's default
    // take-away loaded into the window (false with the reason when it cannot be built),
    // and the window a take-away is published from while it shows one (null: the default
    // take-away is published).
    virtual bool LoadPublishPreview(VQTakeAwayWindowModel& /*window*/, std::string& problem) {
        problem = "Nothing is open to preview.";
        return false;
    }
    virtual void SetPublishPreview(VQTakeAwayWindowModel* /*window*/) {}

    // The publish settings' toggles (print options, playback options): false when
    // nothing changed. Their state (enabled, checked); nothing when the document has no say.
    virtual bool TogglePublishOption(uint32_t /*command*/) { return false; }
    virtual std::optional<std::pair<bool, bool>> GetPublishOptionState(uint32_t /*command*/) const {
        return std::nullopt;
    }
    // The publish settings' values (print title, fonts, sizes, colours, layouts); nothing
    // with no document. A value control's new value (VQPublishSettingsControls): false
    // when nothing changed.
    virtual std::optional<VQPublishSettingsValues> GetPublishSettings() const { return std::nullopt; }
    virtual bool SetPublishSetting(uint32_t /*command*/, const VQPublishSettingValue& /*value*/) { return false; }

    // Sharing (VQSharingMode). Whether a sharing service is set (whyNot says what is
    // missing otherwise); the address of the service's account page or of the social
    // network's application page; the title and description the presentation keeps for
    // sharing.
    virtual void SetSharingSettings(const VQSettingsStore& /*store*/, const VQString& /*profileKey*/) {}
    virtual bool IsSharingConfigured(std::string& whyNot) const {
        whyNot = "No sharing service is set.";
        return false;
    }
    virtual std::string GetSharingPageAddress(bool /*application*/) const { return {}; }
    virtual std::pair<std::string, std::string> GetSharingTexts() const { return {}; }
    virtual void SetSharingText(bool /*description*/, const std::string& /*text*/) {}
    // Starts the upload on a worker; progress (a whole percentage) and finished (once, on
    // every path) are called on that worker. False when it could not start (finished is
    // not called then, and whyNot says why).
    virtual bool StartSharingUpload(std::function<void(int percent)> /*progress*/,
                                    std::function<void(VQSharingOutcome outcome)> /*finished*/, std::string& whyNot) {
        whyNot = "No sharing service is set.";
        return false;
    }
    virtual void CancelSharingUpload() {}

    // ---- what the document's frame and view ask ----
    // Switches the presentation's operating mode (10, 11, 12); nothing without one.
    virtual void SetOperatingMode(int32_t /*mode*/) {}
    // The open presentation (its scenes for printing); null without one.
    virtual const VQPresentation* GetPresentation() const { return nullptr; }
    // The renderer that shows the presentation on the stage; null without one.
    virtual VQRenderer* GetStageRenderer() const { return nullptr; }
    // Binds an installed theme file to the open presentation, its sample taken as it is
    // (withSample) or from its defaults. False when the file cannot be loaded: the
    // document said why and stays as it was.
    virtual bool ApplyTheme(const std::string& /*path*/, bool /*withSample*/) { return false; }
    // Whether the open presentation is on the theme with this id.
    virtual bool IsOnTheme(const VQUniqueID& /*themeId*/) const { return false; }

    // Files imported into the open document as assets, between a begin and an end.
    virtual void BeginImport() = 0;
    // False when the file could not be imported (the user was told why).
    virtual bool ImportFile(const std::string& path) = 0;
    virtual void EndImport() = 0;
    // Files dropped from the desktop, imported as one undo step (a drop of which nothing
    // imported leaves none); every refused file was reported.
    virtual void ImportDroppedFiles(const std::vector<std::string>& paths) {
        BeginImport();
        for (const std::string& path : paths) ImportFile(path);
        EndImport();
    }
    // The import dialog's files into the open document's media; nothing without one.
    virtual void ImportAssets() {}
    // Adds the font (the Add Font dialog's choice) to the open document's theme under
    // its font name, one undo step; false without a document.
    virtual bool AddThemeFont(VQRenderFontDef* /*font*/) { return false; }

    // The stage editor of the open document in a pane of the frame (host: the frame's
    // side); null with no document or a slot without a stage. The pane goes before the
    // document closes.
    virtual std::unique_ptr<VQStudioStagePane> MakeStagePane(VQStudioStagePaneHost& host) {
        (void)host;
        return nullptr;
    }
    // The sequence-action timeline of the open document's current scene in the frame's
    // pane for it; null with no document or a slot without one. It goes before the
    // document closes.
    virtual std::unique_ptr<VQStudioStagePane> MakeTimelinePane(VQStudioStagePaneHost& host) {
        (void)host;
        return nullptr;
    }
    // The window of a side pane over the open document, made in the pane's window;
    // null with no document or for a pane the slot does not fill. It goes before the
    // document closes or binds another theme.
    virtual std::unique_ptr<VQAppSlotContent> MakePaneContent(VQDocumentPane pane, VQToolkitDialog& window,
                                                              VQStudioPaneHost& host);

protected:
    // Open and OpenNew of the slot's kind.
    virtual bool OpenFile(const std::string& path, VQSaveQuestion question) = 0;
    virtual bool MakeNew(VQSaveQuestion question) {
        (void)question;
        return false;
    }
};

// Makes the program's document slot over the program's services.
using VQStudioDocumentFactory =
    std::function<std::unique_ptr<VQStudioDocumentSlot>(VQStudioDocumentServices& services)>;
