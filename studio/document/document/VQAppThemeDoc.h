#pragma once
// VQAppThemeDoc: the one document of the Studio. It holds one presentation being
// authored: the presentation, its own media library, the theme it is bound to (the
// library attached to the theme as its common media), the renderer that plays it on
// the stage, and its undo and redo stacks, which it installs in the process-wide undo
// manager while it is the active document.
//
// It is the hub between the model and the windows: its change router (OnChange) turns
// the change codes of the model into the views' reactions (VQDocumentHost::React). The
// router reacts to what an undo or a redo changed (the replay state); commands perform
// their own reactions after they change the model, so outside a replay most codes need
// nothing.
//
// No toolkit here: the windows hold the document through VQDocumentHost, which answers
// its questions and shows its messages.
//
// The stored files: VQDocumentFile (".vqcs"), VQThemeFile (".vqct"). Auto-save and its
// recovery: VQAppThemeDocAutoSave.cpp. Undo and redo: VQAppThemeDocUndo.cpp.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/change/VQChangeListener.h"
#include "foundation/errors/VQException.h"
#include "foundation/text/VQString.h"
#include "foundation/undo/VQUndoHistory.h"
#include "studio/document/document/VQDocumentHost.h"
#include "studio/document/document/VQSelectionLink.h"
#include "studio/document/file/VQDocumentContents.h"

class VQArchive;
class VQCAsset;
class VQCAssetSource;
class VQPendingEdits;
class VQRenderDefinition;
class VQStorage;
class VQPresentationRenderer;
class VQRenderDictionary;
class VQTakeAwayRecord;
struct VQCompressedImage;
struct VQPublishContext;
struct VQPublishFailure;

class VQAppThemeDoc : public VQChangeListener {
public:
    // State bits.
    static constexpr uint32_t kAutoSaveDataPresent = 0x1;
    static constexpr uint32_t kWritingAutoSave = 0x2;
    static constexpr uint32_t kReadingAutoSave = 0x4;
    static constexpr uint32_t kLoadingDocument = 0x8;
    static constexpr uint32_t kUnsavedNoticeShown = 0x40000000u;
    static constexpr uint32_t kReadOnlyNoticeShown = 0x80000000u;

    // The operating mode of a document without a presentation.
    static constexpr int32_t kModeThemeSelection = VQCPresentation::kModeSelectTheme;
    // Deferred codes of the change router: previews, then the playback chain.
    static constexpr int kDeferredPreviews = 8000;
    static constexpr int kDeferredPlaybackChain = 8001;
    // What the timeline broadcasts: its selection (an action or none; an actor row) and
    // the deletion of an actor it asks the stage for.
    static constexpr int kTimelineActionChosen = 7000;
    static constexpr int kTimelineActorChosen = 7001;
    static constexpr int kTimelineDeleteActor = 7002;
    // The clock rate of the stage's renderer (30 frames per second, 8.8).
    static constexpr int32_t kStageFrameRate = 7680;

    // Strings of the document's messages.
    static constexpr uint32_t kStringCorrupt = 20003;
    static constexpr uint32_t kStringOpenFailed = 20007;
    static constexpr uint32_t kStringAccessFailed = 20008;
    static constexpr uint32_t kStringThemeMissing = 22001;
    static constexpr uint32_t kStringImportingOnSave = 22053;
    static constexpr uint32_t kStringImportingOnClose = 22051;
    static constexpr uint32_t kStringUploadingOnClose = 20055;
    static constexpr uint32_t kStringSaveFailed = 22009;
    static constexpr uint32_t kStringRecoverNewer = 22072;
    static constexpr uint32_t kStringRecovered = 22073;
    // The recovery question for an auto-save older than the saved file, and the notice
    // of an auto-save that cannot be read.
    static constexpr uint32_t kStringRecoverOlder = 22075;
    static constexpr uint32_t kStringAutoSaveUnreadable = 22076;

    explicit VQAppThemeDoc(VQDocumentHost& host);
    ~VQAppThemeDoc() override;
    VQAppThemeDoc(const VQAppThemeDoc&) = delete;
    VQAppThemeDoc& operator=(const VQAppThemeDoc&) = delete;

    // ---- what it holds ----
    VQCPresentation* GetPresentation() const { return m_contents.presentation; }
    // Whether the stage edits with the mouse and the keys: the presentation is worked on
    // in its presentation mode (11) or as a theme's sample (1).
    virtual bool IsStageEditing() const;
    VQCAssetTheme* GetTheme() const { return m_contents.theme; }
    VQCAssetPresentation* GetPresentationAsset() const { return m_contents.library; }
    VQPresentationRenderer* GetRenderer() const { return m_renderer.get(); }
    VQUndoHistory& GetUndoHistory() { return m_history; }
    // The stage's selection and the timeline's, kept in step.
    VQSelectionLink& GetSelectionLink() { return m_selectionLink; }
    uint32_t GetState() const { return m_state; }
    bool HasState(uint32_t bits) const { return (m_state & bits) != 0; }
    const VQString& GetPathName() const { return m_path; }
    void SetPathName(const VQString& path) { m_path = path; }
    const VQString& GetTitle() const { return m_title; }
    void SetTitle(const VQString& title) { m_title = title; }
    // The last message the document showed through its one error report (for callers
    // that report on their own, such as a save from the command line).
    const VQString& GetLastError() const { return m_lastError; }

    // The presentation's operating mode (10 theme selection, 11 presentation editing, 12
    // publishing), 10 without a presentation.
    int32_t GetOperatingMode() const {
        return m_contents.presentation ? m_contents.presentation->GetOperatingMode() : kModeThemeSelection;
    }
    // The accelerator table of the operating mode (VQDocumentAccelerators).
    uint32_t GetDefaultAccelerator() const;

    // ---- the modified flag ----
    // Modified when a change that undo does not track was made since the last save
    // or open, or when the newest undo step differs from the one at that point.
    bool IsModified() const;
    // true marks a change; false makes the current state the saved one.
    void SetModifiedFlag(bool modified);

    // ---- life cycle ----
    // Empties the document: both stacks, then presentation, theme, library and the
    // renderer. Harmless when already empty. The document's listeners hear what goes
    // (an asset's change 7206, a design element's 7401); afterwards no listener list is
    // installed when it was this document's, else the one that was comes back.
    void DeleteContents();
    // A new presentation on a new empty theme.
    virtual bool OnNewDocument();
    // Takes a model built elsewhere (a presentation made in code, a theme read by the
    // caller): the document's contents are emptied and these swapped in (contents is
    // left with the old ones), not modified, and the stage is reloaded.
    void TakeContents(VQDocumentContents& contents);
    virtual void Activate(bool installListeners);
    virtual void Deactivate(bool releaseListeners);
    void BuildRenderer();
    void ReloadPresentation();
    // The status bar's scene and act panes show the presentation's current scene (its
    // number and name) and the name of its act; both are empty without one.
    void UpdateStatusPanes();
    void UpdateCurrentScenePane();
    void UpdateCurrentActPane();
    // Whether the frame may close: refuses while an upload runs, allows at once when
    // the author leaves an unfinished import, else asks to save changes.
    bool CanCloseFrame();
    // "Save changes?" for a modified document: yes saves (a failed save keeps it open).
    bool SaveModified();
    void PreCloseFrame();
    void OnCloseDocument();
    // Bytes of a running sharing upload (non-zero exactly while one runs).
    void SetUploadBytesTotal(int32_t bytes) { m_uploadBytesTotal = bytes; }

    // ---- files ----
    virtual bool OnOpenDocument(const VQString& path);
    virtual bool OnSaveDocument(const VQString& path);
    // Save (replace false, the document's path) and Save As (replace true): with no
    // path given the host's dialog asks for one.
    bool DoSave(const VQString* path, bool replace);
    // Loads a theme file: without readSample the theme only (binding an open
    // presentation); with it a new presentation from the theme's sample (kept as it
    // is with keepSample). The file is read into fresh objects first: a failure
    // leaves the document as it was and false.
    bool LoadThemeFile(const VQString& path, bool keepSample, bool readSample);
    // Removes theme entries of the image-symbol range that nothing references.
    void PurgeUnusedThemeEntries();
    // The presentation's whole unique id as text (node and counter): the id the
    // sharing service knows the presentation by.
    VQString GetSharingId() const;

    // ---- publishing (VQAppThemeDocPublish.cpp) ----
    // The scene pictures of a save or a publish are drawn with the stage's renderer, which
    // then shows the last of them; every save and publish (failed ones too) hands it back
    // to the stage (kStageRendererReturned), as a caller that drew with it must.
    void ReturnStageRenderer();
    // What a publish reads of this document; the progress text goes to the host.
    VQPublishContext GetPublishContext();
    // The publish dictionary (one reference for the caller), null without a presentation:
    // the dictionary every writer below builds inside its output, for checks of it alone.
    VQRenderDictionary* BuildPublishSprite(bool forSwf);
    // The file name a publish proposes: the title cut at its last '.' (unless that is its
    // first character) and before any ':', '/' or '\\', and the extension.
    VQString ProposedPublishName(const VQString& extension) const;
    // Each output is written through a new file renamed over the target (Linux paths): a
    // failure leaves any earlier file whole and says why in failure. The host's progress
    // bar shows while the scene pictures are rendered.
    bool WriteViewerFile(const std::string& path, VQPublishFailure* failure);
    // A copy of the Projector installed beside the running program (or of projectorPath)
    // with the presentation added.
    bool WriteProjectorExecutable(const std::string& path, VQPublishFailure* failure,
                                  const std::string& projectorPath = {});
    // The take-away executable: the launcher and the Projector installed beside the
    // running program (or the given ones) with the take-away record (the default one
    // unless record is given).
    bool PublishWayfoldExecutable(const std::string& path, VQPublishFailure* failure,
                                  const VQTakeAwayRecord* record = nullptr, const std::string& launcherPath = {},
                                  const std::string& projectorPath = {});
    // The SWF movie and its HTML page beside it.
    bool WriteFlashMovie(const std::string& path, VQPublishFailure* failure);

    // ---- auto-save (the theme view's timer calls OnAutoSaveTimer) ----
    static constexpr int32_t kDefaultAutoSaveInterval = 300000;
    static constexpr int32_t kIdleTimerPeriod = 60000;
    static constexpr const char16_t* kAutoSaveIntervalSetting = u"AutoSaveInterval";
    // The auto-save file beside a document: "<document>.autosave".
    static VQString AutoSavePathOf(const VQString& documentPath);
    // One tick of the view's timer: auto-saves when the setting is above 0. Returns the
    // period the timer should run with (the setting, or 60000 ms when it is 0).
    int32_t OnAutoSaveTimer();
    virtual bool AutoSave();
    // Removes the auto-save file (and the auto-save streams of the document's own file,
    // when it holds them); true when there was something to remove and it went.
    virtual bool DeleteAutoSaveStreams();
    // The interval edit: commas removed, leading digits as minutes, below 1 -> 0 (off),
    // above 10 -> 10; the setting becomes minutes x 60000.
    void OnAutoSaveInterval(const VQString& text);
    static int32_t AutoSaveMinutesFromText(const VQString& text);
    // The text the interval edit shows: the setting in whole minutes.
    VQString GetAutoSaveIntervalText();

    // ---- importing media and keeping the theme's sources (VQAppThemeDocImport.cpp) ----
    // Import kinds: theme assets and media assets.
    static constexpr int32_t kImportTheme = 0;
    static constexpr int32_t kImportMedia = 1;
    static constexpr uint32_t kStringImportFilter = 500;
    static constexpr uint32_t kStringImportExtension = 501;
    static constexpr uint32_t kStringUpdatingSnapshots = 909;
    static constexpr uint32_t kStringImportDropped = 12104;
    static constexpr uint32_t kStringBrokenActions = 20004;
    // At most this many names are listed in the report of broken actions.
    static constexpr size_t kMaxBrokenActionNames = 11;
    // The files chosen in the Open dialog, imported in its order into target (none: the
    // library's own folders). Always false (the command has nothing to report).
    bool ImportAssets(int32_t kind, VQCAsset* target);
    // Files dropped from the desktop, imported as one undo step "Import N Dropped Theme
    // Asset Files."; a drop of which nothing imported leaves no step. Always true.
    bool ImportDroppedFiles(const std::vector<std::string>& paths, VQCAsset* target);
    // One file into the library (the library tells the author why a file is refused).
    // Media without a target go to DefaultMediaCategory.
    bool ImportAssetFile(const std::string& path, int32_t kind, VQCAsset* target);
    // Where media imported without a category go (files dropped on the frame, the
    // ribbon's Import Media Asset), so that the author finds them in the gallery: the
    // Presentation Media category of the file's kind (by its type, whatever its name):
    // sounds to Sounds, videos to Videos, pictures, movies (kept whole there) and what
    // no reader knows to Pictures; the first category when that one is gone. Null
    // without any (the library's own folders then).
    virtual VQCAsset* DefaultMediaCategory(const std::string& path) const;
    // Told of each file before it is imported (the Designer names its output after it).
    virtual void OnImportingAssetFile(const std::string& /*path*/) {}
    // The user interface around an import: the views let go of the theme, the status
    // bar shows an endless progress; and back.
    void BeginAssetImport();
    void EndAssetImport();
    // After the theme's sources changed: the stage's movie again, the actions that lost
    // their asset or sequence removed and reported, the scene pictures made again.
    void RelinkTheme();
    // The names that lost their actions, in first-seen order (each once); what
    // CollectBrokenActions reported last.
    void CollectBrokenActions();
    const std::vector<VQString>& GetLastBrokenActions() const { return m_brokenActions; }
    // The report's list: "\t" name "\n" each, the twelfth and later as one "\t(more)...\n".
    static VQString FormatBrokenActionList(const std::vector<VQString>& names);
    // Message 0x663 and 0x664 of the asset windows: the source's assets read again from
    // its file, or the source removed with what only it provides.
    bool UpdateThemeSource(VQCAssetSource* source);
    bool RemoveThemeSource(VQCAssetSource* source);
    // The outdated-source check of the stage: true when a source was newly marked.
    bool MarkOutdatedThemeSources();
    // A font chosen in the Add Font dialog enters the theme in its stored form under its
    // font name (one undo step); null when the theme refused it.
    VQRenderDefinition* AddThemeFont(const VQString& fontName, VQRenderDefinition* font);

    // ---- undo and redo ----
    // picked: the number of steps picked in the button's list, -1 for the button. An
    // edit still open in a view is committed first, as a step of its own: undo takes
    // that step back with the ones picked (the list the author picked from did not show
    // it), so the edit is one redo away; redo finds the redo list emptied by that step,
    // as by any new one, and goes on only when the edit changed nothing.
    void OnUndo(int picked);
    void OnRedo(int picked);
    // Undo is also possible while an edit is open: its commit is the step undone.
    bool CanUndo() const;
    bool CanRedo() const;
    // The view that may hold an edit open (the stage); a detach by another is ignored.
    void AttachPendingEdits(VQPendingEdits* view) { m_pendingEdits = view; }
    void DetachPendingEdits(const VQPendingEdits* view) {
        if (m_pendingEdits == view) m_pendingEdits = nullptr;
    }
    // Descriptions of the undo and redo steps, newest first.
    std::vector<VQString> GetUndoNames() const;
    std::vector<VQString> GetRedoNames() const;

    // ---- the change router ----
    void OnChange(VQChangeObject* sender, int code, void* parameter) override;

protected:
    // For the documents built on this one (the Designer's theme design): what they hold,
    // the host, the state word and the one error report of the files.
    VQDocumentContents& Contents() { return m_contents; }
    VQDocumentHost& Host() { return m_host; }
    void SetState(uint32_t bits, bool on) { m_state = on ? (m_state | bits) : (m_state & ~bits); }
    void ReportFileError(const VQException* error, const VQString& path, bool saving, uint32_t defaultId);
    void InstallProgress();
    // An auto-save failure is reported once until a save or an open succeeds.
    bool TakeAutoSaveFailureReport() {
        const bool first = !m_autoSaveFailureReported;
        m_autoSaveFailureReported = true;
        return first;
    }
    void ForgetAutoSaveFailure() { m_autoSaveFailureReported = false; }
    // The extension Save proposes for a document without a path.
    virtual const char16_t* GetDefaultExtension() const { return u".vqcs"; }
    // Whether the theme library still converts imported media.
    virtual bool IsImporting() const;
    // The compressed published image of the presentation, or false when it cannot be
    // built (a document without a presentation or theme).
    virtual bool BuildPublishedImage(VQCompressedImage& image);

private:
    // DeleteContents without the listeners (the destructor's).
    void ReleaseContents();
    // Reads the theme reference and binds the installed theme, or else the substitute
    // theme built from what the document carries; throws.
    void BindTheme(VQArchive& archive, VQDocumentContents& contents, bool& themeFound);
    // Asks whether the auto-saved state is wanted, when there is one: from the file
    // beside the document (said plainly when it is older than the document) or from the
    // document's own streams. True when it is; recoveryPath then names its file.
    bool OfferRecovery(const VQString& path, VQString& recoveryPath);
    // Reads the document from its open storage, the model from recoveryPath's auto-saved
    // streams when recovering; throws.
    void ReadDocumentFile(VQStorage& storage, const VQString& path, const VQString& recoveryPath, bool recovering,
                          VQDocumentContents& read, bool& themeFound);
    void React(VQDocumentReaction reaction, VQChangeObject* sender = nullptr, void* parameter = nullptr);
    void RouteReplay(VQChangeObject* sender, int code, void* parameter);
    void RouteNormal(VQChangeObject* sender, int code, void* parameter);
    void RouteBoth(VQChangeObject* sender, int code, void* parameter);
    void Defer(int code);
    void ReplaySteps(int picked, bool undo);
    // The undo step bookkeeping of the modified flag.
    void TrackNewSteps();
    uint64_t CurrentStep() const { return m_undoSteps.empty() ? 0 : m_undoSteps.back(); }

    VQDocumentHost& m_host;
    VQDocumentContents m_contents;
    std::unique_ptr<VQPresentationRenderer> m_renderer;
    VQUndoHistory m_history;
    VQSelectionLink m_selectionLink;
    VQPendingEdits* m_pendingEdits = nullptr;
    VQString m_path;
    VQString m_title;
    VQString m_lastError;
    uint32_t m_state = 0;
    int32_t m_uploadBytesTotal = 0;
    // The modified flag: changes undo does not track, and the undo steps by serial
    // (the newest last) against the step that was newest at the last save.
    bool m_untrackedChange = false;
    std::vector<uint64_t> m_undoSteps;
    std::vector<uint64_t> m_redoSteps;
    uint64_t m_nextStep = 1;
    uint64_t m_savedStep = 0;
    // Auto-save: the failure has been reported since the last successful save.
    bool m_autoSaveFailureReported = false;
    // The open in progress has said that its theme is missing.
    bool m_themeMissingTold = false;
    // The names of the last report of broken actions.
    std::vector<VQString> m_brokenActions;
};
