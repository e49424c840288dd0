#pragma once
// VQDesignerDoc: the theme document applied to a theme design (".vqcd"). It holds the
// theme under design, a sample presentation that shows the theme at work and that
// presentation's own media library, with the Studio document's undo and redo, modified
// flag and change routing. What differs from the Studio's document:
//
// - the file (VQDesignFile) with its auto-save streams kept in the design file itself;
// - the operating mode kept in the theme (0 asset management, 1 sample presentation),
//   changed with undo;
// - the output history (one line list per level) that receives the diagnostics while the
//   design is the active one (VQOutputSink);
// - "Publish for Studio": the theme written as a published theme file (".vqct").

#include <cstdint>
#include <functional>
#include <string>

#include "designer/output/VQAppOutputLineList.h"
#include "studio/document/document/VQAppThemeDoc.h"

class VQDesignerDoc : public VQAppThemeDoc {
public:
    // Operating modes of a theme design.
    static constexpr int32_t kModeAssetManagement = 0;
    static constexpr int32_t kModeSamplePresentation = 1;
    // The undo description of a mode change ("Operating Mode").
    static constexpr uint32_t kStringOperatingMode = 12005;
    // The mode commands: 33420 mode 0, 33421 mode 1, 33430..33433 modes 10..13.
    static constexpr uint32_t kCommandAssetManagement = 33420;
    static constexpr uint32_t kCommandSamplePresentation = 33421;
    static constexpr uint32_t kCommandMode10 = 33430;
    static constexpr uint32_t kCommandMode13 = 33433;

    explicit VQDesignerDoc(VQDocumentHost& host);
    ~VQDesignerDoc() override;

    // ---- life cycle and files ----
    bool OnNewDocument() override;
    bool OnOpenDocument(const VQString& path) override;
    bool OnSaveDocument(const VQString& path) override;
    bool AutoSave() override;
    bool DeleteAutoSaveStreams() override;
    // Activation registers this design as the receiver of the diagnostics; deactivation
    // clears the registration when it is this design's.
    void Activate(bool installListeners) override;
    void Deactivate(bool releaseListeners) override;
    // Save, Save As and Close are offered unless the sample presentation plays.
    bool CanSaveOrClose() const;
    // The stage edits while the theme is in its sample presentation mode (the mode is the
    // theme's: the sample presentation keeps whatever mode it was made in).
    bool IsStageEditing() const override;

    // ---- operating mode ----
    int32_t GetThemeMode() const;
    // One undo step "Operating Mode" when the mode differs; the host re-applies the
    // workspace and the view's tab.
    void SetOperatingMode(int32_t mode);
    // The mode commands: their mode (-1 for another id), whether they are enabled and
    // whether checked in the current mode.
    static int32_t ModeOfCommand(uint32_t command);
    bool IsModeCommandEnabled(uint32_t command) const;
    bool IsModeCommandChecked(uint32_t command) const;
    // The command handler: nothing when already in that mode.
    void OnModeCommand(uint32_t command);

    // ---- output ----
    // The history of level 0 (movie trace) or 2 (errors and warnings); others: level 0's.
    VQAppOutputLineList& GetOutput(int level) { return level == 2 ? m_errors : m_trace; }
    // Makes this design the receiver of the diagnostics (construction, activation and
    // each asset import do).
    void RegisterOutputReceiver();
    // The receiver: files the text in the design's history of its level.
    static bool OnOutputMessage(void* context, int level, const char16_t* text, uint32_t colour);
    // Told after a text was filed: the level, and whether the pane should be raised (an
    // error-coloured report of level 2). The output pane's windows refresh on it.
    void SetOutputListener(std::function<void(int level, bool raise)> listener) {
        m_outputListener = std::move(listener);
    }
    // The file the output is named after when saved: the design opened, then each file
    // imported into it (empty for a new design); told to the listener as it changes.
    const std::string& GetOutputBaseName() const { return m_outputBaseName; }
    void SetOutputBaseNameListener(std::function<void(const std::string&)> listener) {
        m_outputBaseNameListener = std::move(listener);
    }
    // Each import's reports reach this design, and its output is named after the file.
    void OnImportingAssetFile(const std::string& path) override;

    // ---- publishing ----
    // The published theme beside a design: the path up to its last full stop, then "vqct"
    // (".vqct" appended to a path without one).
    static VQString PublishedPathOf(const VQString& designPath);
    // Writes the theme, the sample's library and the sample as a published theme file
    // at path (through a new file renamed over it). False with error filled.
    bool PublishTheme(const VQString& path, VQString& error);

    // "Publish for Studio": installs the theme where the Studio finds its themes (the
    // program's Themes folder, made when missing) as "<design name>.vqct", the design's
    // file name without its extension (its title for a design not yet saved). published
    // names the file written. False with error filled.
    bool PublishForStudio(const std::string& themesFolder, VQString& published, VQString& error);

    // Media imported without a category keep the theme's own folders, which the
    // design's asset pane shows (a movie is merged into the theme).
    VQCAsset* DefaultMediaCategory(const std::string&) const override { return nullptr; }

protected:
    const char16_t* GetDefaultExtension() const override { return u".vqcd"; }

private:
    void SetOutputBaseName(const std::string& path);
    void ReadDesign(VQStorage& storage, bool fromAutoSave, VQDocumentContents& read);

    VQAppOutputLineList m_trace;
    VQAppOutputLineList m_errors;
    std::function<void(int, bool)> m_outputListener;
    std::string m_outputBaseName;
    std::function<void(const std::string&)> m_outputBaseNameListener;
};
