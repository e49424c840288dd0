#pragma once
// VQPresentationPlaybackPoint: one point of the show as placed in a layout, flattened
// into the chain that navigation walks: the previous and next point of its line, the
// heads of the branches entered from it, its actions, its stage state after them, its
// id (the id of its placement's layout context) and a preview.
//
// The owned links (next, branches) form a tree: each point is owned by exactly one
// other. A show may later rewire the links it reads through the theme; those live apart
// from these, so the stored form and the destructor never see a rewired link.
//
// The players' form nests the next point inside each record; it is written and read
// with an explicit loop, so a long line never deepens the call stack. Branch heads
// nest through the archive's object reader and are bounded by kMaxBranchNesting.

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/change/VQChangeListener.h"
#include "foundation/image/VQMemoryDIB.h"
#include "foundation/object/VQObject.h"
#include "foundation/uniqueid/VQUniqueID.h"
#include "script/value/VQRenderActionObject.h"

class VQActionPlayer;
class VQActionTextHandleTable;
class VQArchive;
class VQPresentationLayout;
class VQPresentationPoint;
class VQPresentationPointAction;
class VQPresentationPointActionList;
class VQPresentationState;
class VQRenderActionTextFormatBlockList;
class VQRenderDefinition;
class VQRenderDictionary;

class VQPresentationPlaybackPoint : public VQObject, public VQChangeListener {
    VQ_DECLARE_CLASS(VQPresentationPlaybackPoint)
public:
    static constexpr int32_t kClassId = 1107;
    static constexpr int kMaxBranchNesting = 200;
    // Flag bits.
    static constexpr uint32_t kFlagOwnsTextRuns = 0x1;
    static constexpr uint32_t kFlagActorSubtree = 0x10000;

    // No links, a new id, delay -1, no action list, no text runs.
    VQPresentationPlaybackPoint();
    // A placement: the id, the point's delay and a reference to the point's action list;
    // listens to the point and the layout.
    VQPresentationPlaybackPoint(VQPresentationPoint* point, VQPresentationLayout* layout, const VQUniqueID& id,
                                VQPresentationPlaybackPoint* previous);
    VQPresentationPlaybackPoint(const VQPresentationPlaybackPoint&) = delete;
    VQPresentationPlaybackPoint& operator=(const VQPresentationPlaybackPoint&) = delete;
    // Deletes the next point and the branch heads (their lines iteratively).
    ~VQPresentationPlaybackPoint() override;

    // A stand-alone point with the id, its own empty action list and text runs.
    static VQPresentationPlaybackPoint* ConstructWithId(const VQUniqueID& id, VQPresentationPlaybackPoint* previous);

    // Links.
    VQPresentationPlaybackPoint* GetPrevious() const { return m_previous; }
    void SetPrevious(VQPresentationPlaybackPoint* previous) { m_previous = previous; }
    VQPresentationPlaybackPoint* GetNext() const { return m_next; }
    // Takes ownership of next (the old next is deleted); sets its previous to this.
    void SetNext(VQPresentationPlaybackPoint* next);
    // Gives up the next point without deleting it.
    VQPresentationPlaybackPoint* TakeNext();
    void AddBranch(VQPresentationPlaybackPoint* head);
    VQPresentationPlaybackPoint* GetFirstBranch() const;
    const std::vector<VQPresentationPlaybackPoint*>& GetBranches() const { return m_branches; }
    int GetBranchCount() const { return int(m_branches.size()); }

    // Lookups along next, then in each branch (iterative over lines).
    VQPresentationPlaybackPoint* FindById(const VQUniqueID& id);
    VQPresentationPlaybackPoint* FindByPointAndLayout(const VQPresentationPoint* point,
                                                      const VQPresentationLayout* layout);
    VQPresentationPlaybackPoint* FindLayoutStart();
    int GetPointIndex() const;
    VQUniqueID GetPointID() const { return m_id; }
    const VQUniqueID& GetId() const { return m_id; }
    VQString GetPreviewName() const;
    bool IsPrinted() const;
    // Every point of the tree from this one, in the order of FindById.
    template <typename F>
    void ForEach(F&& visit);

    VQPresentationPoint* GetPoint() const { return m_point; }
    VQPresentationLayout* GetLayout() const { return m_layout; }
    VQPresentationPointActionList* GetActions() const { return m_actions; }
    int32_t GetAutoPlayDelay() const { return m_autoPlayDelay; }
    // -1 waits for the presenter, 0 goes on at once, more waits that many milliseconds.
    void SetAutoPlayDelay(int32_t delay) { m_autoPlayDelay = delay < -1 ? -1 : delay; }
    uint32_t GetFlags() const { return m_flags; }
    void SetFlags(uint32_t flags) { m_flags = flags; }
    VQRenderActionTextFormatBlockList* GetTextRuns() const { return m_textRuns; }
    VQPresentationState& GetState();
    // The number of previous links from this point to the head, as the last computation
    // of the states found it.
    int32_t GetLineDepth() const { return m_lineDepth; }
    // The point's own preview image (made empty when first asked for).
    VQMemoryDIB& GetPreview();
    bool HasPreview() const { return m_preview && m_preview->IsValid(); }

    // States and actions.
    // Recomputes the state from the previous point's and this point's actions; with
    // recursive set, also for the next line and the branches. The first such computation
    // of a chain read in the players' form throws VQPlaybackLimitException when the
    // states would hold more elements than VQPlaybackLimits allow.
    void ComputeStates(bool recursive, bool prune);
    bool MarkActorSubtree(int32_t actorId);
    bool RemoveActorActions(int32_t actorId, bool here, bool recursive);
    int32_t FindActorUsingDefinition(VQRenderDefinition* definition);
    VQPresentationPointAction* FindAction(int32_t actionId, int32_t actorId) const;
    VQPresentationPointAction* FindActionByActorName(const VQString& name, const VQString& actionName) const;
    void AssignActor(int32_t actorId, int32_t depth);
    // Clears the finished, started and waiting bits of every action of this point and
    // prepares each action's arguments for the player.
    void ResetActions(VQActionPlayer* player, bool preview, VQActionTextHandleTable* textTable = nullptr);
    // Moves the actions of a pasted one-actor chain into the layout, from the point on:
    // the next playback point goes to the next point (made when missing), the k-th branch
    // to the k-th layout nested at the point (made, with a new act, when missing).
    void PasteIntoLayout(VQPresentationLayout* layout, VQPresentationPoint* point);

    // Previews.
    // Points without a placement preview along next (within this point's layout when
    // asked) and, unless so restricted, in every branch.
    int CountMissingPreviews(bool sameLayoutOnly);
    // Adds each own preview (only printed points when asked), scaled when scale is not 1,
    // to the dictionary as an image symbol named by the format filled with the id text.
    void ExportPreviews(VQRenderDictionary* dictionary, double scale, const char16_t* nameFormat, bool printedOnly);
    void FreePreviews();
    // Clears the placement preview of every point whose state holds the actor (of every
    // point for -1); the number cleared.
    int ClearPreviewsForActor(int32_t actorId);
    // A copy of the chain with only the printed points that have a preview of their own;
    // each copy borrows its placement's print text runs.
    VQPresentationPlaybackPoint* CopyForPrint(VQPresentationPlaybackPoint* previous);

    // The players' form: the body of a record of class 1107, the next point nested as
    // the record's last field.
    void Serialize(VQArchive& archive) override;
    // The one-actor form (only points with flag bit 16 set; see the .cpp).
    void SerializeChain(VQArchive& archive, int32_t actorId);
    // Reads a one-actor chain written by SerializeChain into a new point.
    static VQPresentationPlaybackPoint* ReadChain(VQArchive& archive);

    // 5100 from the point recomputes the states from here; 5101 copies the new delay.
    void OnChange(VQChangeObject* sender, int code, void* parameter) override;

    // ---- the show's script side (VQPresentationPlaybackPointScript.cpp) ----
    // While a show runs every point of the chain has a script object on the renderer
    // (its "__proto__" the theme's "__VQPresentationPoint" prototype) with the members
    // "mNext", "mPrev" (read and write), "mPointID", "mLayoutList" and
    // "mMaxLayoutChildren". A value the theme hands back is a point only when a table of
    // the attached points knows its object. The theme rewires show links, never the owned
    // ones; a rewrite that would close a cycle is refused; detaching forgets every show
    // link, so the chain is as it was built.
    //
    // Attaches this point, its next line and its branches (without recursion).
    void AttachToRenderer(VQActionPlayer* renderer, VQRenderActionObject* prototype);
    // Detaches this point, its next line and its branches.
    void DetachFromRenderer();
    bool IsAttached() const { return m_attached; }
    // The point's script object while attached, else null.
    VQRenderActionObject* GetScriptObject() const;
    // The attached point whose script object the value is (references followed), or null.
    static VQPresentationPlaybackPoint* FromScriptValue(const VQRenderActionObject& value);
    // The number of attached points (for tests).
    static size_t GetAttachedCount();
    // The links of the show: the ones the theme set while attached, else the owned ones.
    VQPresentationPlaybackPoint* GetShowNext() const { return m_attached ? m_showNext : m_next; }
    VQPresentationPlaybackPoint* GetShowPrevious() const { return m_attached ? m_showPrevious : m_previous; }
    // Rewires a show link of an attached point; false (and nothing changes) when the
    // point is not attached, the target is not, or the link would close a cycle.
    bool SetShowNext(VQPresentationPlaybackPoint* next);
    bool SetShowPrevious(VQPresentationPlaybackPoint* previous);
    // The "mLayoutList" array and "mMaxLayoutChildren" of an attached point. A point
    // without branches has an empty array, made on the player when first asked for (most
    // points of a long show are never asked): null until then.
    VQRenderActionObject* GetLayoutListObject() const { return m_layoutList.GetTarget(); }
    VQRenderActionObject* MakeLayoutListObject(VQActionPlayer* player);
    int32_t GetMaxLayoutChildren() const { return m_maxLayoutChildren; }

private:
    // Everything but the next link; reading leaves the next link to the caller.
    void SerializeFields(VQArchive& archive, int depth);
    void ReadChainFields(VQArchive& archive, int depth);
    void Detach();
    void SetActionList(VQPresentationPointActionList* list);
    // This point alone leaves the table of attached points and forgets its show links.
    void ForgetScriptSide();

    VQPresentationPlaybackPoint* m_previous = nullptr;
    VQPresentationPlaybackPoint* m_next = nullptr;
    VQPresentationPointActionList* m_actions = nullptr;
    int32_t m_autoPlayDelay = -1;
    std::vector<VQPresentationPlaybackPoint*> m_branches;
    VQRenderActionTextFormatBlockList* m_textRuns = nullptr;
    uint32_t m_flags = 0;
    std::unique_ptr<VQPresentationState> m_state;
    int32_t m_lineDepth = 0;
    // Read in the players' form: the first recursive computation of the states from this
    // point is bounded (VQPlaybackLimits).
    bool m_boundStates = false;
    VQUniqueID m_id;
    VQPresentationLayout* m_layout = nullptr;
    VQPresentationPoint* m_point = nullptr;
    std::unique_ptr<VQMemoryDIB> m_preview;  // only where previews are rendered into the chain
    // The show's side (attached to a renderer).
    bool m_attached = false;
    uint64_t m_attachment = 0;  // the attachment this point belongs to
    VQPresentationPlaybackPoint* m_showNext = nullptr;
    VQPresentationPlaybackPoint* m_showPrevious = nullptr;
    VQRenderActionObject m_scriptObject;  // reference to the point's object
    VQRenderActionObject m_layoutList;    // reference to the "mLayoutList" array
    int32_t m_maxLayoutChildren = 0;
};

template <typename F>
void VQPresentationPlaybackPoint::ForEach(F&& visit) {
    std::vector<VQPresentationPlaybackPoint*> pending{this};
    while (!pending.empty()) {
        VQPresentationPlaybackPoint* line = pending.back();
        pending.pop_back();
        // The line first; then the branches of its last point, in order, each with
        // everything hung on it, then those of the point before, and so on.
        for (VQPresentationPlaybackPoint* p = line; p; p = p->m_next) {
            visit(p);
            for (auto it = p->m_branches.rbegin(); it != p->m_branches.rend(); ++it) pending.push_back(*it);
        }
    }
}
