#pragma once
// The stage the clipboard targets paste into: the sample theme (which vqsample writes at
// build time) opened with its sample presentation in the presentation-editing mode, once
// per process, with the stage's clipboard commands over a clipboard held in memory.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "player/display/VQRenderActionButton.h"
#include "player/display/VQRenderDisplayList.h"
#include "player/text/VQRenderActionTextField.h"
#include "presentation/natives/VQRenderActionMovieClipEx.h"
#include "presentation/renderer/VQPresentationRenderer.h"
#include "presentation/studio/VQCPresentation.h"
#include "studio/document/document/VQAppThemeDoc.h"
#include "studio/document/stage/VQStageEditor.h"
#include "studio/document/stage/VQStageHost.h"
#include "studio/document/text/VQStageClipboard.h"
#include "studio/document/text/VQStageClipboardCommands.h"
#include "studio/document/text/VQTextEditHost.h"
#include "studio/document/text/VQTextEditor.h"

namespace stage_fuzz {

class MemoryClipboard : public VQClipboardAccess {
public:
    std::map<std::string, std::vector<uint8_t>> formats;
    bool HasFormat(const std::string& format) override { return formats.count(format) != 0; }
    std::optional<std::vector<uint8_t>> GetData(const std::string& format, size_t maxBytes) override {
        auto found = formats.find(format);
        if (found == formats.end() || found->second.size() > maxBytes) return std::nullopt;
        return found->second;
    }
    void SetData(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& data) override {
        formats.clear();
        for (const auto& [name, bytes] : data) formats[name] = bytes;
    }
};

// A text field: the object, or one of a button's.
inline VQRenderActionTextField* FindField(VQPlayerDisplayObject* object) {
    if (auto* field = VQRenderActionTextField::From(object)) return field;
    auto* button = dynamic_cast<VQRenderActionButton*>(object);
    if (!button) return nullptr;
    for (auto* e = button->GetChildren().GetHead(); e; e = e->next)
        if (VQRenderActionTextField* field = FindField(e->instance)) return field;
    return nullptr;
}

// The sample theme's document, opened from a copy of its own (fuzzers may run side by
// side) in the presentation-editing mode.
inline std::unique_ptr<VQAppThemeDoc> OpenSampleDocument(VQDocumentHost& host, const std::string& sampleTheme) {
    const std::string folder = "/tmp/fuzz_stage_" + std::to_string(::getpid());
    ::mkdir(folder.c_str(), 0700);
    const std::string theme = folder + "/sample.vqct";
    std::filesystem::copy_file(sampleTheme, theme, std::filesystem::copy_options::overwrite_existing);
    auto doc = std::make_unique<VQAppThemeDoc>(host);
    if (!doc->LoadThemeFile(VQString::FromUtf8(theme), true, true) ||
        !doc->GetPresentation()->SetOperatingMode(VQCPresentation::kModePresentation))
        __builtin_trap();
    return doc;
}

struct Stage {
    VQDocumentHost documentHost;
    VQStageHost stageHost;
    VQTextEditHost ribbon;
    MemoryClipboard clipboard;
    std::unique_ptr<VQAppThemeDoc> doc;
    std::unique_ptr<VQStageEditor> stage;
    std::unique_ptr<VQTextEditor> text;
    std::unique_ptr<VQStageClipboardCommands> commands;

    explicit Stage(const std::string& sampleTheme) : doc(OpenSampleDocument(documentHost, sampleTheme)) {
        stage = std::make_unique<VQStageEditor>(*doc, stageHost);
        text = std::make_unique<VQTextEditor>(*stage, stageHost, ribbon);
        commands = std::make_unique<VQStageClipboardCommands>(*doc, *stage, *text, stageHost, clipboard);
        stage->RefreshStage(false);
    }

    // The process's stage, made from the sample theme file on the first call.
    static Stage& Get(const std::string& sampleTheme) {
        static Stage* stage = new Stage(sampleTheme);  // kept to the end: the player's statics go first
        return *stage;
    }

    // What the clipboard offers: the one format with these bytes.
    VQStageClipboardCommands::PasteResult Paste(const char* format, const std::vector<uint8_t>& bytes) {
        clipboard.formats.clear();
        clipboard.formats[format] = bytes;
        return commands->OnPaste();
    }

    // The first text field of the scene's actors, edited in place (started with a double
    // click as the author does), all its text selected.
    VQRenderActionTextField* EditFirstField() {
        if (!text->IsEditing()) {
            VQRenderActionTextField* field = nullptr;
            VQPresentationRenderer* renderer = doc->GetRenderer();
            for (auto* e = renderer->GetPresentationClip()->GetChildren().GetHead(); e && !field; e = e->next)
                field = FindField(e->instance);
            if (!field) return nullptr;
            field->EnsureBounds();
            const VQRect r = field->GetGlobalRect();
            const VQPoint at = renderer->StageToView(VQPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
            stage->OnLButtonDown(VQStageEditor::kKeyLeftButton, at);
            stage->OnLButtonUp(0, at);
            stage->OnLButtonDblClk(VQStageEditor::kKeyLeftButton, at);
            stage->OnLButtonUp(0, at);
        }
        VQRenderActionTextField* field = text->GetEditedField();
        if (field) field->SelectAll();
        return field;
    }
};

}  // namespace stage_fuzz
