#pragma once
// Assets for the Studio presentation tests: a fake of the asset model's side that
// records what the presentation asks of it, and a presentation holder.

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "foundation/undo/VQNamedUndoObject.h"
#include "presentation/studio/VQCPresentation.h"
#include "presentation/studio/VQPresentationAsset.h"
#include "script/value/VQRenderActionObject.h"

namespace studio_test {

class FakeAsset : public VQNamedUndoObject, public VQPresentationAsset {
public:
    FakeAsset(int32_t kind, const char16_t* name) : kind(kind) {
        SetName(name);
        SetRefCounted();
        AddRef();  // the test's own reference
    }

    // What the presentation asked.
    struct Start {
        VQPresentationAsset* sequence;
        bool loop;
    };
    std::vector<Start> starts;
    int bindCalls = 0;
    int buildCalls = 0;

    int32_t kind;
    int32_t timelineCount = 0;
    int32_t duration = 0;
    uint8_t loopCount = 1;
    std::map<std::u16string, FakeAsset*> elements;  // by action name
    std::vector<FakeAsset*> children;               // searched by name
    FakeAsset* themeLibrary = nullptr;

    VQNamedUndoObject& GetAssetObject() override { return *this; }
    bool IsAssetKind(int32_t classId) const override { return classId == kind; }
    VQString GetUniqueAssetName() const override { return GetName(); }
    VQPresentationAsset* FindActionElement(const VQString& actionName) override {
        auto found = elements.find(std::u16string(actionName.c_str()));
        return found == elements.end() ? nullptr : found->second;
    }
    int32_t GetTimelineCount() const override { return timelineCount; }
    VQPresentationAsset* FindAssetByName(const VQString& name) override {
        for (FakeAsset* child : children) {
            if (child->GetName() == name) return child;
            if (VQPresentationAsset* deeper = child->FindAssetByName(name)) return deeper;
        }
        return nullptr;
    }
    // Data the asset gives an action it binds (none when unset).
    std::function<void(VQActionDataList&)> bind;
    void BindActionData(VQActionDataList& list, const VQString&) override {
        ++bindCalls;
        if (bind) bind(list);
    }
    void StartSequence(VQActionDataList&, VQPresentationAsset* sequence, bool loop) override {
        starts.push_back({sequence, loop});
    }
    VQPresentationAsset* GetThemeAsset() override { return kind == kKindTheme ? this : nullptr; }
    VQPresentationAsset* GetThemeLibrary() override { return themeLibrary; }
    int32_t GetDuration() const override { return duration; }
    uint8_t GetSequenceLoopCount() const override { return loopCount; }
    void BuildPropertyVariables(VQPresentationAsset*, VQRenderActionObject&, uint32_t) override { ++buildCalls; }
};

// Assets the tests keep until they end (an action may outlive its test's locals by its
// reference, never the other way round).
struct AssetPool {
    std::vector<FakeAsset*> assets;
    FakeAsset* Make(int32_t kind, const char16_t* name) {
        assets.push_back(new FakeAsset(kind, name));
        return assets.back();
    }
    ~AssetPool() {
        for (FakeAsset* asset : assets) asset->Release();
    }
};

struct StudioHolder {
    VQCPresentation* p;
    StudioHolder() : p(new VQCPresentation) {
        p->SetRefCounted();
        p->AddRef();
    }
    ~StudioHolder() { p->Release(); }
    StudioHolder(const StudioHolder&) = delete;
    StudioHolder& operator=(const StudioHolder&) = delete;
    VQCPresentation* operator->() const { return p; }
    VQCPresentation& operator*() const { return *p; }
};

}  // namespace studio_test
