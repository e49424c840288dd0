#pragma once
// Helpers of the design-element tests: a theme whose dictionary is one of the test actor
// movies (its actor renderer playing it), design elements of its symbols, and a stand-in
// sequence action that records what the analysis set.

#include <filesystem>
#include <string>

#include "asset_test_support.h"
#include "assets/core/VQAssetRenderers.h"
#include "assets/design/VQCAssetDesignElement.h"
#include "assets/design/VQSequenceActionOperations.h"
#include "assets/theme/VQCAssetTheme.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/movie/VQRenderSWFFilter.h"
#include "swf/timeline/VQRenderSpriteDef.h"

namespace design_test {

using asset_test::Held;

// What a sequence action keeps of an analysis.
class RecordedAction : public VQCAsset {
public:
    RecordedAction() { m_type = VQAssetType::kSequenceAction; }
    int32_t GetDuration() const override { return duration; }
    int32_t duration = 0;
    VQString menuPrompt;
    VQString shortName;
    bool parse = false;
    int setterCalls = 0;
};

inline RecordedAction* AsRecorded(VQCAsset* asset) { return dynamic_cast<RecordedAction*>(asset); }

// Installs the stand-in for the test's life.
struct RecordedActions {
    VQSequenceActionOperations previous;
    RecordedActions() {
        VQSequenceActionOperations operations;
        operations.create = [] {
            auto* action = new RecordedAction;
            action->SetRefCounted();
            action->AddRef();
            return static_cast<VQCAsset*>(action);
        };
        operations.setDuration = [](VQCAsset* a, int32_t ms) {
            AsRecorded(a)->duration = ms;
            ++AsRecorded(a)->setterCalls;
        };
        operations.setMenuPrompt = [](VQCAsset* a, const VQString& text) {
            AsRecorded(a)->menuPrompt = text;
            ++AsRecorded(a)->setterCalls;
        };
        operations.setShortName = [](VQCAsset* a, const VQString& text) {
            AsRecorded(a)->shortName = text;
            ++AsRecorded(a)->setterCalls;
        };
        operations.setParseContainers = [](VQCAsset* a, bool parse) {
            AsRecorded(a)->parse = parse;
            ++AsRecorded(a)->setterCalls;
        };
        previous = VQSetSequenceActionOperations(operations);
    }
    ~RecordedActions() { VQSetSequenceActionOperations(previous); }
};

inline std::filesystem::path ActorMovie(const char* name = "actors") {
    return std::filesystem::path(VQ_ASSET_TEST_MOVIES) / (std::string(name) + ".swf");
}

// A theme whose dictionary holds the movie, with its renderers opened on it.
inline Held<VQCAssetTheme> ThemeOf(const std::filesystem::path& movie) {
    Held<VQCAssetTheme> theme;
    theme->Initialize();
    theme->SetName(u"Actors");
    VQRenderDictionary* dictionary = theme->GetDictionary();
    VQRenderSpriteDef* root = dictionary->GetRootSprite();
    if (!root) {
        root = new VQRenderSpriteDef(-1, 0, dictionary);
        root->SetRefCounted();
        dictionary->SetDefinition(-1, root);
    }
    VQRenderSWFFilter filter;
    if (!filter.LoadFile(asset_test::Text(movie), 1, nullptr, dictionary, root, false)) return theme;
    theme->OnDictionaryLoaded();
    theme->CreatePreviewRenderer();
    return theme;
}

// A design element of the symbol in the theme's actors folder (not yet analysed).
inline VQCAssetDesignElement* AddElement(VQCAssetTheme& theme, const char16_t* symbol) {
    Held<VQCAssetDesignElement> element;
    element->SetName(symbol);
    element->SetSymbolName(VQString(symbol));
    element->SetSourceId(0x10000001);
    VQCAsset* folder = theme.GetFolder(VQCAssetBase::kActorsSlot);
    if (!folder || !folder->AddChild(element.get(), true)) return nullptr;
    return element.get();
}

}  // namespace design_test
