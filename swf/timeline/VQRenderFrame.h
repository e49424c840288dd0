#pragma once
// VQRenderFrame: one frame of a timeline: its control tags in execution order (each
// referenced by the frame), an optional label and an optional block of streaming sound.

#include <memory>
#include <vector>

#include "foundation/text/VQString.h"
#include "foundation/undo/containers/VQUndoObjectUndoList.h"

class VQArchive;
class VQLitePtrList;
class VQMapDWordToDWord;
class VQRenderControlTag;
class VQRenderDictionary;
class VQRenderDisplayServices;
class VQRenderDoInitAction;
class VQRenderSoundStreamBlock;

class VQRenderFrame {
public:
    VQRenderFrame();
    virtual ~VQRenderFrame();
    VQRenderFrame(const VQRenderFrame&) = delete;
    VQRenderFrame& operator=(const VQRenderFrame&) = delete;

    // Appends the tag; the frame takes a reference.
    void AddTag(VQRenderControlTag* tag);
    // Inserts at an index (clamped to the list); the frame takes a reference.
    void InsertTag(int index, VQRenderControlTag* tag);
    // Removes the tag at the index and releases the frame's reference.
    void RemoveTag(int index);
    VQRenderControlTag* GetTag(int index) const;
    int GetTagCount() const { return m_tags->GetCount(); }
    // The tags in order (a snapshot: the list may change while the caller walks it).
    std::vector<VQRenderControlTag*> GetTags() const;
    // The undoable list itself.
    VQUndoObjectUndoList* GetTagList() const { return m_tags; }

    const VQString& GetLabel() const { return m_label; }
    void SetLabel(const VQString& label) { m_label = label; }
    // Converts the UTF-8 text.
    void SetLabel(const char* utf8);

    VQRenderSoundStreamBlock* GetStreamBlock() const { return m_streamBlock.get(); }
    // Takes the block over, deleting the one held before.
    void SetStreamBlock(VQRenderSoundStreamBlock* block);

    // Runs the frame on a display object: DoInitActions first (unless skipActions), then
    // in order: action tags queued on the display object (unless skipActions), every
    // other tag executed; finally the stream block is fed to a movie clip. True.
    bool Execute(VQRenderDisplayServices* displayObject, int frameIndex, bool skipActions);
    // Executes the action tags only (DoAction and DoInitAction). True.
    bool ExecuteActions(VQRenderDisplayServices* displayObject, int frameIndex, bool skipActions);

    // The first DoInitAction whose dependency name equals the name (case-sensitive; an
    // empty name finds nothing), with its index; null and -1 when none.
    VQRenderDoInitAction* FindInitActionByDependency(const VQString& name, int* index = nullptr) const;
    // The first DoInitAction targeting the sprite id (any DoInitAction for -1).
    VQRenderDoInitAction* FindInitActionFor(int32_t spriteId, int* index = nullptr) const;
    // Inserts before the first DoInitAction that depends on the new tag's class, else
    // appends; then puts the frame's init actions in dependency order (OrderInitActions).
    void InsertInitAction(VQRenderDoInitAction* tag);
    // Reorders the DoInitActions among the places they hold in the frame so that each
    // comes after the DoInitAction of the class it depends on (the first whose class name
    // equals its dependency name), a base class before its subclasses, a class before its
    // registration; otherwise their order stays. A dependency cycle is cut where it is met.
    void OrderInitActions();

    // A new frame with the label, a copy of the stream block and a clone of every tag.
    VQRenderFrame* Clone() const;
    void ApplyIdRemap(const VQMapDWordToDWord& idMap);
    void ReplaceClassPrefix(const char* narrowPrefix, const VQString& widePrefix);
    void CollectDependencies(VQRenderDictionary* dictionary, VQLitePtrList& ids);

    // FrameLabel (tag 43, long header): UTF-8 and NUL; nothing for an empty label.
    void WriteLabel(VQArchive& archive) const;
    void WriteTags(VQArchive& archive) const;
    void WriteStreamBlock(VQArchive& archive) const;
    static void WriteShowFrame(VQArchive& archive);
    // Label, tags, stream block and ShowFrame (nothing on a loading archive).
    void WriteBody(VQArchive& archive) const;

private:
    VQUndoObjectUndoList* m_tags;  // referenced
    VQString m_label;
    std::unique_ptr<VQRenderSoundStreamBlock> m_streamBlock;
};
