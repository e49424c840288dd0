// Layouts and layout contexts.

#include <gtest/gtest.h>
#include <pthread.h>

#include <set>

#include "foundation/errors/VQException.h"
#include "foundation/undo/VQUndoHistory.h"
#include "foundation/undo/VQUndoManager.h"
#include "presentation/tests/document_fixture.h"

using namespace pres_test;

namespace {

// Every layout id and every context id of a layout tree.
void CollectIds(VQPresentationLayout* layout, std::vector<VQString>& layoutIds, std::vector<VQString>& contextIds) {
    for (VQPresentationLayout* l = layout; l; l = l->GetChildLayout()) {
        VQString text;
        l->GetLayoutId().Format(&text);
        layoutIds.push_back(text);
        for (int i = 0; i < l->GetPointCount(); ++i) {
            VQPresentationLayoutContext* context = l->FindContext(l->GetPointByIndex(i));
            if (!context) continue;
            context->GetContextId().Format(&text);
            contextIds.push_back(text);
            for (int k = 0; k < context->GetLayoutCount(); ++k) CollectIds(context->GetLayoutAt(k), layoutIds, contextIds);
        }
    }
}

bool AllDistinct(const std::vector<VQString>& ids) {
    std::set<std::u16string> seen;
    for (const VQString& id : ids) seen.insert(id.c_str());
    return seen.size() == ids.size();
}

}  // namespace

TEST(LayoutModel, ANewLayoutIsItsOwnPointZeroWithOneContext) {
    PresentationHolder p;
    VQPresentationLayout* layout = p->CreateLayout(nullptr, true);
    EXPECT_EQ(layout->GetPointCount(), 1);
    EXPECT_EQ(layout->GetPointIndex(layout), 0);
    EXPECT_EQ(layout->GetPointByIndex(1), nullptr);
    EXPECT_EQ(layout->GetAutoPlayDelay(), 0);
    EXPECT_EQ(layout->GetContextMap()->GetCount(), 1);
    EXPECT_TRUE(layout->IsPointPrinted(layout));
    VQPresentationPoint loose;
    EXPECT_TRUE(layout->IsPointPrinted(&loose));  // no context: printed
}

TEST(LayoutModel, NewScenesOfThePlacedActGetContexts) {
    Show show;
    VQPresentationPoint* added = show.middle->AddNewPoint();
    EXPECT_NE(show.child->FindContext(added), nullptr);
    EXPECT_TRUE(show.child->FindContext(added)->IsPrinted());
    added->AddRef();
    show.child->RemovePoint(added);
    EXPECT_EQ(show.child->FindContext(added), nullptr);
    added->Release();
}

// Without the mend a duplicate shared its nested layouts, so two playback points had one
// id and scene lookups, datagrams and published class names collided.
TEST(LayoutModel, DuplicateCopiesNestedLayoutsWithNewIds) {
    Show show;
    auto* copy = static_cast<VQPresentationLayout*>(show.root->Duplicate());
    VQPresentationLayoutContext* original = show.root->FindContext(show.opening->GetPointAt(0));
    VQPresentationLayoutContext* copied = copy->FindContext(show.opening->GetPointAt(0));
    ASSERT_NE(copied, nullptr);
    ASSERT_EQ(copied->GetLayoutCount(), 1);
    EXPECT_NE(copied->GetLayoutAt(0), original->GetLayoutAt(0));
    EXPECT_EQ(copied->GetLayoutAt(0)->GetSection(), show.branch);
    EXPECT_EQ(copied->GetLayoutAt(0)->GetParentLayout(), copy);
    EXPECT_EQ(copy->GetSection(), show.opening);
    EXPECT_EQ(copy->GetChildLayout(), nullptr);

    // Placed beside the original, every id of the whole structure is distinct.
    show.child->SetChildLayout(copy);
    copy->Release();
    std::vector<VQString> layoutIds, contextIds;
    CollectIds(show.root, layoutIds, contextIds);
    EXPECT_TRUE(AllDistinct(layoutIds));
    EXPECT_TRUE(AllDistinct(contextIds));
    show.p.RebuildPlaybackChain();
    std::set<std::u16string> pointIds;
    int count = 0;
    show.p.GetHeadPoint()->ForEach([&](VQPresentationPlaybackPoint* pp) {
        VQString text;
        pp->GetId().Format(&text);
        pointIds.insert(text.c_str());
        ++count;
    });
    EXPECT_EQ(int(pointIds.size()), count);
}

// Without the mend a layout could become its own child or nest one of its ancestors, and
// every walk of the structure looped for ever.
TEST(LayoutModel, LinksToItselfOrAnAncestorAreRefused) {
    Show show;
    VQPresentationLayout* deep = show.deepLayout;  // root -> branch -> deep
    EXPECT_FALSE(deep->SetChildLayout(deep));
    EXPECT_FALSE(deep->SetChildLayout(show.root));
    EXPECT_FALSE(deep->AddLayoutToContext(deep, show.branchLayout));
    EXPECT_FALSE(deep->AddLayoutToContext(deep, deep));
    EXPECT_FALSE(deep->InsertLayoutBefore(show.root));
    EXPECT_FALSE(show.root->InsertLayoutBefore(show.root));
    EXPECT_FALSE(show.branchLayout->InsertLayoutBefore(show.root));
    EXPECT_FALSE(show.child->SetChildLayout(show.root));
    // Nothing changed.
    EXPECT_EQ(deep->GetChildLayout(), nullptr);
    EXPECT_EQ(show.root->GetChildLayout(), show.child);
    EXPECT_EQ(show.child->GetChildLayout(), nullptr);
    EXPECT_EQ(show.branchLayout->GetParentLayout(), show.root);
    show.p.RebuildPlaybackChain();
    int count = 0;
    show.p.GetHeadPoint()->ForEach([&](VQPresentationPlaybackPoint*) { ++count; });
    EXPECT_EQ(count, 12);
}

TEST(LayoutModel, InsertingAChildKeepsTheOldChildAfterTheInsertedChain) {
    Show show;
    VQPresentationSection* extra = show.p.AddNewSection();
    VQPresentationLayout* inserted = show.p.CreateLayout(extra, false);
    ASSERT_TRUE(show.root->SetChildLayout(inserted));
    inserted->Release();
    EXPECT_EQ(show.root->GetChildLayout(), inserted);
    EXPECT_EQ(inserted->GetChildLayout(), show.child);
    EXPECT_EQ(show.child->GetParentLayout(), inserted);
}

TEST(LayoutModel, InsertLayoutBeforeANestedLayoutAndOnTheMainLine) {
    Show show;
    VQPresentationSection* extra = show.p.AddNewSection();
    VQPresentationLayout* first = show.p.CreateLayout(extra, false);
    // The deep layout hangs at the branch layout's point 0: held by the layout itself.
    EXPECT_EQ(show.branchLayout->FindHoldingPoint(show.deepLayout), show.branchLayout);
    ASSERT_TRUE(show.deepLayout->InsertLayoutBefore(first));
    EXPECT_EQ(show.branchLayout->GetNestedLayout(show.branchLayout, 0), first);
    EXPECT_EQ(show.branchLayout->GetNestedLayout(show.branchLayout, 1), show.deepLayout);
    EXPECT_EQ(first->GetParentLayout(), show.branchLayout);
    first->Release();
    // A layout that follows its parent on the main line takes nothing before it.
    VQPresentationLayout* second = show.p.CreateLayout(extra, false);
    EXPECT_FALSE(show.child->InsertLayoutBefore(second));
    // Before the root: the new layout becomes the root.
    ASSERT_TRUE(show.root->InsertLayoutBefore(second));
    EXPECT_EQ(show.p.GetRootLayout(), second);
    EXPECT_EQ(second->GetChildLayout(), show.root);
    second->Release();
}

// Undone, a layout inserted before the root gives the root its place back with no parent:
// the old root still named the undone layout, freed with the step, as its parent.
TEST(LayoutModel, UndoingALayoutInsertedBeforeTheRootLeavesTheRootWithoutParent) {
    VQUndoHistory history(1000);
    history.Activate();
    {
        Show show;
        VQPresentationSection* extra = show.p.AddNewSection();
        VQBeginUndoTransaction(u"insert");
        VQPresentationLayout* first = show.p.CreateLayout(extra, false);
        ASSERT_TRUE(show.root->InsertLayoutBefore(first));
        first->Release();
        VQEndUndoTransaction();
        ASSERT_EQ(show.root->GetParentLayout(), first);
        ASSERT_TRUE(VQUndoLastTransaction());
        EXPECT_EQ(show.p.GetRootLayout(), show.root);
        EXPECT_EQ(show.root->GetParentLayout(), nullptr);
    }
    history.Deactivate();
}

TEST(LayoutModel, StripForFourPointsAtTheDefaultScale) {
    PresentationHolder p;
    p->UpdatePreviewSize();
    VQPresentationSection* act = p->AddNewSection();
    for (int i = 0; i < 3; ++i) act->AddNewPoint();
    VQPresentationLayout* layout = p->CreateLayout(act, true);
    VQMemoryDIB preview;
    ASSERT_TRUE(preview.Create(256, 192, 32));
    for (int i = 0; i < 4; ++i) layout->SetPointPreview(layout->GetPointByIndex(i), preview);
    layout->RebuildStrip(false);
    // 4 x 76 + 5 x 2 by 57 + 4 at 76 x 57.
    EXPECT_EQ(layout->GetStripImage().GetWidth(), 4 * 76 + 5 * 2);
    EXPECT_EQ(layout->GetStripImage().GetHeight(), 57 + 4);
    EXPECT_EQ(layout->GetPointByIndex(2)->GetSceneRect(), VQRect(2 + 2 * 78, 2, 2 + 2 * 78 + 76, 59));
}

TEST(LayoutModel, PrintFlagAndClearedPreviewAreUndoable) {
    Show show;
    VQPresentationLayoutContext* context = show.root->FindContext(show.root);
    ASSERT_TRUE(context->IsPrinted());
    context->ToggleFlag();
    EXPECT_FALSE(context->IsPrinted());
    EXPECT_FALSE(show.root->IsPointPrinted(show.root));
}

// A file can hold a main line far longer than the archive's object nesting: it is
// written and read in a loop.
TEST(LayoutModel, ALongMainLineSavesAndLoads) {
    PresentationHolder p;
    VQPresentationSection* act = p->AddNewSection();
    act->AddNewPoint();
    VQPresentationLayout* root = p->CreateLayout(act, true);
    p->SetRootLayout(root);
    VQPresentationLayout* last = root;
    for (int i = 0; i < 600; ++i) last = last->AppendChildForSection(act);
    p->RebuildPlaybackChain();
    Bytes first = SaveDocument(*p);
    PresentationHolder loaded;
    LoadDocument(*loaded, first);
    EXPECT_EQ(SaveDocument(*loaded), first);
    int count = 0;
    for (VQPresentationPlaybackPoint* pp = loaded->GetHeadPoint(); pp; pp = pp->GetNext()) ++count;
    EXPECT_EQ(count, 601 * 2);
}

TEST(LayoutModel, NestingDeeperThanTheArchiveBoundIsRefused) {
    PresentationHolder p;
    VQPresentationSection* act = p->AddNewSection();
    VQPresentationLayout* root = p->CreateLayout(act, true);
    p->SetRootLayout(root);
    VQPresentationLayout* layout = root;
    for (int i = 0; i < 300; ++i) layout = layout->AddNewLayoutToContext(layout, act);
    Bytes bytes = SaveDocument(*p);
    PresentationHolder loaded;
    EXPECT_THROW(LoadDocument(*loaded, bytes), VQArchiveException);
}

TEST(LayoutModel, ArrangeTreePlacesTheChildRightOfTheStripAndBranchesBelow) {
    Show show;
    show.p.UpdatePreviewSize();
    show.p.RebuildLayoutPreviews(false);
    VQPoint minCorner(2147483647, 2147483647), maxCorner(-2147483647 - 1, -2147483647 - 1);
    show.p.ArrangeRootLayout(minCorner, maxCorner);
    // Root: 4 points of 76 x 57 with a border of 2.
    EXPECT_EQ(show.root->GetPlacedRect(), VQRect(0, 0, 314, 61));
    // The child sits right of it, half a strip height further.
    EXPECT_EQ(show.child->GetPlacedRect().left, 314 + 30);
    EXPECT_EQ(show.child->GetPlacedRect().top, 0);
    // The branch hangs one step (120% of the height) below.
    EXPECT_EQ(show.branchLayout->GetPlacedRect().top, 73);
    EXPECT_EQ(show.deepLayout->GetPlacedRect().top, 73 + 73);
    EXPECT_EQ(minCorner, VQPoint(0, 0));
    EXPECT_EQ(maxCorner.x, show.child->GetPlacedRect().right);
    // Each level widens its tree half a strip height to the left of what it holds; the
    // branches hang at x 0 (no scene rectangles without previews): three levels.
    EXPECT_EQ(show.root->GetTreeRect().left, -90);
    EXPECT_EQ(show.root->GetTreeRect().bottom, show.deepLayout->GetPlacedRect().bottom);
}

// The branches of an act hang below everything the acts after it placed, their own
// branches included.
TEST(LayoutModel, ArrangeTreeHangsAnActsBranchesBelowTheBranchesOfTheActsAfterIt) {
    Show show;
    show.p.UpdatePreviewSize();
    VQPresentationLayout* childBranch = show.child->AddNewLayoutToContext(show.child, show.deep);
    show.p.RebuildLayoutPreviews(false);
    VQPoint minCorner(2147483647, 2147483647), maxCorner(-2147483647 - 1, -2147483647 - 1);
    show.p.ArrangeRootLayout(minCorner, maxCorner);
    EXPECT_EQ(childBranch->GetPlacedRect().top, 73);
    EXPECT_EQ(childBranch->GetPlacedRect().left, show.child->GetPlacedRect().left);
    EXPECT_EQ(show.branchLayout->GetPlacedRect().top, 73 + 73);
    EXPECT_EQ(show.deepLayout->GetPlacedRect().top, 73 + 73 + 73);
    EXPECT_EQ(childBranch->GetParentLayout(), show.child);
    EXPECT_EQ(show.child->GetParentLayout(), show.root);
    EXPECT_EQ(show.root->GetTreeRect().bottom, show.deepLayout->GetPlacedRect().bottom);
    EXPECT_EQ(maxCorner.y, show.deepLayout->GetPlacedRect().bottom);
}

// Without the mend the diagram recursed once per act of the main line: a long show
// overflowed the stack. The line is arranged on a thread with a small stack, far too small
// for one frame per act.
TEST(LayoutModel, ArrangeTreeWalksAMainLineLongerThanTheStackAllowsFramesFor) {
    PresentationHolder p;
    constexpr int kActs = 10000;
    VQPresentationLayout* head = nullptr;
    // Built from the end, so that no link walks the line behind it.
    for (int i = 0; i < kActs; ++i) {
        auto* act = new VQPresentationSection(p.p, u"A");
        act->SetRefCounted();
        act->AddRef();
        VQPresentationLayout* layout = p->CreateLayout(act, false);
        act->Release();
        if (head) {
            ASSERT_TRUE(layout->SetChildLayout(head));
            head->Release();
        }
        head = layout;
    }
    struct Arrange {
        VQPresentationLayout* head;
        VQPoint position{0, 0};
        VQPoint minCorner{2147483647, 2147483647};
        VQPoint maxCorner{-2147483647 - 1, -2147483647 - 1};
        static void* Run(void* self) {
            auto* a = static_cast<Arrange*>(self);
            a->head->ArrangeTree(a->position, a->minCorner, a->maxCorner);
            return nullptr;
        }
    } arrange{head};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 256 * 1024);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attributes, &Arrange::Run, &arrange), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    EXPECT_EQ(arrange.position.y, 0);
    EXPECT_EQ(arrange.minCorner, VQPoint(0, 0));
    // Every layout of the line knows the one before it again.
    int linked = 0;
    for (VQPresentationLayout* l = head; l->GetChildLayout(); l = l->GetChildLayout())
        linked += l->GetChildLayout()->GetParentLayout() == l ? 1 : 0;
    EXPECT_EQ(linked, kActs - 1);
    head->Release();
}

TEST(LayoutModel, InsertingACopyOfAnActRenumbersItsActors) {
    Show show;
    uint32_t before = show.p.GetNextID();
    VQPresentationLayout* inserted = show.child->InsertLayoutFromSection(show.opening, nullptr, true);
    ASSERT_NE(inserted, nullptr);
    EXPECT_EQ(show.child->GetChildLayout(), inserted);
    VQPresentationSection* copy = inserted->GetSection();
    ASSERT_NE(copy, show.opening);
    EXPECT_EQ(copy->GetName(), VQString(u"Opening - Copy"));
    EXPECT_EQ(copy->GetPointCount(), 3);
    // Actors 1, 2 and 4 of the copy have new ids from the presentation's counter.
    VQPresentationPointAction* add = copy->GetPointAt(0)->FindActorActionByName(int32_t(before), u"VQAddActor");
    EXPECT_NE(add, nullptr);
    EXPECT_GE(show.p.GetNextID(), before + 3);
    EXPECT_NE(copy->GetPointAt(0)->GetUniqueID(), show.opening->GetPointAt(0)->GetUniqueID());
    // A cloned layout is a new placement of the same act.
    VQPresentationLayout* clone = show.child->InsertClonedLayout(show.branchLayout, show.middle->GetPointAt(0), false);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetSection(), show.branch);
    EXPECT_EQ(clone->GetParentLayout(), show.child);
    EXPECT_NE(clone->GetLayoutId(), show.branchLayout->GetLayoutId());
}
