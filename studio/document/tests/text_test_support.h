#pragma once
// What the text, clipboard and property tests share: the sample presentation's theme
// file opened in a document of its own, and the first text field below a display object.

#include <filesystem>
#include <memory>
#include <string>

#include "document_test_support.h"
#include "player/display/VQRenderActionButton.h"
#include "player/display/VQRenderDisplayList.h"
#include "player/text/VQRenderActionTextField.h"
#include "presentation/studio/VQCPresentation.h"

namespace text_test {

// A copy of the sample theme file in the test's folder (test programs run side by side),
// opened with its sample presentation; in the presentation-editing mode when asked.
inline std::unique_ptr<VQAppThemeDoc> OpenSampleDocument(VQDocumentHost& host, const std::string& what,
                                                         bool presentationMode) {
    const std::string folder = doc_test::TestFolder(what);
    std::filesystem::copy_file(std::string(VQ_PROGRAM_THEMES_DIR) + "/sample.vqct", folder + "sample.vqct");
    auto doc = std::make_unique<VQAppThemeDoc>(host);
    EXPECT_TRUE(doc->LoadThemeFile(doc_test::Path(folder + "sample.vqct"), true, true));
    if (presentationMode) {
        EXPECT_TRUE(doc->GetPresentation()->SetOperatingMode(VQCPresentation::kModePresentation));
    }
    return doc;
}

inline VQRenderActionTextField* FindField(VQPlayerDisplayObject* object) {
    if (auto* field = VQRenderActionTextField::From(object)) return field;
    auto* button = dynamic_cast<VQRenderActionButton*>(object);
    if (!button) return nullptr;
    for (auto* e = button->GetChildren().GetHead(); e; e = e->next)
        if (VQRenderActionTextField* field = FindField(e->instance)) return field;
    return nullptr;
}

}  // namespace text_test
