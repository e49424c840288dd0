/*
 * Builds and edits a tree in which each layout places one section and adds its own start point
 * ahead of the section's points. Layouts follow each other along a main line through
 * m_childLayout, and branch layouts hang in per-point contexts, which m_contexts holds by point
 * key. Tree-wide work walks the main line in a loop and recurses only into the nested layouts, so
 * stack depth grows with nesting and not with line length. Listener registrations and
 * m_parentLayout have to follow each change of a link, during edits, undo replay and loading
 * alike. After loading, a layout knows its section only by id until ResolveReferences runs, and
 * RebuildStrip has to run before ArrangeTree, which measures the strips it draws.
 */
#include "presentation/layout/VQPresentationLayout.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/archive/VQArchive.h"
#include "foundation/collections/VQMap.h"
#include "foundation/object/VQClassRegistry.h"
#include "foundation/undo/VQUndoManager.h"
#include "foundation/undo/containers/VQUndoMapDWORDToDWORD.h"
#include "presentation/action/VQPresentationPointAction.h"
#include "presentation/document/VQPresentation.h"
#include "presentation/layout/VQPresentationLayoutContext.h"
#include "presentation/playback/VQPresentationPlaybackPoint.h"
#include "presentation/section/VQPresentationLists.h"
#include "presentation/section/VQPresentationSection.h"
#include "swf/core/VQRenderDefinition.h"
#include "swf/core/VQRenderDictionary.h"

VQ_IMPLEMENT_CLASS(VQPresentationLayout, VQPresentationPoint, VQPresentationLayout::kClassId, VQSchemaDefault)

namespace {

// The contexts of a layout's map, in map order.
std::vector<VQPresentationLayoutContext*> ContextsOf(const VQUndoMapStringToUndoObject* map) {
    // Takes a snapshot, so a caller may unbind or remove contexts while it loops over the result.
    // The pointers carry no reference of their own and stay good only while something else,
    // usually the map, holds the contexts. A null map gives an empty list.
    std::vector<VQPresentationLayoutContext*> contexts;
    if (!map) return contexts;
    VQString key;
    VQUndoObject* value = nullptr;
    for (VQPosition pos = map->GetStartPosition(); pos;) {
        map->GetNextAssoc(pos, key, value);
        if (value) contexts.push_back(static_cast<VQPresentationLayoutContext*>(value));
    }
    return contexts;
}

}  // namespace

VQPresentationLayout::VQPresentationLayout() : VQPresentationLayout(nullptr) {}

// Even a layout without a section has one context, its own, stored under its own key; that is what
// gives the start point a preview and branches. The presentation is only listened to and no
// reference to it is taken.
VQPresentationLayout::VQPresentationLayout(VQPresentation* presentation) : m_presentation(presentation) {
    m_autoPlayDelay = 0;
    m_contexts = new VQUndoMapStringToUndoObject(10);
    m_contexts->SetRefCounted();
    m_contexts->AddRef();
    m_contexts->AddListener(this);
    // Making the layout's own context is part of construction and not an edit, so it must not
    // become an undo step.
    VQUndoRecordingSuspender quiet;
    CreateContext(this);
    if (m_presentation) AddListener(m_presentation);
}

// Each listener registration is dropped before the matching reference, because the section, the
// map and nested layouts can outlive this object and would otherwise report changes to freed
// memory.
VQPresentationLayout::~VQPresentationLayout() {
    if (m_presentation) RemoveListener(m_presentation);
    if (m_placedSection) {
        m_placedSection->RemoveListener(this);
        m_placedSection->Release();
        m_placedSection = nullptr;
    }
    VQUndoRecordingSuspender quiet;
    if (m_contexts) {
        for (VQPresentationLayoutContext* context : ContextsOf(m_contexts)) {
            // Unbinding walks the context's list of layouts, so it has to come before the list is
            // emptied.
            UnbindContext(context);
            VQEmptyPresentationList(*context->GetLayouts());
        }
        m_contexts->RemoveListener(this);
        m_contexts->Release();
        m_contexts = nullptr;
    }
    // The main line is released link by link, so a long line never deepens the stack.
    VQPresentationLayout* child = m_childLayout;
    m_childLayout = nullptr;
    while (child) {
        VQPresentationLayout* next = nullptr;
        // A count of 1 means the loop holds the last reference, so it takes over the link to the
        // next layout before the release. For A, B, C with A being destroyed, B gives up C and is
        // freed alone, then C is handled. If something else still holds B, the count is higher, B
        // keeps C and the loop ends there.
        if (child->GetRefCount() == 1) {
            next = child->m_childLayout;
            child->m_childLayout = nullptr;
        }
        if (child->m_parentLayout == this) child->m_parentLayout = nullptr;
        child->Release();
        child = next;
    }
}

// ---- binding ----

void VQPresentationLayout::SetSection(VQPresentationSection* section) {
    // Setting the section already placed does nothing, so it gives neither an undo step nor a
    // notification. The old section is recorded before its reference is dropped. Contexts for the
    // new section's points are not made here; callers that need them call CreateContexts
    // afterwards.
    if (section == m_placedSection) return;
    RecordObjectChange(m_placedSection, kChangeSection, nullptr, false);
    if (m_placedSection) {
        m_placedSection->RemoveListener(this);
        m_placedSection->Release();
        m_sectionId.SetNull();
    }
    m_placedSection = section;
    if (section) {
        section->AddRef();
        section->AddListener(this);
        m_sectionId = section->GetUniqueID();
    }
    NotifyChange(kChangeSection, nullptr);
}

void VQPresentationLayout::SetPresentation(VQPresentation* presentation) {
    // Moves this layout, the ones after it and every nested one to the presentation. The old
    // registration is removed before the new one is added, so passing the same presentation again
    // still leaves one registration. Null detaches the tree.
    for (VQPresentationLayout* layout = this; layout; layout = layout->m_childLayout) {
        if (layout->m_presentation) layout->RemoveListener(layout->m_presentation);
        layout->m_presentation = presentation;
        if (presentation) layout->AddListener(presentation);
        for (VQPresentationLayoutContext* context : ContextsOf(layout->m_contexts))
            for (VQUndoObject* nested : *context->GetLayouts())
                static_cast<VQPresentationLayout*>(nested)->SetPresentation(presentation);
    }
}

void VQPresentationLayout::CreateContexts() {
    // Fills in only the contexts that are absent, so existing ones keep their previews and
    // branches and the call can be repeated. The layout's own context is not covered here because
    // the constructor makes it.
    if (!m_placedSection) return;
    for (int i = 0; i < m_placedSection->GetPointCount(); ++i) {
        VQPresentationPoint* point = m_placedSection->GetPointAt(i);
        if (!FindContext(point)) CreateContext(point);
    }
}

void VQPresentationLayout::ResolveReferences(VQPresentation* presentation) {
    for (VQPresentationLayout* layout = this; layout; layout = layout->m_childLayout) {
        // Without a presentation nothing is looked up, though the walk still visits the tree.
        // Turning a stored id into a section pointer is not an edit, so recording is suspended.
        if (presentation) {
            VQUndoRecordingSuspender quiet;
            // The id is copied first because SetSection sets m_sectionId to null when it lets go
            // of a placed section.
            VQUniqueID id = layout->m_sectionId;
            layout->SetSection(presentation->FindSectionById(id));
            // An act that is gone keeps its id, so the layout still names it.
            if (!layout->m_placedSection) layout->m_sectionId = id;
        }
        for (VQPresentationLayoutContext* context : ContextsOf(layout->m_contexts))
            for (VQUndoObject* nested : *context->GetLayouts())
                static_cast<VQPresentationLayout*>(nested)->ResolveReferences(presentation);
    }
}

// ---- points ----

int VQPresentationLayout::GetPointCount() const { return m_placedSection ? m_placedSection->GetPointCount() + 1 : 1; }

// Index 0 is the layout itself and the section's points follow from 1. With three section points
// the count is 4, and index 3 gives the section's point 2. Without a section only index 0 gives a
// point.
VQPresentationPoint* VQPresentationLayout::GetPointByIndex(int index) const {
    if (index == 0) return const_cast<VQPresentationLayout*>(this);
    if (!m_placedSection || index < 0) return nullptr;
    return m_placedSection->GetPointAt(index - 1);
}

// The inverse of GetPointByIndex: 0 for the layout itself, the section index plus one for a
// section point, and -1 for null or a point found in neither.
int VQPresentationLayout::GetPointIndex(const VQPresentationPoint* point) const {
    if (!point) return -1;
    if (point == this) return 0;
    if (!m_placedSection) return -1;
    int index = m_placedSection->GetPoints()->IndexOf(point);
    return index < 0 ? -1 : index + 1;
}

// The point joins the section and not the layout alone. Its context is made when the section's
// kChangePointAdded arrives in OnChange.
bool VQPresentationLayout::AppendPoint(VQPresentationPoint* point) {
    if (!point || !m_placedSection) return false;
    return m_placedSection->AddPoint(point);
}

void VQPresentationLayout::InsertPointAfter(VQPresentationPoint* after, VQPresentationPoint* point) {
    if (!point || !m_placedSection) return;
    // The layout is point 0, so the place right after it is the front of the section, which is
    // asked for by giving no neighbour.
    if (after == this) m_placedSection->InsertPointBefore(nullptr, point);
    else m_placedSection->InsertPointAfter(after, point);
}

void VQPresentationLayout::InsertPointBefore(VQPresentationPoint* before, VQPresentationPoint* point) {
    // Nothing can come before the layout's own start point, so that request is dropped, as is one
    // without a neighbour.
    if (!point || !m_placedSection || !before || before == this) return;
    m_placedSection->InsertPointBefore(before, point);
}

VQPresentationPoint* VQPresentationLayout::RemovePoint(VQPresentationPoint* point) {
    // The result is the point to go on with, not the one removed. The layout's own start point
    // cannot be taken out, so asking for that just gives the layout back.
    if (point == this) return this;
    if (!point) return nullptr;
    if (!m_placedSection) return nullptr;
    VQPresentationPoint* shown = m_placedSection->RemovePoint(point);
    if (shown) return shown;
    // The section had no point to offer, so the layout's start point becomes the current one.
    if (m_presentation) m_presentation->SetCurrentPoint(this, this);
    return this;
}

VQPresentationPoint* VQPresentationLayout::FindPointByKey(const VQString& key) const {
    // The layout's own key is tested first, so the start point is found even when no section is
    // placed.
    if (key == GetKey()) return const_cast<VQPresentationLayout*>(this);
    return m_placedSection ? m_placedSection->FindPointByIdText(key) : nullptr;
}

// Looks through this layout's points only, not the layouts after or below it, and the first match
// in point order wins, starting with the layout itself. Either out pointer may be null; on failure
// those given are set to null.
VQPresentationPointAction* VQPresentationLayout::FindActorAction(int32_t actorId, const char16_t* actionName,
                                                                 VQPresentationPointAction** outAction,
                                                                 VQPresentationLayout** outLayout,
                                                                 const char16_t* dataName) {
    if (outLayout) *outLayout = nullptr;
    for (int i = 0; i < GetPointCount(); ++i) {
        VQPresentationPoint* point = GetPointByIndex(i);
        VQPresentationPointAction* found = nullptr;
        // The narrowest criterion given decides: a data name first, with the action name passed
        // along, then an action name, then any action of the actor.
        if (dataName) point->FindActionData(actorId, dataName, &found, actionName);
        else if (actionName) found = point->FindActorActionByName(actorId, actionName);
        else found = point->FindActionOfActor(actorId);
        if (found) {
            if (outAction) *outAction = found;
            if (outLayout) *outLayout = this;
            return found;
        }
    }
    if (outAction) *outAction = nullptr;
    return nullptr;
}

void VQPresentationLayout::ResetAutoPlayDelay() {
    if (m_autoPlayDelay != 0) SetAutoPlayDelay(0);
}

// ---- contexts ----

VQPresentationLayoutContext* VQPresentationLayout::FindContextByKey(const VQString& key) const {
    // The map keeps its reference, so the returned pointer is borrowed and must not be released by
    // the caller.
    VQUndoObject* value = nullptr;
    if (!m_contexts || !m_contexts->Lookup(key, value)) return nullptr;
    return static_cast<VQPresentationLayoutContext*>(value);
}

VQPresentationLayoutContext* VQPresentationLayout::FindContext(const VQPresentationPoint* point) const {
    // Null points are accepted here, which lets the lookups below pass on a null from
    // GetPointByIndex without a test of their own.
    return point ? FindContextByKey(point->GetKey()) : nullptr;
}

void VQPresentationLayout::BindContext(VQPresentationLayoutContext* context) {
    // Used where a context arrives with its branches already in it, from an archive or from undo
    // replay: the layout listens to the context, its list and each nested layout, and claims those
    // layouts as its children.
    context->AddListener(this);
    context->GetLayouts()->AddListener(this);
    for (VQUndoObject* nested : *context->GetLayouts()) {
        auto* layout = static_cast<VQPresentationLayout*>(nested);
        layout->AddListener(this);
        layout->m_parentLayout = this;
    }
}

void VQPresentationLayout::UnbindContext(VQPresentationLayoutContext* context) {
    // Has to run while the context is still alive and its list still filled, so before it leaves
    // the map.
    context->RemoveListener(this);
    context->GetLayouts()->RemoveListener(this);
    for (VQUndoObject* nested : *context->GetLayouts()) {
        auto* layout = static_cast<VQPresentationLayout*>(nested);
        layout->RemoveListener(this);
        // A nested layout that another parent has claimed in the meantime keeps that parent.
        if (layout->m_parentLayout == this) layout->m_parentLayout = nullptr;
    }
}

// Makes an empty context for the point and puts it in place of any context under the same key. The
// previous one is unbound first, since the map may drop its last reference when the entry is
// replaced.
VQPresentationLayoutContext* VQPresentationLayout::CreateContext(const VQPresentationPoint* point) {
    if (!point) return nullptr;
    auto* context = new VQPresentationLayoutContext;
    context->SetRefCounted();
    context->AddRef();
    context->AddListener(this);
    if (VQPresentationLayoutContext* old = FindContext(point)) UnbindContext(old);
    m_contexts->SetAt(point->GetKey(), context);
    // From here the map's reference keeps the context alive, and the returned pointer is a
    // borrowed one.
    context->Release();
    return context;
}

void VQPresentationLayout::RemoveContext(const VQPresentationPoint* point) {
    if (VQPresentationLayoutContext* context = FindContext(point)) {
        // Removing the key can free the context, so its listeners and its children's parent links
        // are undone before that.
        UnbindContext(context);
        m_contexts->RemoveKey(point->GetKey());
    }
}

int VQPresentationLayout::GetContextLayoutCount(const VQPresentationPoint* point) const {
    VQPresentationLayoutContext* context = FindContext(point);
    return context ? context->GetLayoutCount() : 0;
}

VQPresentationLayout* VQPresentationLayout::GetNestedLayout(const VQPresentationPoint* point, int index) const {
    VQPresentationLayoutContext* context = FindContext(point);
    return context ? context->GetLayoutAt(index) : nullptr;
}

bool VQPresentationLayout::IsPointPrinted(const VQPresentationPoint* point) const {
    VQPresentationLayoutContext* context = FindContext(point);
    // A point that has no context counts as printed.
    return context ? context->IsPrinted() : true;
}

VQMemoryDIB* VQPresentationLayout::GetPointPreview(const VQPresentationPoint* point) const {
    VQPresentationLayoutContext* context = FindContext(point);
    // The pointer leads into the context, so it is good only until that context is replaced or
    // removed.
    return context ? &context->GetPreview() : nullptr;
}

VQMemoryDIB* VQPresentationLayout::GetPointPreviewAt(int index) const {
    return GetPointPreview(GetPointByIndex(index));
}

bool VQPresentationLayout::HasPointPreview(const VQPresentationPoint* point) const {
    VQPresentationLayoutContext* context = FindContext(point);
    return context && context->HasPreview();
}

// Stores a point's preview at the presentation's base size, or at 256 by 192 when there is no
// presentation. An image of exactly that size is copied; one of 512 by 384 would be fitted down
// first. A point without a context is refused, since there is nowhere to keep the image.
bool VQPresentationLayout::SetPointPreview(VQPresentationPoint* point, const VQMemoryDIB& image) {
    VQPresentationLayoutContext* context = FindContext(point);
    if (!context) return false;
    // The strip is drawn from the point previews, so the old one no longer matches; RebuildStrip
    // draws it again.
    m_stripImage.Free();
    int32_t width = 256, height = 192;
    if (m_presentation) {
        VQPoint base = m_presentation->GetPreviewBaseSize();
        width = base.x;
        height = base.y;
    }
    if (image.GetWidth() == width && image.GetHeight() == height) {
        context->GetPreview().CopyFrom(image);
    } else {
        context->GetPreview().FitFrom(image, width, height, true, false, true, 0, 3);
    }
    // Sent through the point and not the layout, so whoever listens to the point hears of the new
    // image.
    point->NotifyChange(VQPresentationPoint::kChangePreview, point);
    return true;
}

bool VQPresentationLayout::ClearPointPreview(VQPresentationPoint* point) {
    VQPresentationLayoutContext* context = FindContext(point);
    if (!context) return false;
    context->ClearPreview();
    // For the section's points the strip is instead dropped when their context reports
    // kChangePreviewCleared to OnChange.
    if (point == this) m_stripImage.Free();
    return true;
}

VQRenderActionTextFormatBlockList* VQPresentationLayout::GetPointTextRunsB(const VQPresentationPoint* point) const {
    VQPresentationLayoutContext* context = FindContext(point);
    return context ? &context->GetTextRunsB() : nullptr;
}

// ---- nested and following layouts ----

bool VQPresentationLayout::HasAncestor(const VQPresentationLayout* layout) const {
    // Bounded: a parent chain longer than the layouts that can exist is a broken one.
    int steps = 0;
    for (const VQPresentationLayout* p = m_parentLayout; p && steps < 1000000; p = p->m_parentLayout, ++steps)
        if (p == layout) return true;
    // The layout itself is not compared with the argument, which is why RefusesLink tests that
    // case separately.
    return false;
}

bool VQPresentationLayout::RefusesLink(const VQPresentationLayout* layout) const {
    // Hanging a layout below itself or below one of its descendants would close a loop, and the
    // walks along the line would never end. With A above B above C, C refuses A because its parent
    // chain runs through B to A.
    return !layout || layout == this || HasAncestor(layout);
}

// Adds the layout to the end of the point's branches, making the context if there is none. It does
// not set m_parentLayout, which PlaceInserted does after a successful call, and does not take the
// layout away from an earlier holder.
bool VQPresentationLayout::AddLayoutToContext(VQPresentationPoint* point, VQPresentationLayout* layout) {
    if (RefusesLink(layout) || !point) return false;
    VQPresentationLayoutContext* context = FindContext(point);
    if (!context) context = CreateContext(point);
    layout->AddListener(this);
    context->GetLayouts()->AddTail(layout);
    NotifyChange(kChangeLayoutAdded, layout);
    return true;
}

VQPresentationLayout* VQPresentationLayout::AddNewLayoutToContext(VQPresentationPoint* point,
                                                                  VQPresentationSection* section) {
    if (!point) return nullptr;
    auto* layout = new VQPresentationLayout(m_presentation);
    layout->SetRefCounted();
    layout->AddRef();
    layout->SetSection(section);
    // The section must be set first, because CreateContexts reads its points. A null section
    // leaves a layout with just its start point.
    layout->CreateContexts();
    layout->m_parentLayout = this;
    VQPresentationLayoutContext* context = FindContext(point);
    if (!context) context = CreateContext(point);
    layout->AddListener(this);
    context->GetLayouts()->AddTail(layout);
    // The context's list now holds the layout, so the reference taken while building it can go;
    // the caller gets a borrowed pointer.
    layout->Release();
    NotifyChange(kChangeLayoutAdded, layout);
    return layout;
}

// Places the section in a new layout directly after this one. If something already follows, it is
// not lost: SetChildLayout puts it behind the new layout.
VQPresentationLayout* VQPresentationLayout::AppendChildForSection(VQPresentationSection* section) {
    auto* layout = new VQPresentationLayout(m_presentation);
    layout->SetRefCounted();
    layout->AddRef();
    layout->SetSection(section);
    layout->CreateContexts();
    SetChildLayout(layout);
    layout->Release();
    NotifyChange(kChangeLayoutAdded, layout);
    return layout;
}

// Makes a layout, with everything that follows it, the next one on the main line. If A is followed
// by B and is given X, which is followed by Y, the line becomes A, X, Y, B. Null cuts off the
// child and the whole rest of the line. It returns false when nothing changes or the link would
// close a loop.
bool VQPresentationLayout::SetChildLayout(VQPresentationLayout* layout) {
    if (layout == m_childLayout) return false;
    if (layout && RefusesLink(layout)) return false;
    if (layout) {
        // The old parent may hold the only reference, so one is taken before the layout is removed
        // there; it then serves as the reference of the new link. A layout further down this same
        // line may be given too: in A, B, C, D, giving C to A makes A, C, D, B.
        layout->AddRef();
        if (layout->m_parentLayout) layout->m_parentLayout->RemoveLayout(layout, true);
    }
    VQPresentationLayout* oldChild = m_childLayout;
    // The old child is recorded as the value to go back to, before the link is overwritten.
    RecordObjectChange(oldChild, kChangeChild, nullptr, false);
    m_childLayout = layout;
    if (layout) layout->m_parentLayout = this;
    if (oldChild && layout) {
        // The old child follows the last layout of the inserted chain.
        VQPresentationLayout* last = layout;
        while (last->m_childLayout) last = last->m_childLayout;
        // If the inserted chain already ends in the old child, linking it once more would make
        // that layout follow itself.
        if (last != oldChild) {
            // The new link needs its own reference, because the one this layout held is released
            // below.
            oldChild->AddRef();
            // This second link gets its own undo record, so replay can restore each link
            // separately.
            last->RecordObjectChange(last->m_childLayout, kChangeChild, nullptr, false);
            last->m_childLayout = oldChild;
            oldChild->m_parentLayout = last;
            last->NotifyChange(kChangeChild, nullptr);
        }
    }
    if (oldChild) {
        // An old child that was moved behind the inserted chain has a new parent by now; only one
        // that was cut off loses its parent here.
        if (!layout && oldChild->m_parentLayout == this) oldChild->m_parentLayout = nullptr;
        oldChild->Release();
    }
    NotifyChange(kChangeChild, nullptr);
    return true;
}

bool VQPresentationLayout::InsertLayoutBefore(VQPresentationLayout* layout) {
    // Handles two positions. A layout nested in a context gets the new one as its sibling just
    // before it, and the head of a line gets a new head. One that follows another on the main line
    // is refused; SetChildLayout on its parent inserts there.
    if (RefusesLink(layout)) return false;
    VQPresentationLayout* parent = m_parentLayout;
    if (parent && parent->m_childLayout != this) {
        // Nested in one of the parent's contexts.
        VQPresentationLayoutContext* holder = nullptr;
        // The parent link does not say which point the branch hangs from, so the context whose
        // list has this layout is searched for.
        for (VQPresentationLayoutContext* context : ContextsOf(parent->m_contexts))
            if (context->GetLayouts()->Find(this)) {
                holder = context;
                break;
            }
        if (!holder || layout->HasAncestor(this) || parent == layout) return false;
        layout->AddRef();
        // Previews survive a move between branches of the same parent and are cleared when the
        // layout comes from elsewhere. The reference taken above keeps it alive between the two
        // lists.
        if (layout->m_parentLayout) layout->m_parentLayout->RemoveLayout(layout, layout->m_parentLayout != parent);
        // Looked up after the removal, because the moved layout may have stood in this very list.
        VQPosition pos = holder->GetLayouts()->Find(this);
        layout->AddListener(parent);
        holder->GetLayouts()->InsertBefore(pos, layout);
        layout->m_parentLayout = parent;
        layout->Release();
        NotifyChange(kChangeLayoutMoved, layout);
        return true;
    }
    if (!parent) {
        // The new layout must not hang somewhere below this one, since it is about to become its
        // parent.
        if (layout->HasAncestor(this)) return false;
        ClearPreviews();
        layout->AddRef();
        if (layout->m_parentLayout) layout->m_parentLayout->RemoveLayout(layout, true);
        // What already followed the new head ends up behind this line. With A, B as the line and
        // X, Y inserted, the result is X, A, B, Y.
        if (!layout->SetChildLayout(this)) {
            layout->Release();
            return false;
        }
        // The presentation is told last, when the new head already leads to this layout.
        if (m_presentation) m_presentation->ReplaceLayout(this, layout);
        layout->Release();
        return true;
    }
    return false;
}

// The copy has its actors remapped for this presentation before it is added. After the release the
// presentation holds the copy, so callers get a borrowed pointer.
VQPresentationSection* VQPresentationLayout::CopySection(VQPresentationSection* source) {
    if (!source || !m_presentation) return nullptr;
    VQPresentationSection* copy = source->Duplicate(nullptr);
    VQMapDWordToDWord idMap(10);
    copy->RemapActors(m_presentation, idMap);
    m_presentation->AddSection(copy);
    copy->Release();
    return copy;
}

VQPresentationLayout* VQPresentationLayout::PlaceInserted(VQPresentationLayout* layout, VQPresentationPoint* point,
                                                          bool asChild) {
    // The shared last step of the insert methods. A given point takes precedence over asChild and
    // makes the layout a branch; otherwise it goes after or before this one. A refusal gives null,
    // and the caller's own release then disposes of the unplaced layout.
    if (!layout) return nullptr;
    bool placed = false;
    if (point) placed = AddLayoutToContext(point, layout);
    else if (asChild) placed = SetChildLayout(layout);
    else placed = InsertLayoutBefore(layout);
    // AddLayoutToContext leaves the parent link open, and HasAncestor depends on it.
    if (placed && point) layout->m_parentLayout = this;
    return placed ? layout : nullptr;
}

VQPresentationLayout* VQPresentationLayout::InsertClonedLayout(VQPresentationLayout* source, VQPresentationPoint* point,
                                                               bool asChild) {
    // The clone places the same section as the source, so edits to that section show in both,
    // while the branches below it are copied as separate layouts.
    if (!source || !m_presentation) return nullptr;
    auto* copy = static_cast<VQPresentationLayout*>(source->Duplicate());
    VQPresentationLayout* result = PlaceInserted(copy, point, asChild);
    copy->Release();
    return result;
}

VQPresentationLayout* VQPresentationLayout::InsertLayoutForSection(VQPresentationSection* source,
                                                                   VQPresentationPoint* point, bool asChild) {
    // Places the given section itself in a fresh layout, with none of the branches that other
    // layouts of that section may have.
    if (!source || !m_presentation) return nullptr;
    VQPresentationLayout* layout = m_presentation->CreateLayout(source, false);
    VQPresentationLayout* result = PlaceInserted(layout, point, asChild);
    layout->Release();
    return result;
}

VQPresentationLayout* VQPresentationLayout::InsertDuplicatedLayout(VQPresentationLayout* source,
                                                                   VQPresentationPoint* point, bool asChild) {
    if (!source || !m_presentation) return nullptr;
    // Takes only the source's section and copies that, so the new layout shares neither section
    // nor branches with the source. A source without a section gives null.
    return InsertLayoutFromSection(source->GetSection(), point, asChild);
}

VQPresentationLayout* VQPresentationLayout::InsertLayoutFromSection(VQPresentationSection* source,
                                                                    VQPresentationPoint* point, bool asChild) {
    // The new layout places a copy, so later edits to the source section do not reach it.
    VQPresentationSection* copy = CopySection(source);
    if (!copy) return nullptr;
    VQPresentationLayout* layout = m_presentation->CreateLayout(copy, false);
    VQPresentationLayout* result = PlaceInserted(layout, point, asChild);
    layout->Release();
    return result;
}

// Removes a layout linked directly to this one, either the next on the main line or a branch in a
// context. Layouts deeper in the tree are not searched for and give false.
bool VQPresentationLayout::RemoveLayout(VQPresentationLayout* layout, bool clearPreviews) {
    if (!layout) return false;
    if (layout == m_childLayout) {
        // The previews are cleared first, because the removal can free the layout.
        if (clearPreviews) layout->ClearPreviews();
        // Everything behind the child on the main line goes with it.
        return SetChildLayout(nullptr);
    }
    for (VQPresentationLayoutContext* context : ContextsOf(m_contexts)) {
        VQPosition pos = context->GetLayouts()->Find(layout);
        if (!pos) continue;
        if (clearPreviews) layout->ClearPreviews();
        // The listener and the parent link are undone before the list lets go, since that may be
        // the last reference.
        layout->RemoveListener(this);
        if (layout->m_parentLayout == this) layout->m_parentLayout = nullptr;
        context->GetLayouts()->RemoveAt(pos);
        return true;
    }
    return false;
}

bool VQPresentationLayout::DetachFromParent(bool clearPreviews) {
    if (!m_parentLayout) return false;
    // The parent may hold the last reference, so a caller that goes on using this layout needs one
    // of its own.
    m_parentLayout->RemoveLayout(this, clearPreviews);
    return true;
}

VQPresentationPoint* VQPresentationLayout::FindHoldingPoint(const VQPresentationLayout* layout) const {
    if (!layout) return nullptr;
    // The next layout on the main line counts as hanging from the start point, the same point that
    // holds the branches stored under the layout's own key.
    if (layout == m_childLayout) return const_cast<VQPresentationLayout*>(this);
    VQString key;
    VQUndoObject* value = nullptr;
    for (VQPosition pos = m_contexts->GetStartPosition(); pos;) {
        m_contexts->GetNextAssoc(pos, key, value);
        auto* context = static_cast<VQPresentationLayoutContext*>(value);
        // The key is turned back into a point, so a context whose point is no longer in the
        // section gives null. Only direct branches are looked at.
        if (context && context->GetLayouts()->Find(layout)) return FindPointByKey(key);
    }
    return nullptr;
}

VQPresentationLayout* VQPresentationLayout::FindLayoutById(const VQUniqueID& id) {
    // The main line is checked completely before any branch, so a match on the line wins over a
    // nested one.
    for (VQPresentationLayout* layout = this; layout; layout = layout->m_childLayout) {
        if (layout->m_layoutId == id) return layout;
    }
    for (VQPresentationLayout* layout = this; layout; layout = layout->m_childLayout) {
        for (VQPresentationLayoutContext* context : ContextsOf(layout->m_contexts))
            for (VQUndoObject* nested : *context->GetLayouts())
                if (VQPresentationLayout* found = static_cast<VQPresentationLayout*>(nested)->FindLayoutById(id))
                    return found;
    }
    return nullptr;
}

bool VQPresentationLayout::HoldsSection(const VQPresentationSection* section) const {
    for (const VQPresentationLayout* layout = this; layout; layout = layout->m_childLayout) {
        // Sections are compared by pointer, so a section known only by its id does not count, and
        // a null argument matches any layout that has no section placed.
        if (layout->m_placedSection == section) return true;
        for (VQPresentationLayoutContext* context : ContextsOf(layout->m_contexts))
            for (VQUndoObject* nested : *context->GetLayouts())
                if (static_cast<VQPresentationLayout*>(nested)->HoldsSection(section)) return true;
    }
    return false;
}

void VQPresentationLayout::CollectHeldSections(std::unordered_set<const VQPresentationSection*>& sections,
                                               std::unordered_set<const VQPresentationLayout*>& walked) const {
    for (const VQPresentationLayout* layout = this; layout; layout = layout->m_childLayout) {
        // A layout seen before ends this walk, because the layouts behind it are covered by the
        // walk that first reached it. Passing the same set through several calls avoids repeated
        // work and keeps shared branches from being walked twice.
        if (!walked.insert(layout).second) return;
        if (layout->m_placedSection) sections.insert(layout->m_placedSection);
        for (VQPresentationLayoutContext* context : ContextsOf(layout->m_contexts))
            for (VQUndoObject* nested : *context->GetLayouts())
                static_cast<VQPresentationLayout*>(nested)->CollectHeldSections(sections, walked);
    }
}

// Copies this layout and its branches, but not the layouts that follow on the main line. The
// section is shared with the original. The caller receives a reference and must release it.
VQPresentationLayout* VQPresentationLayout::DuplicateTree(int depth) {
    VQPresentationLayout* copy = nullptr;
    if (m_presentation) {
        copy = m_presentation->CreateLayout(m_placedSection, false);
    } else {
        copy = new VQPresentationLayout(nullptr);
        copy->SetRefCounted();
        copy->AddRef();
        // This suspension ends with the block; the next one covers the rest of the copying.
        VQUndoRecordingSuspender quiet;
        copy->SetSection(m_placedSection);
        copy->CreateContexts();
    }
    VQUndoRecordingSuspender quiet;
    copy->SetName(GetName().c_str());
    copy->m_autoPlayDelay = m_autoPlayDelay;
    copy->m_reservedWord = m_reservedWord;
    if (m_actions) copy->m_actions->CopyFrom(*m_actions);
    // The copied actions have to report to the copy, whose OnChange handles changes of its own
    // m_actions.
    copy->m_actions->AddListenerToAll(copy);
    VQString key;
    VQUndoObject* value = nullptr;
    for (VQPosition pos = m_contexts->GetStartPosition(); pos;) {
        m_contexts->GetNextAssoc(pos, key, value);
        auto* context = static_cast<VQPresentationLayoutContext*>(value);
        if (!context) continue;
        VQPresentationLayoutContext* target = nullptr;
        // The layout's own context is stored under its own key, and the copy has a key of its own.
        // Looking up the source's key would miss the copy's start point and leave its branches
        // under a key that belongs to no point of the copy.
        if (key == GetKey()) {
            target = copy->FindContext(copy);
        } else {
            target = copy->FindContextByKey(key);
            // The source can have a context for a key that the copy has not, and such a context is
            // made here so that its branches are not lost.
            if (!target) {
                target = new VQPresentationLayoutContext;
                target->SetRefCounted();
                target->AddRef();
                target->AddListener(copy);
                copy->m_contexts->SetAt(key, target);
                target->Release();
            }
        }
        // The target list is emptied before it is filled, with the copy first taken off as
        // listener of whatever it held.
        target->GetLayouts()->RemoveListenerFromAll(copy);
        VQEmptyPresentationList(*target->GetLayouts());
        // Nested layouts are copied too, each with new layout and context ids: a shared
        // layout would give two playback points one id.
        for (VQUndoObject* nested : *context->GetLayouts()) {
            auto* source = static_cast<VQPresentationLayout*>(nested);
            // Nesting is cut at kMaxNesting: a layout at that depth is still copied, but its own
            // branches are left out.
            VQPresentationLayout* nestedCopy = depth < kMaxNesting ? source->DuplicateTree(depth + 1) : nullptr;
            if (!nestedCopy) continue;
            nestedCopy->m_parentLayout = copy;
            nestedCopy->AddListener(copy);
            target->GetLayouts()->AddTail(nestedCopy);
            nestedCopy->Release();
        }
        target->CopyFlagsFrom(*context);
    }
    return copy;
}

VQPresentationPoint* VQPresentationLayout::Duplicate() { return DuplicateTree(0); }

// ---- tree-wide visitors ----

void VQPresentationLayout::TallyActions(VQMapStringToDWord& counts) const {
    for (const VQPresentationLayout* layout = this; layout; layout = layout->m_childLayout) {
        // The base-class version is named explicitly so that only the layout's own actions are
        // counted. A plain virtual call would come back to this method and walk the rest of the
        // line again for every layout. A section placed twice is tallied once for each placement.
        layout->VQPresentationPoint::TallyActions(counts);
        if (layout->m_placedSection) layout->m_placedSection->TallyActions(counts);
        for (VQPresentationLayoutContext* context : ContextsOf(layout->m_contexts))
            for (VQUndoObject* nested : *context->GetLayouts())
                static_cast<VQPresentationLayout*>(nested)->TallyActions(counts);
    }
}

void VQPresentationLayout::ApplyActorDepths(const VQUndoMapDWORDToDWORD& depths) {
    for (VQPresentationLayout* layout = this; layout; layout = layout->m_childLayout) {
        // As in TallyActions, the qualified call stays with the layout's own actions; the
        // section's points are then given the depths one by one.
        layout->VQPresentationPoint::ApplyActorDepths(depths);
        if (layout->m_placedSection)
            for (int i = 0; i < layout->m_placedSection->GetPointCount(); ++i)
                layout->m_placedSection->GetPointAt(i)->ApplyActorDepths(depths);
        for (VQPresentationLayoutContext* context : ContextsOf(layout->m_contexts))
            for (VQUndoObject* nested : *context->GetLayouts())
                static_cast<VQPresentationLayout*>(nested)->ApplyActorDepths(depths);
    }
}

void VQPresentationLayout::OffsetActions(int32_t dx, int32_t dy) {
    // A zero shift returns before any action in the tree is touched.
    if (dx == 0 && dy == 0) return;
    for (VQPresentationLayout* layout = this; layout; layout = layout->m_childLayout) {
        layout->VQPresentationPoint::OffsetActions(dx, dy);
        if (layout->m_placedSection) layout->m_placedSection->OffsetActions(dx, dy);
        for (VQPresentationLayoutContext* context : ContextsOf(layout->m_contexts))
            for (VQUndoObject* nested : *context->GetLayouts())
                static_cast<VQPresentationLayout*>(nested)->OffsetActions(dx, dy);
    }
}

void VQPresentationLayout::ClearPreviews() {
    for (VQPresentationLayout* layout = this; layout; layout = layout->m_childLayout) {
        for (VQPresentationLayoutContext* context : ContextsOf(layout->m_contexts)) {
            // Contexts without a preview are passed over, so they are not asked to clear anything.
            if (context->HasPreview()) context->ClearPreview();
            for (VQUndoObject* nested : *context->GetLayouts())
                static_cast<VQPresentationLayout*>(nested)->ClearPreviews();
        }
        // The strip goes even when no context had a preview, since it may have been drawn earlier.
        layout->m_stripImage.Free();
    }
}

// Without wholeTree only the layout's own actions are marked. With it, the walk covers the
// section, the following layouts and all branches.
void VQPresentationLayout::MarkDefinitions(VQRenderDictionary* dictionary, bool wholeTree) {
    VQPresentationPoint::MarkDefinitions(dictionary, nullptr);
    if (!wholeTree) return;
    for (VQPresentationLayout* layout = this; layout; layout = layout->m_childLayout) {
        // This layout's own actions were marked above, before the loop.
        if (layout != this) layout->VQPresentationPoint::MarkDefinitions(dictionary, nullptr);
        if (layout->m_placedSection) layout->m_placedSection->MarkDefinitions(dictionary, nullptr);
        for (VQPresentationLayoutContext* context : ContextsOf(layout->m_contexts))
            for (VQUndoObject* nested : *context->GetLayouts())
                static_cast<VQPresentationLayout*>(nested)->MarkDefinitions(dictionary, true);
    }
}

// ---- previews and diagrams ----

void VQPresentationLayout::RebuildStrip(bool onlyWhenMissing) {
    // Draws each layout's point previews side by side into one image, with a border around and
    // between them. It also sets the points' scene rectangles, which ArrangeBranches later uses to
    // hang branches under the right point.
    if (!m_presentation) return;
    VQPoint size = m_presentation->GetPreviewSize();
    int32_t w = size.x, h = size.y;
    if (w <= 0 || h <= 0) return;
    for (VQPresentationLayout* layout = this; layout; layout = layout->m_childLayout) {
        if (!layout->m_stripImage.IsValid() || !onlyWhenMissing) {
            int n = layout->GetPointCount();
            // Clamped before it becomes an integer: any scale gives a border of 1 to 4.
            const double border = m_presentation->GetPreviewScale() / 0.3 * 2.0;
            // A scale of 0.3 gives a border of 2, a scale of 1 gives 6.67 and is cut to 4, and 0.1
            // gives 0.67 and is raised to 1. A value that is not finite cannot be clamped sensibly
            // and gives 1.
            const int32_t c = std::isfinite(border) ? int32_t(std::clamp(border, 1.0, 4.0)) : 1;
            layout->m_stripImage.Free();
            // Three points 100 wide with a border of 2 need 3 * 100 + 4 * 2 = 308. The sum is made
            // in 64 bits so that it cannot wrap before it is compared with the limit; a strip that
            // is too wide stays empty.
            int64_t stripWidth = int64_t(n) * w + int64_t(n + 1) * c;
            if (stripWidth <= VQMemoryDIB::kMaxDimension &&
                layout->m_stripImage.Create(int32_t(stripWidth), h + 2 * c, 32)) {
                layout->m_stripImage.Clear();
                for (int i = 0; i < n; ++i) {
                    VQPresentationPoint* point = layout->GetPointByIndex(i);
                    VQPresentationLayoutContext* context = layout->FindContext(point);
                    // The slot of a point without a preview stays blank and the later points keep
                    // their places, because the position comes from the index.
                    if (!context || !context->HasPreview()) continue;
                    VQMemoryDIB thumb;
                    if (!thumb.FitFrom(context->GetPreview(), w, h, true, false, true, 0, 3)) continue;
                    // With thumbnails 100 wide and a border of 2, point 0 starts at 2 and point 2
                    // at 2 + 2 * 102 = 206.
                    int32_t x = c + i * (thumb.GetWidth() + c);
                    // Relative to the strip's own corner, not to the diagram.
                    point->SetSceneRect(VQRect(x, c, x + w, c + h));
                    layout->m_stripImage.Blit(thumb, x, c);
                }
            }
        }
        for (VQPresentationLayoutContext* context : ContextsOf(layout->m_contexts))
            for (VQUndoObject* nested : *context->GetLayouts())
                static_cast<VQPresentationLayout*>(nested)->RebuildStrip(onlyWhenMissing);
    }
}

namespace {

// A diagram coordinate moved on, kept within the 32-bit range however long the line.
int32_t ArrangeOffset(int32_t value, int64_t by) {
    // Added in 64 bits and then clamped, so 2147483600 plus 100 gives 2147483647 and not a
    // negative coordinate.
    return int32_t(std::clamp<int64_t>(int64_t(value) + by, INT32_MIN, INT32_MAX));
}

}  // namespace

void VQPresentationLayout::ArrangeTree(VQPoint& position, VQPoint& minCorner, VQPoint& maxCorner) {
    // The main line is walked in a loop, however many acts follow each other: first each
    // layout's strip is placed right of the one before, all at the line's height; then,
    // from the last layout back to the first, each takes in its child's tree and hangs
    // its branches below everything placed so far.
    std::vector<VQPresentationLayout*> line;
    VQPoint at = position;
    // The line is placed only as far as the first layout without a section.
    for (VQPresentationLayout* layout = this; layout && layout->m_placedSection; layout = layout->m_childLayout) {
        layout->PlaceStrip(at, minCorner, maxCorner);
        line.push_back(layout);
        const int32_t placedHeight = layout->m_placedRect.bottom - layout->m_placedRect.top;
        // The gap between strips is half the strip's height: one at x 0 that is 308 wide and 80
        // high puts the next at 348.
        at = VQPoint(ArrangeOffset(layout->m_placedRect.right, placedHeight / 2), position.y);
    }
    int32_t y = position.y;
    // A layout's tree rectangle includes its child's, so the child has to be finished first, with
    // its branches.
    for (auto it = line.rbegin(); it != line.rend(); ++it) {
        VQPresentationLayout* layout = *it;
        if (VQPresentationLayout* child = layout->m_childLayout) {
            layout->m_treeRect.UnionWith(child->m_treeRect);
            child->m_parentLayout = layout;
        }
        layout->ArrangeBranches(layout->m_placedRect.left, y, minCorner, maxCorner);
        layout->m_treeRect.left -= (layout->m_placedRect.bottom - layout->m_placedRect.top) / 2;
    }
    // The caller gets back the height reached by the lowest branch, so it can place the next tree
    // below; x is left as it was.
    position.y = y;
}

void VQPresentationLayout::PlaceStrip(const VQPoint& position, VQPoint& minCorner, VQPoint& maxCorner) {
    // The size comes from the strip image, so the strips must be built before the tree is
    // arranged.
    m_stripRect = VQRect(0, 0, m_stripImage.GetWidth(), m_stripImage.GetHeight());
    m_placedRect = VQRect(position.x, position.y, ArrangeOffset(position.x, m_stripRect.right),
                          ArrangeOffset(position.y, m_stripRect.bottom));
    // Starts as the strip alone and grows as followers and branches are merged in.
    m_treeRect = m_placedRect;
    // The corners are only ever widened, so the caller has to give them starting values.
    minCorner.x = std::min(minCorner.x, m_placedRect.left);
    minCorner.y = std::min(minCorner.y, m_placedRect.top);
    maxCorner.x = std::max(maxCorner.x, m_placedRect.right);
    maxCorner.y = std::max(maxCorner.y, m_placedRect.bottom);
}

void VQPresentationLayout::ArrangeBranches(int32_t x, int32_t& y, VQPoint& minCorner, VQPoint& maxCorner) {
    // Branches are spaced at 120 percent of the strip height, so a strip 80 high gives steps of
    // 96. The product is taken in 64 bits to avoid overflow.
    const int32_t step = int32_t(int64_t(m_placedRect.bottom - m_placedRect.top) * 120 / 100);
    // The right-most point's branches hang directly below the line, each point further
    // left below everything placed before it.
    for (int i = GetPointCount() - 1; i >= 0; --i) {
        VQPresentationPoint* point = GetPointByIndex(i);
        VQPresentationLayoutContext* context = FindContext(point);
        if (!context) continue;
        const VQRect& scene = point->GetSceneRect();
        // Each branch starts under the middle of its point. With the strip at x 0 and a scene from
        // 206 to 306, that is x 256.
        VQPoint at(ArrangeOffset(x, (int64_t(scene.left) + scene.right) / 2), y);
        for (VQUndoObject* nested : *context->GetLayouts()) {
            auto* layout = static_cast<VQPresentationLayout*>(nested);
            // With a step of 96 and y at 0, the first branch goes to 96. If a branch of its own
            // takes that tree down to 192, the next one starts at 288.
            at.y = ArrangeOffset(at.y, step);
            layout->ArrangeTree(at, minCorner, maxCorner);
            layout->m_parentLayout = this;
            m_treeRect.UnionWith(layout->m_treeRect);
            // Carries the lowest height on, so that the next point to the left starts beneath
            // these branches.
            y = at.y;
        }
    }
}

// Calls the visitor for each point, then for everything in that point's branches, before going on
// to the next point. Without wholeTree it gets just this layout's start point. The visitor is
// called many times and is therefore passed down as it is, never moved from.
template <typename F>
void VQPresentationLayout::VisitPreviewPoints(bool wholeTree, F&& visit) {
    if (!wholeTree) {
        visit(this, static_cast<VQPresentationPoint*>(this));
        return;
    }
    for (VQPresentationLayout* layout = this; layout; layout = layout->m_childLayout) {
        for (int i = 0; i < layout->GetPointCount(); ++i) {
            VQPresentationPoint* point = layout->GetPointByIndex(i);
            visit(layout, point);
            if (VQPresentationLayoutContext* context = layout->FindContext(point))
                for (VQUndoObject* nested : *context->GetLayouts())
                    static_cast<VQPresentationLayout*>(nested)->VisitPreviewPoints(true, visit);
        }
    }
}

namespace {

// Export and removal both derive the name from the context id, so they meet at the same symbol. A
// changed prefix would leave symbols stored under the old one unfound.
VQString LayoutPreviewSymbolName(const VQPresentationLayoutContext* context) {
    VQString id;
    context->GetContextId().Format(&id);
    VQString name;
    name.Format(u"__VQPP-%s", id.c_str());
    return name;
}

}  // namespace

void VQPresentationLayout::ExportPointPreviews(VQRenderDictionary* dictionary, bool wholeTree) {
    if (!dictionary) return;
    VisitPreviewPoints(wholeTree, [&](VQPresentationLayout* layout, VQPresentationPoint* point) {
        VQPresentationLayoutContext* context = layout->FindContext(point);
        // The height is a divisor below, so an empty preview has to be left out here.
        if (!context || context->GetPreview().GetHeight() <= 0) return;
        // Scaled to a height of 100 with the proportions kept, so 256 by 192 becomes about 133 by
        // 100.
        std::unique_ptr<VQMemoryDIB> scaled(
            context->GetPreview().CreateScaled(100.0 / context->GetPreview().GetHeight(), false));
        if (scaled) dictionary->AddImageSymbol(*scaled, LayoutPreviewSymbolName(context));
    });
}

void VQPresentationLayout::RemovePointPreviews(VQRenderDictionary* dictionary) {
    if (!dictionary) return;
    // Removal always covers the whole tree, whichever way the previews were exported.
    VisitPreviewPoints(true, [&](VQPresentationLayout* layout, VQPresentationPoint* point) {
        VQPresentationLayoutContext* context = layout->FindContext(point);
        if (!context) return;
        VQRenderDefinition* symbol = dictionary->FindByName(LayoutPreviewSymbolName(context));
        if (!symbol) return;
        dictionary->ClearMarks(true);
        VQLitePtrList walk;
        symbol->CollectDependencies(walk, nullptr);
        std::vector<VQRenderDefinition*> collected;
        for (void* element : walk) collected.push_back(static_cast<VQRenderDefinition*>(element));
        for (VQRenderDefinition* definition : collected) {
            // The name is read and removed while the definition still exists; removing the
            // definition first could free it.
            if (!definition->GetExportName().IsEmpty()) dictionary->RemoveName(definition->GetExportName());
            dictionary->RemoveDefinition(definition->GetId());
        }
    });
}

// ---- the playback chain ----

VQPresentationPlaybackPoint* VQPresentationLayout::BuildPlaybackChain(VQPresentationPlaybackPoint* previous) {
    // Makes one playback point for each point that has a context and returns the first, or null if
    // there is none. That first point knows its predecessor but the predecessor does not yet point
    // to it; linking it is left to the caller.
    VQPresentationPlaybackPoint* first = nullptr;
    VQPresentationPlaybackPoint* last = previous;
    // The main line is built in a loop: each child continues after the last point made.
    for (VQPresentationLayout* layout = this; layout; layout = layout->m_childLayout) {
        VQPresentationPlaybackPoint* layoutFirst = nullptr;
        for (int i = 0; i < layout->GetPointCount(); ++i) {
            VQPresentationPoint* point = layout->GetPointByIndex(i);
            VQPresentationLayoutContext* context = layout->FindContext(point);
            // A point without a context is left out, and its neighbours are linked to each other
            // directly.
            if (!context) continue;
            auto* made = new VQPresentationPlaybackPoint(point, layout, context->GetContextId(), last);
            if (!layoutFirst) layoutFirst = made;
            if (!first) first = made;
            // Point 0 of the first layout is linked by the caller; every later one here.
            if (made != first) last->SetNext(made);
            for (VQUndoObject* nested : *context->GetLayouts()) {
                // The branch gets this point as its predecessor, and its head is added as a branch
                // and not as the next point. The main chain then goes on from this point, not from
                // the end of the branch.
                VQPresentationPlaybackPoint* head = static_cast<VQPresentationLayout*>(nested)->BuildPlaybackChain(made);
                if (head) made->AddBranch(head);
            }
            last = made;
        }
    }
    return first;
}

// ---- undo ----

void VQPresentationLayout::ApplyUndo(VQUndoData* entry) {
    // While a step is replayed, the value being replaced is recorded in turn, which is what makes
    // the opposite step possible. For the section, SetSection does that recording itself.
    if (!entry) return;
    switch (entry->GetPropertyId()) {
        case kChangeSection:
            SetSection(static_cast<VQPresentationSection*>(entry->GetObjectValue()));
            return;
        case kChangeChild: {
            auto* child = static_cast<VQPresentationLayout*>(entry->GetObjectValue());
            // SetChildLayout is not used here, because it would put the old child behind the new
            // one. Replay must restore exactly one link, and the other links changed by the same
            // edit have their own entries.
            RecordObjectChange(m_childLayout, kChangeChild, nullptr, false);
            // The new child is referenced before the old one is released, so an entry that names
            // the current child does not free it.
            if (child) child->AddRef();
            VQPresentationLayout* old = m_childLayout;
            m_childLayout = child;
            if (child) child->m_parentLayout = this;
            // The child taken off names this layout no longer (it may outlive this one);
            // a step replayed after this one gives it its own parent back.
            if (old && old != child && old->m_parentLayout == this) old->m_parentLayout = nullptr;
            if (old) old->Release();
            NotifyChange(kChangeChild, nullptr);
            return;
        }
        case kChangeParent:
            // The parent link holds no reference, so this is a plain assignment, neither recorded
            // nor announced.
            m_parentLayout = static_cast<VQPresentationLayout*>(entry->GetPointer());
            return;
        case kChangeReservedWord:
            RecordIntChange(m_reservedWord, kChangeReservedWord, nullptr, false);
            m_reservedWord = entry->GetInt();
            NotifyChange(kChangeReservedWord, nullptr);
            return;
        default:
            VQPresentationPoint::ApplyUndo(entry);
    }
}

// ---- persistence ----

void VQPresentationLayout::Serialize(VQArchive& ar) {
    // Gives the stream of a recursive write, with each child inside its parent, without recursing.
    // For A, B, C it holds the heads of A, B and C, a null object, then the tails of C, B and A.
    // Loading has to read in exactly this order.
    if (ar.IsStoring()) {
        std::vector<VQPresentationLayout*> line;
        for (VQPresentationLayout* layout = this; layout; layout = layout->m_childLayout) {
            if (layout != this) ar.BeginWriteTag(layout->GetClassID());
            ar.WriteU32(1);
            layout->SerializePoint(ar);
            ar.WriteS32(layout->m_reservedWord);
            line.push_back(layout);
        }
        // Marks the end of the line; the reading loop recognises it as class id -1.
        ar.WriteObject(nullptr);
        for (auto it = line.rbegin(); it != line.rend(); ++it) {
            VQPresentationLayout* layout = *it;
            layout->m_sectionId.Serialize(ar);
            layout->m_contexts->Serialize(ar);
            layout->m_layoutId.Serialize(ar);
            ar << layout->m_stripRect;
            ar << layout->m_treeRect;
            ar << layout->m_placedRect;
            // This layout's own tag belongs to whoever opened it, so only the tags opened above
            // are closed.
            if (layout != this) ar.EndWriteTag();
        }
        return;
    }

    // Loading: the head of each layout of the line, then the tails innermost first.
    VQUndoRecordingSuspender quiet;
    std::vector<VQPresentationLayout*> line;
    VQPresentationLayout* layout = this;
    for (;;) {
        if (ar.ReadU32() != 1) VQThrowArchiveException(VQArchiveException::badSchema);
        layout->SerializePoint(ar);
        layout->m_reservedWord = ar.ReadS32();
        line.push_back(layout);
        int32_t id = ar.BeginReadTag();
        if (id == -1) {
            ar.SkipToTagEnd();
            break;
        }
        const VQRuntimeClass* record = VQClassRegistry::Get()->FindById(id);
        // The class is checked before an object is created, because the cast that follows relies
        // on it being a layout.
        if (!record || !record->IsDerivedFrom(VQ_RUNTIME_CLASS(VQPresentationLayout))) {
            ar.PopTag();
            VQString detail;
            detail.Format(u"class id %d where a layout was expected", id);
            VQThrowArchiveException(VQArchiveException::badClass, detail);
        }
        auto* child = static_cast<VQPresentationLayout*>(record->CreateObject());
        if (!child) VQThrowMemoryException();
        child->SetRefCounted();
        // Linked at once, so that a failure further on frees it with this layout.
        VQPresentationLayout* old = layout->m_childLayout;
        layout->m_childLayout = child;
        // This is the reference held by the parent's link; nothing else keeps the new layout.
        child->AddRef();
        child->m_parentLayout = layout;
        if (old) old->Release();
        layout = child;
    }
    for (auto it = line.rbegin(); it != line.rend(); ++it) {
        VQPresentationLayout* current = *it;
        current->m_sectionId.Serialize(ar);
        // The constructor has already made a context, which gives way to the stored ones. It is
        // unbound before the map lets go of it.
        for (VQPresentationLayoutContext* context : ContextsOf(current->m_contexts)) current->UnbindContext(context);
        current->m_contexts->RemoveAll();
        // Contexts must be contexts.
        uint32_t version = ar.ReadU32();
        if (version != 1) VQThrowArchiveException(VQArchiveException::badSchema);
        uint32_t count = ar.ReadCount();
        VQCheckCountFits(ar, count, 9);
        // Read whole, then entered last first: every chain of the map puts a new key at
        // its head, so the map then iterates, and is written again, in its stored order.
        std::vector<std::pair<VQString, VQPresentationLayoutContext*>> read;
        // Drops the references taken while reading on every way out, including an exception
        // halfway through the entries. Contexts that reached the map are kept alive by the map's
        // own reference.
        struct ReleaseRead {
            std::vector<std::pair<VQString, VQPresentationLayoutContext*>>& entries;
            ~ReleaseRead() {
                for (auto& entry : entries) entry.second->Release();
            }
        } releaseRead{read};
        for (uint32_t i = 0; i < count; ++i) {
            VQString key = ar.ReadString();
            auto* context = static_cast<VQPresentationLayoutContext*>(
                ar.ReadObject(VQ_RUNTIME_CLASS(VQPresentationLayoutContext)));
            if (!context) continue;
            context->SetRefCounted();
            context->AddRef();
            read.emplace_back(key, context);
        }
        for (auto it = read.rbegin(); it != read.rend(); ++it) {
            // A key stored twice would otherwise leave the replaced context reporting to this
            // layout. As entries go in last first, the earlier of the two in the archive is the
            // one that stays.
            if (VQPresentationLayoutContext* old = current->FindContextByKey(it->first)) current->UnbindContext(old);
            current->m_contexts->SetAt(it->first, it->second);
            current->BindContext(it->second);
        }
        current->m_layoutId.Serialize(ar);
        ar >> current->m_stripRect;
        ar >> current->m_treeRect;
        ar >> current->m_placedRect;
        // Closes the tag opened for this layout in the loop above; the outermost one has none
        // opened here.
        if (current != this) ar.SkipToTagEnd();
    }
}

// ---- listening ----

void VQPresentationLayout::OnChange(VQChangeObject* sender, int code, void* parameter) {
    // Several branches below behave differently during undo and redo. Ordinary edits are completed
    // by the methods that make them, whereas replay only restores the recorded values, and the
    // listeners and images that depend on them must be put right here.
    const bool replaying = IsUndoOrRedoInProgress();
    if (sender == m_actions) {
        VQPresentationPoint::OnChange(sender, code, parameter);
        if (replaying) {
            // Replay changed the start point's actions, so its preview and the strip no longer
            // show the right picture.
            if (VQPresentationLayoutContext* context = FindContext(this))
                if (context->HasPreview()) context->GetPreview().Free();
            m_stripImage.Free();
        }
        return;
    }
    if (m_placedSection && sender == m_placedSection) {
        VQPresentationPointList* points = m_placedSection->GetPoints();
        // The parameters of these codes are model objects (of other codes they may be
        // anything, a name's text for one).
        VQPresentationPoint* point = nullptr;
        if (parameter && (code == VQPresentationSection::kChangePointAdded ||
                          code == VQPresentationSection::kChangePointRemoved ||
                          code == VQPresentationSection::kChangePointChanged))
            point = VQDynamicCast<VQPresentationPoint>(static_cast<VQUndoObject*>(parameter));
        switch (code) {
            case VQPresentationSection::kChangePointAdded:
                // Skipped during replay, because the context map has undo entries of its own that
                // bring the old context back, with its preview and branches. An empty new one
                // would take its place.
                if (!replaying && point && points->Find(point)) {
                    CreateContext(point);
                    NotifyChange(kChangeContextMade, point);
                }
                break;
            case VQPresentationSection::kChangePointRemoved:
                // The context goes only if the point has really left the section, and during
                // replay the map's own entries see to that.
                if (!replaying && point && !points->Find(point) &&
                    FindContext(point)) {
                    RemoveContext(point);
                    NotifyChange(kChangeContextDropped, point);
                }
                break;
            case VQPresentationSection::kChangePointChanged:
                // A replayed change leaves the stored preview showing the other state, so it is
                // dropped. Ordinary changes leave it in place until a new one is set.
                if (replaying && point) ClearPointPreview(point);
                break;
            case VQPresentationSection::kChangeStrip:
                m_stripImage.Free();
                break;
            default:
                break;
        }
        return;
    }
    if (sender == m_contexts) {
        // Outside replay, the methods that change the map attach and detach the contexts
        // themselves.
        if (!replaying) return;
        // A context an undo or a redo puts back is listened to again, with its branches;
        // one it takes away is let go.
        auto* context = VQDynamicCast<VQPresentationLayoutContext>(static_cast<VQUndoObject*>(parameter));
        if (context && (code == VQUndoMapStringToUndoObject::kAdd || code == VQUndoMapStringToUndoObject::kReplace)) {
            BindContext(context);
        } else if (context && code == VQUndoMapStringToUndoObject::kRemove) {
            // The same context could still be held under another key, in which case it must stay
            // bound.
            bool held = false;
            for (VQPresentationLayoutContext* other : ContextsOf(m_contexts)) held = held || other == context;
            if (!held) UnbindContext(context);
        }
        if (code == VQUndoMapStringToUndoObject::kAdd || code == VQUndoMapStringToUndoObject::kRemove)
            NotifyChange(kChangeContextMap, nullptr);
        return;
    }
    if (dynamic_cast<VQPresentationLayoutContext*>(sender)) {
        if (code == 6700 || code == VQPresentationLayoutContext::kChangePreviewCleared) {
            // The strip shows the previews of all points, so a change in any one context makes it
            // out of date.
            m_stripImage.Free();
        } else if (code == kChangeLayoutAdded || code == kChangeLayoutRemoved) {
            // A branch that an undo or a redo hangs here again is this layout's again.
            auto* nested = VQDynamicCast<VQPresentationLayout>(static_cast<VQUndoObject*>(parameter));
            // The ancestor test keeps a replayed step from closing a loop of parents, which
            // HasAncestor would otherwise have to run to its limit.
            if (replaying && nested && code == kChangeLayoutAdded && nested != this && !HasAncestor(nested)) {
                nested->AddListener(this);
                nested->m_parentLayout = this;
                // The branch may have been out of the tree while the presentation was changed, so
                // it and all below it are given the current one.
                if (m_presentation) nested->SetPresentation(m_presentation);
            }
            // Passed on under the same code, so listeners of this layout hear of branches added to
            // or removed from its contexts.
            NotifyChange(code, parameter);
        }
    }
}
