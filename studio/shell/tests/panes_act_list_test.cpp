// The act list's model on a Studio presentation: the acts, the selection that follows
// the current scene, renaming (an empty or blank name refused with its message) and
// deleting (an act still placed refused with its message), each one undo step.

#include <gtest/gtest.h>

#include "assets/tests/asset_test_support.h"
#include "foundation/undo/VQUndoManager.h"
#include "presentation/layout/VQPresentationLayout.h"
#include "presentation/section/VQPresentationSection.h"
#include "presentation/studio/VQCPresentation.h"
#include "studio/shell/panes/VQActList.h"

namespace panes_act_list_test {

struct ActHost : VQActListHost {
    int actsChanged = 0;
    int selectionChanged = 0;
    int rebuildPosts = 0;
    void ActsChanged() override { ++actsChanged; }
    void SelectionChanged() override { ++selectionChanged; }
    void PostRebuild() override { ++rebuildPosts; }
};

int32_t IndexOf(const VQActList& list, VQPresentationSection* act) {
    const auto acts = list.GetActs();
    for (size_t i = 0; i < acts.size(); ++i)
        if (acts[i] == act) return int32_t(i);
    return -1;
}

struct ActListFixture : testing::Test {
    asset_test::ActiveHistory history;
    asset_test::Held<VQCPresentation> p;
    VQPresentationSection* second = nullptr;
    VQPresentationSection* spare = nullptr;
    VQPresentationLayout* secondLayout = nullptr;
    ActHost host;
    void SetUp() override {
        p->SetActNameFormat(VQString(u"Act %d"));
        second = p->AddNewSection();
        secondLayout = p->GetRootLayout()->AppendChildForSection(second);
        spare = p->AddNewSection();
        p->RebuildPlaybackChain();
    }
};

TEST_F(ActListFixture, ListsTheActsAndFollowsTheCurrentScenesAct) {
    VQActList list(&host);
    list.SetPresentation(p.get());
    ASSERT_EQ(list.GetActs().size(), 3u);
    EXPECT_EQ(list.GetSelected(), p->GetRootLayout()->GetSection());
    list.Select(IndexOf(list, spare));
    EXPECT_EQ(list.GetSelected(), spare);
    EXPECT_EQ(host.selectionChanged, 1);
    list.Select(7);  // no such tile
    EXPECT_EQ(list.GetSelected(), spare);
    // The current scene moving into the second act selects it.
    p->SetCurrentPoint(secondLayout, secondLayout);
    EXPECT_EQ(list.GetSelected(), second);
    list.SetPresentation(nullptr);
    EXPECT_TRUE(list.GetActs().empty());
    EXPECT_FALSE(list.CanRename());
    EXPECT_FALSE(list.CanDelete());
}

// Regression: a name of spaces only was taken as an act's name.
TEST_F(ActListFixture, RefusesAnEmptyOrBlankNameWithItsMessage) {
    VQActList list(&host);
    list.SetPresentation(p.get());
    const VQString old = list.GetSelected()->GetName();
    VQString message;
    for (const char16_t* text : {u"", u"   "}) {
        EXPECT_EQ(list.Rename(VQString(text), message), VQActList::RenameResult::kRefused);
        EXPECT_EQ(message, VQString(u"The specified presentation Act name is invalid.  Presentation Act names cannot be "
                                    u"empty."));
        EXPECT_EQ(list.GetSelected()->GetName(), old);
    }
    EXPECT_EQ(list.Rename(VQString(u"Opening"), message), VQActList::RenameResult::kRenamed);
    EXPECT_EQ(list.GetSelected()->GetName(), VQString(u"Opening"));
    EXPECT_EQ(list.Rename(VQString(u"Opening"), message), VQActList::RenameResult::kUnchanged);
    const int shown = host.selectionChanged;
    ASSERT_TRUE(VQUndoLastTransaction());
    EXPECT_EQ(list.GetSelected()->GetName(), old);
    EXPECT_GT(host.selectionChanged, shown);  // the edit shows the old name again
}

TEST_F(ActListFixture, RefusesToDeleteAnActInUseAndDeletesASpareOne) {
    VQActList list(&host);
    list.SetPresentation(p.get());
    EXPECT_TRUE(list.CanDelete());
    list.Select(IndexOf(list, second));
    ASSERT_EQ(list.GetSelected(), second);
    VQString message;
    EXPECT_EQ(list.Delete(message), VQActList::DeleteResult::kInUse);
    EXPECT_NE(message.View().find(u"still in use"), std::u16string_view::npos);
    EXPECT_EQ(list.GetActs().size(), 3u);
    list.Select(IndexOf(list, spare));
    ASSERT_EQ(list.GetSelected(), spare);
    const int changed = host.actsChanged;
    EXPECT_EQ(list.Delete(message), VQActList::DeleteResult::kDeleted);
    EXPECT_TRUE(message.IsEmpty());
    EXPECT_EQ(list.GetActs().size(), 2u);
    EXPECT_TRUE(list.RunRequestedRebuild());
    EXPECT_EQ(host.actsChanged, changed + 1);
    EXPECT_NE(list.GetSelected(), spare);
    // While a show runs nothing is edited.
    p->SetRunFlags(0x8);
    EXPECT_FALSE(list.CanRename());
    EXPECT_FALSE(list.CanDelete());
    p->SetRunFlags(0);
    ASSERT_TRUE(VQUndoLastTransaction());
    EXPECT_EQ(list.GetActs().size(), 3u);
}

// Regression: every act added or removed in one operation made the tiles again (an
// undo of a step that removed three acts did it three times).
TEST_F(ActListFixture, ManyActEditsInOneOperationRebuildOnce) {
    VQActList list(&host);
    list.SetPresentation(p.get());
    const int before = host.actsChanged;
    {
        VQUndoTransaction transaction(u"Add Acts");
        for (int i = 0; i < 3; ++i) ASSERT_NE(p->AddNewSection(), nullptr);
    }
    EXPECT_EQ(list.GetActs().size(), 6u);
    EXPECT_EQ(host.rebuildPosts, 1);
    EXPECT_EQ(host.actsChanged, before);
    EXPECT_TRUE(list.RunRequestedRebuild());
    EXPECT_FALSE(list.RunRequestedRebuild());
    EXPECT_EQ(host.actsChanged, before + 1);
    // Undone: three removals, one more build.
    ASSERT_TRUE(VQUndoLastTransaction());
    EXPECT_EQ(list.GetActs().size(), 3u);
    EXPECT_EQ(host.rebuildPosts, 2);
    EXPECT_TRUE(list.RunRequestedRebuild());
    EXPECT_EQ(host.actsChanged, before + 2);
}

}  // namespace panes_act_list_test
