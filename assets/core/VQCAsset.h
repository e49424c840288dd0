#pragma once
// VQCAsset: the base of everything an author can pick, place or import: libraries,
// their folders, sources, media, design elements and their actions. An asset has a
// name, a type code, the symbol name of the definition it stands for, the id of the
// source it came from, a place in a tree (a parent and a name-ordered list of owned
// children), a preview image, a description and a property object. Its setters are
// undoable and send the change codes of VQAssetChange.
//
// Tree links: the child list holds a reference on each child; the parent link is not
// counted. A child that a list refuses keeps no parent link, and a child removed from
// the list loses it (recorded for undo), so no asset points at a parent that does not
// own it.

#include <cstdint>
#include <memory>
#include <vector>

#include "assets/core/VQAssetCodes.h"
#include "assets/core/VQCAssetList.h"
#include "foundation/change/VQChangeListener.h"
#include "foundation/geometry/VQRect.h"
#include "foundation/image/VQMemoryDIB.h"
#include "foundation/image/VQPackedDIB.h"
#include "foundation/image/VQPreviewObject.h"
#include "foundation/undo/VQNamedUndoObject.h"
#include "presentation/studio/VQPresentationAsset.h"
#include "script/value/VQRenderActionObject.h"

class VQActionDataList;
class VQAssetChildIndex;
class VQAssetDropSource;
class VQCAssetSource;
class VQCAssetTheme;
class VQCAssetDesignElement;
class VQPlayerMovieClip;
struct VQPoint;
class VQPresentationPoint;
class VQPresentationRenderer;
class VQRenderDefinition;
class VQRenderDictionary;
class VQUndoMapStringToUndoObject;

// Change parameters that name an asset pass it as its undoable base, the form list
// notifications use, so a listener can read any of them back the same way.
class VQCAsset;
void* VQAssetParameter(VQCAsset* asset);
VQCAsset* VQAssetFromParameter(void* parameter);

class VQCAsset : public VQNamedUndoObject,
                 public VQChangeListener,
                 public VQPreviewObject,
                 public VQPresentationAsset {
    VQ_DECLARE_CLASS(VQCAsset)
public:
    static constexpr int32_t kClassId = VQAssetClassId::kAsset;
    static constexpr uint32_t kVersion = 2;

    VQCAsset();
    ~VQCAsset() override;
    VQCAsset(const VQCAsset&) = delete;
    VQCAsset& operator=(const VQCAsset&) = delete;

    // ---- fields ----
    const VQString& GetDescription() const { return m_description; }
    uint32_t GetFlags() const { return m_flags; }
    void SetFlags(uint32_t flags) { m_flags = flags; }
    void AddFlags(uint32_t flags) { m_flags |= flags; }
    int32_t GetType() const { return m_type; }
    void SetType(int32_t type) { m_type = type; }
    const VQRect& GetMediaRect() const { return m_mediaRect; }
    // Stored without undo or notification (the stage replaces a dropped media asset).
    void SetMediaRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    VQCAssetList* GetChildren() const { return m_children; }
    VQCAsset* GetParent() const { return m_parent; }
    int32_t GetUseCount() const { return m_useCount; }
    const VQString& GetKindText() const { return m_kindText; }
    void SetKindText(const VQString& text) { m_kindText = text; }
    const VQString& GetSymbolName() const { return m_symbolName; }
    void SetSymbolName(const VQString& name) { m_symbolName = name; }
    int32_t GetSourceId() const { return m_sourceId; }
    void SetSourceId(int32_t id) { m_sourceId = id; }
    uint32_t GetExtraWord() const { return m_extraWord; }
    // The full-size preview, kept packed (see VQPackedDIB): its size and stored form.
    const VQPackedDIB& GetPreview() const { return m_preview; }
    VQPackedDIB& GetPreview() { return m_preview; }
    VQRenderActionObject& GetPropertyObject() { return m_property; }
    void* GetRibbonElement() const { return m_ribbonElement; }
    void SetRibbonElement(void* element) { m_ribbonElement = element; }
    // The handle that names this asset in drags (VQAssetHandles).
    uint32_t GetHandle() const { return m_handle; }

    // ---- tree ----
    // Makes this asset the child's parent and inserts it, by name when sorted (a second
    // child of a name equal ignoring case is refused and keeps its old parent) or at the
    // tail. True when the child was inserted.
    bool AddChild(VQCAsset* child, bool sorted = true);
    // False when the child has no parent or this asset already is its parent, and (sorted)
    // when a child here has its name: the child then stays where it was.
    bool MoveChild(VQCAsset* child, bool sorted = true);
    // Removes the child from the list and clears its parent link (both recorded).
    bool RemoveChild(VQCAsset* child);
    // A new plain folder of the type, named with the string-table text (or the name),
    // inserted sorted. Flags are left to the caller. Null when a child of that name exists.
    VQCAsset* AddFolder(int32_t type, uint32_t nameStringId);
    VQCAsset* AddFolder(int32_t type, const VQString& name);
    void SetParent(VQCAsset* parent);
    void SetDescription(const VQString& text);
    void IncrementUseCount();
    // Records the use count (7200) and lowers it by one, never below 0.
    void DecrementUseCount();
    // The use count a library counts again after a load (it is not stored): not recorded.
    void RestoreUseCount(int32_t count) { m_useCount = count; }
    void SetPropertyObject(const VQRenderActionObject* value);

    VQCAssetTheme* GetTheme() const;
    VQCAssetDesignElement* GetDesignElement() const;
    VQRenderDictionary* GetThemeDictionary() const;
    VQRenderDefinition* FindThemeDefinition() const;
    VQCAssetSource* GetSource() const;
    bool IsSourceCurrent() const;
    int GetDescendantCount() const;
    void MarkReferencedDefinitions(VQRenderDictionary* dictionary, void* argument);
    void RegisterNamesRecursive(VQUndoMapStringToUndoObject* nameMap);
    // Clears the parent link of every child, then lets go of the child list. Without
    // record the links are cleared without undo entries (the asset is being destroyed).
    void DetachChildren(bool record = true);
    void ReportProgress(const VQString& text);
    // Leaves the listener lists of every descendant (a library registers itself on
    // them all and must leave before it goes).
    void RemoveListenerFromDescendants(VQChangeListener* listener);
    // Joins the asset's listener list and remembers it: whatever this asset joined it
    // leaves when it goes, also assets that left its tree and that the undo history
    // still holds (a replay would notify them).
    void ListenTo(VQCAsset* asset);
    // The first child of that name (case-insensitive), not looking deeper.
    VQCAsset* FindChildByName(const VQString& name) const;
    // The name without a copy (the index of the parent's children compares many).
    const VQString& GetNameRef() const { return m_name; }
    // A rename of a child tells its parent's index of children.
    void SetName(const char16_t* text) override;

    // ---- virtual operations ----
    void ApplyUndo(VQUndoData* entry) override;
    void Serialize(VQArchive& archive) override;
    virtual bool CreateWrapperSymbol(VQString& symbolName, int32_t first, int32_t second, VQObject* owner);
    virtual VQPlayerMovieClip* CreateStageInstance(VQPresentationRenderer* renderer, const VQPoint* position,
                                                   VQPlayerMovieClip* parentClip);
    virtual VQCAsset* FindByName(const VQString& name) const;
    virtual VQCAsset* FindBySymbolName(const VQString& symbolName) const;
    int32_t GetDuration() const override { return 0; }
    virtual int32_t GetImageIndex() const;
    virtual void UpdateFromDefinition() { UpdateDescription(); }
    virtual void AddActionData(VQActionDataList* list, const VQString& actionName);
    virtual void Refresh(VQCAsset* owner, int32_t sourceId);
    virtual void DetachUserInterface(void* argument);
    virtual void RemoveGeneratedSymbols(VQRenderDictionary* dictionary);
    virtual void SetOwnerRecursive(VQCAsset* listener);
    virtual void SetImageIndex(int32_t index);
    virtual void UpdateActionData(VQActionDataList* list, VQPresentationPoint* point, bool flag);
    virtual void UpdateDescription() {}
    // A design element reads its actions and descriptor again from an actor instance of
    // its symbol (the update of its source); nothing for other assets.
    virtual void RefreshFromActorInstance(VQPlayerMovieClip*) {}
    virtual bool IsLibrary() const { return false; }
    virtual void GeneratePreviews(int32_t argument);
    virtual void OnAssetRemoved(VQCAsset* asset);
    virtual void OnDefinitionsImported(VQRenderDictionary* dictionary);
    virtual void OnDefinitionsReimported(VQRenderDictionary* dictionary, void* idMap);

    // ---- what the presentation's point actions use of an asset ----
    VQNamedUndoObject& GetAssetObject() override { return *this; }
    bool IsAssetKind(int32_t classId) const override;
    // The symbol name, which the library's name map knows and the theme movie exports
    // (the name may be a display name the actor chose); the name when there is none.
    VQString GetUniqueAssetName() const override;
    // The child of that name in one of the asset's sequence-action folders.
    VQPresentationAsset* FindActionElement(const VQString& actionName) override;
    // 1 for the timed assets (sequence actions and sounds), else 0.
    int32_t GetTimelineCount() const override;
    // By name, then by symbol name, anywhere below the asset.
    VQPresentationAsset* FindAssetByName(const VQString& name) override;
    // The data records the asset gives an action of that name (AddActionData).
    void BindActionData(VQActionDataList& list, const VQString& actionName) override;
    // The asset model keeps no actor on a stage: the stage that shows the actor runs it.
    void StartSequence(VQActionDataList&, VQPresentationAsset*, bool) override {}
    VQPresentationAsset* GetThemeAsset() override;
    // A theme is its own library.
    VQPresentationAsset* GetThemeLibrary() override;
    // A sequence action plays once; other assets have no sequence.
    uint8_t GetSequenceLoopCount() const override;
    // The design element's property panels of the sequence action, without overrides.
    void BuildPropertyVariables(VQPresentationAsset* element, VQRenderActionObject& variables,
                                uint32_t flags) override;

    // ---- listener ----
    void OnChange(VQChangeObject* sender, int code, void* parameter) override;

    // ---- preview ----
    void Reset() override;
    // Runs the drag of this asset through the drop source; the effect, 0 without one.
    uint32_t StartDrag(VQAssetDropSource* dropSource);
    // The preview scaled to the preview size: the picture a thumbnail shows.
    const VQMemoryDIB* GetPreviewImage() const { return m_fitted.get(); }
    // The full-size preview's pixels; false when there is none.
    bool UnpackPreview(VQMemoryDIB& out) { return m_preview.Unpack(out); }
    // A freshly drawn picture becomes the preview (taken and packed), and its fitted copy
    // is made from it while a preview size is set.
    void SetPreviewPicture(VQMemoryDIB&& picture);
    // A new picture of the theme's preview renderer (of the rectangle when given), or
    // null without a theme or renderer.
    std::unique_ptr<VQMemoryDIB> RenderPreviewImage(const VQRect* rectangle);
    void SetPreviewSize(int32_t width, int32_t height) override;
    void RecreateFittedPreview();
    virtual void GeneratePreview();

protected:
    // The fields of version 1 and 2, shared by the subclasses' own stored forms.
    void SerializeAsset(VQArchive& archive);
    void StoreChildren(VQArchive& archive);
    void LoadChildren(VQArchive& archive);
    // Restores a recorded use count (7200) and notifies.
    void SetUseCount(int32_t count);

    VQString m_description;
    uint32_t m_flags = 0;
    int32_t m_type = VQAssetType::kNone;
    VQRect m_mediaRect;
    VQCAssetList* m_children = nullptr;
    VQCAsset* m_parent = nullptr;
    int32_t m_useCount = 0;
    VQString m_kindText;
    VQString m_symbolName;
    int32_t m_sourceId = -1;
    uint32_t m_extraWord = 0;
    VQPackedDIB m_preview;
    std::unique_ptr<VQMemoryDIB> m_fitted;
    VQRenderActionObject m_property;
    void* m_ribbonElement = nullptr;
    uint32_t m_handle = 0;
    // The handles of the assets ListenTo joined (handles of assets that are gone
    // resolve to nothing).
    std::vector<uint32_t> m_listened;
    // The index of the children by name, made once the list is long enough to want it.
    std::unique_ptr<VQAssetChildIndex> m_childIndex;

private:
    // The index brought up to date, or null while the list is short.
    VQAssetChildIndex* ChildIndex();
};
