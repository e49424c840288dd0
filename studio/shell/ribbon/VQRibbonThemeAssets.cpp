/*
 * Presents assets and theme bitmaps to the ribbon through the VQRibbonAsset and dictionary
 * interfaces, and keeps the context and command ids that the ribbon assigns. One view is made per
 * asset handle, and it looks the asset up again whenever it needs the asset's data, so a vanished
 * asset leads to empty answers. Views reach related assets, such as a design element or the
 * children of a folder, through the owner's map, which gives the same asset the same view each
 * time. That identity lasts until the asset is forgotten, which also destroys the script and
 * dictionary wrappers its view handed out.
 */
#include "studio/shell/ribbon/VQRibbonThemeAssets.h"

#include "assets/core/VQAssetHandles.h"
#include "assets/core/VQCAsset.h"
#include "assets/design/VQCAssetDesignElement.h"
#include "assets/media/VQCAssetSequenceAction.h"
#include "render/bitmap/VQRenderBitmapDef.h"
#include "swf/core/VQRenderDictionary.h"
#include "studio/shell/ribbon/VQRibbonScriptObject.h"

namespace {

// A bitmap definition of the theme's dictionary, decoded while it is locked.
class RibbonThemeBitmap : public VQRibbonBitmapDefinition {
public:
    explicit RibbonThemeBitmap(VQRenderBitmapDef& definition) : m_definition(definition) {}
    // The address serves as the key, so it tells definitions apart only while they exist; a later
    // definition could reuse it.
    uint64_t GetKey() const override { return uint64_t(reinterpret_cast<uintptr_t>(&m_definition)); }
    bool Decode(int32_t& width, int32_t& height, std::vector<uint32_t>& pixels) override {
        // The bitmap pointer is fetched after the lock and used only before the unlock. A missing
        // or empty bitmap skips the copy but still reaches the unlock, leaving the output
        // arguments untouched.
        m_definition.Lock();
        const VQRenderBitmap* bitmap = m_definition.GetBitmap();
        bool decoded = false;
        if (bitmap && bitmap->GetWidth() > 0 && bitmap->GetHeight() > 0) {
            width = bitmap->GetWidth();
            height = bitmap->GetHeight();
            // Both factors are widened before multiplying, so the pixel count is not computed in
            // 32-bit signed arithmetic.
            pixels.resize(size_t(width) * size_t(height));
            // Lanes on the 0..255 scale, premultiplied as decoded.
            for (int32_t row = 0; row < height; ++row) {
                // Rows are fetched one at a time, so the source rows need not be contiguous; the
                // output is packed at exactly width pixels a row. Lanes a=255, r=0x12, g=0x34,
                // b=0x56 become 0xFF123456.
                const VQPixel* from = bitmap->GetRow(row);
                uint32_t* to = pixels.data() + size_t(row) * size_t(width);
                for (int32_t x = 0; x < width; ++x)
                    to[x] = uint32_t(from[x].a & 0xFF) << 24 | uint32_t(from[x].r & 0xFF) << 16 |
                            uint32_t(from[x].g & 0xFF) << 8 | uint32_t(from[x].b & 0xFF);
            }
            decoded = true;
        }
        m_definition.Unlock();
        return decoded;
    }

private:
    VQRenderBitmapDef& m_definition;
};

class RibbonThemeBitmaps : public VQRibbonThemeDictionary {
public:
    explicit RibbonThemeBitmaps(VQRenderDictionary& dictionary) : m_dictionary(dictionary) {}
    VQRibbonBitmapDefinition* FindBitmap(const std::string& name) override {
        if (name.empty()) return nullptr;
        auto* definition = VQDynamicCast<VQRenderBitmapDef>(m_dictionary.FindByName(VQString::FromUtf8(name)));
        if (!definition) return nullptr;
        // Kept by definition, not by name, so two names that lead to the same definition share one
        // wrapper. The wrapper is held by pointer and keeps its address as the map grows.
        auto& kept = m_bitmaps[definition];
        if (!kept) kept = std::make_unique<RibbonThemeBitmap>(*definition);
        return kept.get();
    }

private:
    VQRenderDictionary& m_dictionary;
    std::map<const VQRenderBitmapDef*, std::unique_ptr<RibbonThemeBitmap>> m_bitmaps;
};

}  // namespace

class VQRibbonThemeAssets::Asset : public VQRibbonAsset {
public:
    Asset(VQRibbonThemeAssets& owner, uint32_t handle) : m_owner(owner), m_handle(handle) {}

    // The result may be null at any call, so every user of it checks first and none stores it in
    // the view.
    VQCAsset* Find() const { return VQAssetHandles::Find(m_handle); }

    std::string GetName() const override {
        VQCAsset* asset = Find();
        return asset ? asset->GetName().ToUtf8() : std::string();
    }
    // A sequence action's title is its short name: a custom action's "VQShortName", or its
    // menu prompt when the theme gives none ("Highlight", "Dim the List"). Standard actions
    // have none, so their buttons keep the ribbon's own labels.
    std::string GetTitle() const override {
        auto* action = VQDynamicCast<VQCAssetSequenceAction>(Find());
        return action ? action->GetShortName().ToUtf8() : std::string();
    }
    bool IsSequenceAction() const override { return VQDynamicCast<VQCAssetSequenceAction>(Find()) != nullptr; }
    int32_t GetContextId() const override { return m_contextId; }
    void SetContextId(int32_t contextId) override { m_contextId = contextId; }
    VQRibbonScriptValue* GetProperties() override {
        // Read afresh at every build: the document may have replaced the object.
        m_properties.reset();
        VQCAsset* asset = Find();
        if (!asset) return nullptr;
        const VQRenderActionObject& properties = asset->GetPropertyObject();
        if (properties.Dereference()->IsUndefined()) return nullptr;
        m_properties = std::make_unique<VQRibbonScriptObject>(properties);
        return m_properties.get();
    }
    VQRibbonAsset* GetDesignElement() override {
        VQCAsset* asset = Find();
        VQCAssetDesignElement* element = asset ? asset->GetDesignElement() : nullptr;
        // An asset that names itself as its design element counts as having none, so following
        // this link never leads straight back to the same view.
        return element && element != asset ? &m_owner.Get(*element) : nullptr;
    }
    VQRibbonThemeDictionary* GetThemeDictionary() override {
        VQCAsset* asset = Find();
        VQRenderDictionary* dictionary = asset ? asset->GetThemeDictionary() : nullptr;
        if (!dictionary) {
            m_dictionary.reset();
            return nullptr;
        }
        // The wrapper refers to one particular dictionary, so it is rebuilt when the asset reports
        // a different one. The address remembered from before does no harm after a reset, because
        // the missing wrapper is tested first.
        if (!m_dictionary || m_dictionaryOf != dictionary) {
            m_dictionary = std::make_unique<RibbonThemeBitmaps>(*dictionary);
            m_dictionaryOf = dictionary;
        }
        return m_dictionary.get();
    }
    std::vector<VQRibbonAsset*> GetStandardActions() override {
        auto* element = VQDynamicCast<VQCAssetDesignElement>(Find());
        return Children(element ? element->GetSequenceActionsFolder() : nullptr);
    }
    std::vector<VQRibbonAsset*> GetCustomActions() override {
        auto* element = VQDynamicCast<VQCAssetDesignElement>(Find());
        return Children(element ? element->GetCustomActionsFolder() : nullptr);
    }
    void SetCommandId(int32_t commandId) override { m_commandId = commandId; }

    int32_t GetCommandId() const { return m_commandId; }

private:
    // Gives the views in folder order and skips children that are not assets. A null folder, or
    // one without a child list, gives an empty result.
    std::vector<VQRibbonAsset*> Children(VQCAsset* folder) {
        std::vector<VQRibbonAsset*> children;
        if (!folder || !folder->GetChildren()) return children;
        for (VQUndoObject* child : *folder->GetChildren())
            if (auto* asset = VQDynamicCast<VQCAsset>(child)) children.push_back(&m_owner.Get(*asset));
        return children;
    }

    VQRibbonThemeAssets& m_owner;
    uint32_t m_handle;
    // The two defaults differ on purpose of use: context ids from 0 up count as assigned, so -1
    // means none, while for commands 0 means none.
    int32_t m_contextId = -1;
    int32_t m_commandId = 0;
    std::unique_ptr<VQRibbonScriptObject> m_properties;
    std::unique_ptr<RibbonThemeBitmaps> m_dictionary;
    const VQRenderDictionary* m_dictionaryOf = nullptr;
};

// The constructor and destructor are defined here because the map owns Asset objects through
// unique_ptr, and deleting them needs the complete class, which the header only declares.
VQRibbonThemeAssets::VQRibbonThemeAssets() = default;
VQRibbonThemeAssets::~VQRibbonThemeAssets() = default;

VQRibbonAsset& VQRibbonThemeAssets::Get(VQCAsset& asset) {
    const uint32_t handle = asset.GetHandle();
    // Indexing inserts an empty entry for a new handle, which the next line fills. Callers may
    // keep the returned reference while other assets are added, since the view itself never moves.
    auto& kept = m_assets[handle];
    if (!kept) kept = std::make_unique<Asset>(*this, handle);
    return *kept;
}

int32_t VQRibbonThemeAssets::GetCommandId(const VQCAsset& asset) const {
    // Uses find rather than indexing, so a mere question leaves no view behind for an asset the
    // ribbon has not met.
    auto kept = m_assets.find(asset.GetHandle());
    return kept == m_assets.end() ? 0 : kept->second->GetCommandId();
}

int32_t VQRibbonThemeAssets::GetContextId(const VQCAsset& asset) const {
    auto kept = m_assets.find(asset.GetHandle());
    return kept == m_assets.end() ? -1 : kept->second->GetContextId();
}

void VQRibbonThemeAssets::Forget(const VQCAsset& asset) { m_assets.erase(asset.GetHandle()); }

std::vector<int32_t> VQRibbonThemeAssets::ForgetAll() {
    std::vector<int32_t> contexts;
    // The ids are gathered before the map is cleared, as they exist only in the views. Views
    // without a context id add nothing to the list.
    for (const auto& [handle, asset] : m_assets)
        if (asset->GetContextId() >= 0) contexts.push_back(asset->GetContextId());
    m_assets.clear();
    return contexts;
}
