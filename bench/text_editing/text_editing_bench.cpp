// Text edited in place on the stage: the sample presentation's title field, filled with
// 5,000 characters of words, edited through the stage's text editor as the Studio edits
// it. Typing: one key (down and up) at the caret, which the player's key entry takes and
// lays the field out again for. Formatting: Bold switched on and off for the whole text
// (every run gets the family's face), and a size set for the whole text.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "player/display/VQRenderActionButton.h"
#include "player/display/VQRenderDisplayList.h"
#include "player/text/VQRenderActionTextField.h"
#include "presentation/natives/VQRenderActionMovieClipEx.h"
#include "presentation/renderer/VQPresentationRenderer.h"
#include "presentation/studio/VQCPresentation.h"
#include "studio/document/document/VQAppThemeDoc.h"
#include "studio/document/document/VQDocumentHost.h"
#include "studio/document/stage/VQStageEditor.h"
#include "studio/document/stage/VQStageHost.h"
#include "studio/document/text/VQTextEditHost.h"
#include "studio/document/text/VQTextEditor.h"

namespace {

// Answers each theme lookup with an empty path, so this locator leads a document to no other theme
// file.
class NoThemes : public VQThemeLocator {
public:
    std::string FindThemeFile(const VQUniqueID&, uint32_t, uint32_t) const override { return {}; }
};

// Owns the locator it hands out, so the pointer stays valid as long as the host lives. EditedField
// declares the host before the document for that reason.
class BenchHost : public VQDocumentHost {
public:
    NoThemes themes;
    const VQThemeLocator* GetThemeLocator() const override { return &themes; }
};

// Holds the font and size that the editor asks for. The members are public so that BM_SizeAllOfIt
// can change the size before it runs the size box command.
class Ribbon : public VQTextEditHost {
public:
    VQString font{u"DejaVu Sans"};
    VQString size{u"14"};
    VQString GetChosenFont(uint32_t) override { return font; }
    VQString GetSizeText(uint32_t) override { return size; }
};

// Searches depth first and returns the first text field: the object itself, else one among a
// button's children at any depth. Only buttons are descended into, so any other kind of object
// ends its branch with null.
VQRenderActionTextField* FindField(VQPlayerDisplayObject* object) {
    if (auto* field = VQRenderActionTextField::From(object)) return field;
    auto* button = dynamic_cast<VQRenderActionButton*>(object);
    if (!button) return nullptr;
    for (auto* e = button->GetChildren().GetHead(); e; e = e->next)
        if (VQRenderActionTextField* field = FindField(e->instance)) return field;
    return nullptr;
}

// The sample presentation on a stage, its title field edited and holding 5,000
// characters.
struct EditedField {
    std::string folder;
    BenchHost host;
    VQStageHost stageHost;
    Ribbon ribbon;
    // The document, stage and text editor each build on the one before, and on the hosts above, so
    // the order of these members matters.
    std::unique_ptr<VQAppThemeDoc> doc;
    std::unique_ptr<VQStageEditor> stage;
    std::unique_ptr<VQTextEditor> text;
    // Borrowed from the text editor, and null when the setup stops before editing begins.
    VQRenderActionTextField* field = nullptr;
    // Set as the last step of the constructor. Each early return leaves it false, and the
    // benchmarks test it before they touch the field.
    bool ready = false;

    EditedField() {
        // The process number keeps two runs at the same time out of each other's folder.
        folder = "/tmp/bench_text_editing_" + std::to_string(getpid()) + "/";
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(std::string(VQ_PROGRAM_THEMES_DIR) + "/sample.vqct", folder + "sample.vqct",
                                   std::filesystem::copy_options::overwrite_existing);
        doc = std::make_unique<VQAppThemeDoc>(host);
        if (!doc->LoadThemeFile(VQString::FromUtf8(folder + "sample.vqct"), true, true)) return;
        doc->GetPresentation()->SetOperatingMode(VQCPresentation::kModePresentation);
        stage = std::make_unique<VQStageEditor>(*doc, stageHost);
        text = std::make_unique<VQTextEditor>(*stage, stageHost, ribbon);
        stage->RefreshStage(false);
        VQRenderActionTextField* title = nullptr;
        for (auto* e = doc->GetRenderer()->GetPresentationClip()->GetChildren().GetHead(); e && !title; e = e->next)
            title = FindField(e->instance);
        if (!title) return;
        title->EnsureBounds();
        const VQRect r = title->GetGlobalRect();
        // The mouse handlers take view coordinates, so the centre of the field's stage rectangle
        // is converted first. With left 100 and right 300 the click lands at stage x 200.
        const VQPoint at = doc->GetRenderer()->StageToView(VQPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        stage->OnLButtonDblClk(VQStageEditor::kKeyLeftButton, at);
        stage->OnLButtonUp(0, at);
        // Null when the double click did not open the field for editing.
        field = text->GetEditedField();
        if (!field) return;
        std::u16string words;
        static const char16_t* const kWords[] = {u"stage ", u"actor ", u"scene ", u"theme ", u"words ", u"field "};
        // Each word is six characters with its space, so the loop stops after 834 words at 5,004
        // characters and the resize cuts the last four.
        for (int i = 0; words.size() < 5000; ++i) words += kWords[i % 6];
        words.resize(5000);
        field->SetText(VQString(words.c_str()));
        // Equal ends make a caret without a selection, here with half of the text on either side.
        field->SetSelection(2500, 2500);
        // The text and caret were set on the field directly, so the editor is told to read the
        // format again.
        text->RefreshTextFormat();
        ready = true;
    }
    ~EditedField() {
        // Taken down in the reverse order of building, and before the folder with the loaded file
        // is removed.
        text.reset();
        stage.reset();
        doc.reset();
        std::filesystem::remove_all(folder);
    }
};

void BM_TypeAKey(benchmark::State& state) {
    EditedField edited;
    if (!edited.ready) {
        state.SkipWithError("the sample presentation's field could not be edited");
        return;
    }
    int typed = 0;
    for (auto _ : state) {
        // Letters, then as many backspaces, so that the field stays near 5,000 characters.
        const bool erase = (typed / 50) % 2 == 1;
        // Keys 0 to 49 are letters and 50 to 99 backspaces, so the length swings between 5,000 and
        // 5,050. Key 100 is a letter again, 'w', as 100 % 26 is 22.
        const uint16_t key = erase ? 0x08 : uint16_t('a' + typed % 26);
        edited.stage->OnKeyDown(key, key, 0);
        edited.stage->OnKeyUp(key, key);
        ++typed;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["characters"] = double(edited.field->GetText().GetLength());
}
// Process CPU time also counts work done on other threads, which the main thread's time would
// miss.
BENCHMARK(BM_TypeAKey)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

void BM_BoldAllOfIt(benchmark::State& state) {
    EditedField edited;
    if (!edited.ready) {
        state.SkipWithError("the sample presentation's field could not be edited");
        return;
    }
    edited.text->RunCommand(VQTextEditor::kFontBox);
    edited.field->SelectAll();
    edited.text->RefreshTextFormat();
    // Each pass flips Bold, so passes alternate between switching it on and off. The format
    // refresh is part of the measured time.
    for (auto _ : state) {
        edited.text->RunCommand(VQTextEditor::kBold);
        edited.text->RefreshTextFormat();
    }
}
BENCHMARK(BM_BoldAllOfIt)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_SizeAllOfIt(benchmark::State& state) {
    EditedField edited;
    if (!edited.ready) {
        state.SkipWithError("the sample presentation's field could not be edited");
        return;
    }
    edited.field->SelectAll();
    edited.text->RefreshTextFormat();
    int i = 0;
    for (auto _ : state) {
        // The first pass picks 18 because the ribbon starts at 14. Alternating the two means that
        // no pass asks for the size set just before.
        edited.ribbon.size = VQString(i++ % 2 ? u"14" : u"18");
        edited.text->RunCommand(VQTextEditor::kSizeBox);
    }
}
BENCHMARK(BM_SizeAllOfIt)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
