#pragma once
// VQPresentationLayout: one act placed in the structure of the show. A layout is point
// 0 of itself, followed by the points of its act. The next act on the main line is its
// child layout; layouts hung in a point's context are the branches entered from that
// point. Everything that belongs to a point as placed here lives in the point's
// layout context, keyed by the text of the point's unique id.
//
// Layout links never form a cycle: a layout refuses to take itself or one of its
// ancestors as child or nested layout, and a file that nests layouts deeper than
// kMaxNesting or repeats one is refused with the archive's error.

#include <cstdint>
#include <unordered_set>

#include "foundation/geometry/VQPoint.h"
#include "foundation/image/VQMemoryDIB.h"
#include "foundation/undo/containers/VQUndoMapStringToUndoObject.h"
#include "presentation/section/VQPresentationPoint.h"

class VQPresentationLayoutContext;
class VQRenderActionTextFormatBlockList;
class VQPresentationPlaybackPoint;
class VQRenderDictionary;

class VQPresentationLayout : public VQPresentationPoint {
    VQ_DECLARE_CLASS(VQPresentationLayout)
public:
    static constexpr int32_t kClassId = 1105;
    // Deepest nesting of layouts (child and nested links together) that a file may hold.
    static constexpr int kMaxNesting = 200;
    // Change codes.
    static constexpr int32_t kChangeSection = 6600;
    static constexpr int32_t kChangeChild = 6601;
    static constexpr int32_t kChangeParent = 6602;
    static constexpr int32_t kChangeLayoutAdded = 6603;
    static constexpr int32_t kChangeLayoutRemoved = 6604;
    static constexpr int32_t kChangeContextMap = 6605;
    static constexpr int32_t kChangeLayoutMoved = 6606;
    static constexpr int32_t kChangeContextMade = 6608;
    static constexpr int32_t kChangeContextDropped = 6609;
    static constexpr int32_t kChangeReservedWord = 6610;

    VQPresentationLayout();
    explicit VQPresentationLayout(VQPresentation* presentation);
    VQPresentationLayout(const VQPresentationLayout&) = delete;
    ~VQPresentationLayout() override;

    // Binding.
    // The placed act (this hides the scene's own act link, which a layout leaves null).
    VQPresentationSection* GetSection() const { return m_placedSection; }
    // Records the old act (6600), moves reference and listener, copies its id.
    void SetSection(VQPresentationSection* section);
    const VQUniqueID& GetSectionId() const { return m_sectionId; }
    VQPresentation* GetPresentation() const { return m_presentation; }
    // Sets the owner on this layout, its child and every nested layout.
    void SetPresentation(VQPresentation* presentation);
    // A context for every point of the act that has none.
    void CreateContexts();
    VQUniqueID GetLayoutId() const { return m_layoutId; }
    // Binds the act by its id again, here and in the whole tree.
    void ResolveReferences(VQPresentation* presentation);
    VQPresentationLayout* GetChildLayout() const { return m_childLayout; }
    VQPresentationLayout* GetParentLayout() const { return m_parentLayout; }
    int32_t GetReservedWord() const { return m_reservedWord; }
    const VQMemoryDIB& GetStripImage() const { return m_stripImage; }
    const VQRect& GetStripRect() const { return m_stripRect; }
    const VQRect& GetTreeRect() const { return m_treeRect; }
    const VQRect& GetPlacedRect() const { return m_placedRect; }

    // Points: 0 is the layout, k the k-th point of the act.
    int GetPointCount() const;
    VQPresentationPoint* GetPointByIndex(int index) const;
    int GetPointIndex(const VQPresentationPoint* point) const;
    bool AppendPoint(VQPresentationPoint* point);
    void InsertPointAfter(VQPresentationPoint* after, VQPresentationPoint* point);
    void InsertPointBefore(VQPresentationPoint* before, VQPresentationPoint* point);
    // The point to show instead (the layout itself when the act shows none).
    VQPresentationPoint* RemovePoint(VQPresentationPoint* point);
    VQPresentationPoint* FindPointByKey(const VQString& key) const;
    // The point-0 lookup, then the act's points in order; the holder goes to outLayout.
    virtual VQPresentationPointAction* FindActorAction(int32_t actorId, const char16_t* actionName,
                                                       VQPresentationPointAction** outAction,
                                                       VQPresentationLayout** outLayout, const char16_t* dataName);
    // Delay 0 (recorded, 5101) when it is not 0.
    virtual void ResetAutoPlayDelay();

    // Contexts.
    VQPresentationLayoutContext* FindContext(const VQPresentationPoint* point) const;
    VQPresentationLayoutContext* FindContextByKey(const VQString& key) const;
    VQPresentationLayoutContext* CreateContext(const VQPresentationPoint* point);
    void RemoveContext(const VQPresentationPoint* point);
    VQUndoMapStringToUndoObject* GetContextMap() const { return m_contexts; }
    int GetContextLayoutCount(const VQPresentationPoint* point) const;
    VQPresentationLayout* GetNestedLayout(const VQPresentationPoint* point, int index) const;
    bool IsPointPrinted(const VQPresentationPoint* point) const;
    VQMemoryDIB* GetPointPreview(const VQPresentationPoint* point) const;
    VQMemoryDIB* GetPointPreviewAt(int index) const;
    bool HasPointPreview(const VQPresentationPoint* point) const;
    bool SetPointPreview(VQPresentationPoint* point, const VQMemoryDIB& image);
    bool ClearPointPreview(VQPresentationPoint* point);
    VQRenderActionTextFormatBlockList* GetPointTextRunsB(const VQPresentationPoint* point) const;

    // Nested and following layouts. Each refuses (false or null) a layout that is this
    // one or one of its ancestors.
    bool AddLayoutToContext(VQPresentationPoint* point, VQPresentationLayout* layout);
    VQPresentationLayout* AddNewLayoutToContext(VQPresentationPoint* point, VQPresentationSection* section);
    VQPresentationLayout* AppendChildForSection(VQPresentationSection* section);
    bool SetChildLayout(VQPresentationLayout* layout);
    bool InsertLayoutBefore(VQPresentationLayout* layout);
    VQPresentationLayout* InsertClonedLayout(VQPresentationLayout* source, VQPresentationPoint* point, bool asChild);
    VQPresentationLayout* InsertLayoutForSection(VQPresentationSection* source, VQPresentationPoint* point,
                                                 bool asChild);
    VQPresentationLayout* InsertDuplicatedLayout(VQPresentationLayout* source, VQPresentationPoint* point,
                                                 bool asChild);
    VQPresentationLayout* InsertLayoutFromSection(VQPresentationSection* source, VQPresentationPoint* point,
                                                  bool asChild);
    bool RemoveLayout(VQPresentationLayout* layout, bool clearPreviews);
    bool DetachFromParent(bool clearPreviews);
    VQPresentationPoint* FindHoldingPoint(const VQPresentationLayout* layout) const;
    bool HasAncestor(const VQPresentationLayout* layout) const;
    VQPresentationLayout* FindLayoutById(const VQUniqueID& id);
    bool HoldsSection(const VQPresentationSection* section) const;
    // Adds the acts this layout, its children and its nested layouts place (each layout
    // walked once, whatever reaches it twice): what HoldsSection answers for every act,
    // in one walk.
    void CollectHeldSections(std::unordered_set<const VQPresentationSection*>& sections,
                             std::unordered_set<const VQPresentationLayout*>& walked) const;
    // A layout for the same act whose contexts copy this one's; nested layouts are
    // duplicated too (new layout ids, new context ids), so no layout is shared.
    VQPresentationPoint* Duplicate() override;

    // Tree-wide visitors.
    void TallyActions(VQMapStringToDWord& counts) const override;
    void ApplyActorDepths(const VQUndoMapDWORDToDWORD& depths) override;
    void OffsetActions(int32_t dx, int32_t dy) override;
    void ClearPreviews();
    void MarkDefinitions(VQRenderDictionary* dictionary, bool wholeTree);

    // Previews and diagrams.
    void RebuildStrip(bool onlyWhenMissing);
    // Adds each point's preview, 100 pixels high, to the dictionary as an image symbol
    // named "__VQPP-" and the context id: point 0 only, or the whole tree.
    void ExportPointPreviews(VQRenderDictionary* dictionary, bool wholeTree);
    // Removes those symbols, with everything they reference, from the dictionary.
    void RemovePointPreviews(VQRenderDictionary* dictionary);
    // Places this layout, the acts that follow it and all their branches in the structure
    // diagram from the position (whose y comes back below everything placed) and widens
    // the corners to take them in.
    void ArrangeTree(VQPoint& position, VQPoint& minCorner, VQPoint& maxCorner);

    // The playback points of this layout and everything hung on it; the first one.
    VQPresentationPlaybackPoint* BuildPlaybackChain(VQPresentationPlaybackPoint* previous);

    void ApplyUndo(VQUndoData* entry) override;
    void Serialize(VQArchive& archive) override;
    void OnChange(VQChangeObject* sender, int code, void* parameter) override;

private:
    // The strip's rectangles at the position in the diagram.
    void PlaceStrip(const VQPoint& position, VQPoint& minCorner, VQPoint& maxCorner);
    // The branches of the points hung below y (which moves down past them).
    void ArrangeBranches(int32_t x, int32_t& y, VQPoint& minCorner, VQPoint& maxCorner);
    friend class VQPresentationLayoutContext;
    void SetParentLayout(VQPresentationLayout* parent) { m_parentLayout = parent; }
    void BindContext(VQPresentationLayoutContext* context);
    void UnbindContext(VQPresentationLayoutContext* context);
    // Layouts nested in this layout's contexts and in its child, every one once.
    bool RefusesLink(const VQPresentationLayout* layout) const;
    VQPresentationLayout* PlaceInserted(VQPresentationLayout* layout, VQPresentationPoint* point, bool asChild);
    VQPresentationSection* CopySection(VQPresentationSection* source);
    VQPresentationLayout* DuplicateTree(int depth);
    // The points of the tree in export order: each point, then the trees nested at it,
    // and after the last point the child's tree (point 0 alone without wholeTree).
    template <typename F>
    void VisitPreviewPoints(bool wholeTree, F&& visit);

    int32_t m_reservedWord = -1;
    VQMemoryDIB m_stripImage;
    VQUndoMapStringToUndoObject* m_contexts = nullptr;
    VQPresentationLayout* m_childLayout = nullptr;
    VQPresentationLayout* m_parentLayout = nullptr;
    VQPresentation* m_presentation = nullptr;
    VQPresentationSection* m_placedSection = nullptr;
    VQUniqueID m_sectionId;
    VQUniqueID m_layoutId;
    VQRect m_stripRect;
    VQRect m_treeRect;
    VQRect m_placedRect;
};
