// The ribbon's theme categories kept in step with the theme document: changes of the
// sample theme's assets go through the document's change router to the ribbon, which
// builds, rebuilds and forgets the categories they describe.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "assets/core/VQAssetCodes.h"
#include "assets/media/VQCAssetSequenceAction.h"
#include "assets/tests/sample_theme_support.h"
#include "studio/document/document/VQAppThemeDoc.h"
#include "studio/document/file/VQDocumentContents.h"
#include "studio/shell/ribbon/VQStudioRibbon.h"

namespace ribbon_document_changes {

using R = VQDocumentReaction;

// The program's answer to the document's ribbon reactions.
class RibbonHost : public VQDocumentHost {
public:
    explicit RibbonHost(VQRibbonThemeCategories& ribbon) : m_ribbon(ribbon) {}
    void React(R reaction, VQChangeObject* sender, void*) override {
        switch (reaction) {
            case R::kBuildCustomActionCategory: m_ribbon.OnDescriptionReplaced(sender); break;
            case R::kRebuildActionsCategory: m_ribbon.OnDesignElementRefreshed(sender); break;
            case R::kForgetRibbonCategory: m_ribbon.OnAssetGoingAway(sender); break;
            default: break;
        }
    }

private:
    VQRibbonThemeCategories& m_ribbon;
};

// The document holds the sample theme (its actors analysed) and is the active one, so
// that the assets' changes reach its router.
struct RibbonDocumentChanges : sample_theme::SampleThemeSuite<RibbonDocumentChanges> {
    void SetUp() override {
        SampleThemeSuite::SetUp();
        if (IsSkipped()) return;
        ribbon.BuildRibbon();
        ribbon.GetThemeCategories().SetChangedCallback([this] { ++changes; });
        VQDocumentContents contents;
        contents.theme = &Theme();
        contents.theme->AddRef();
        document.TakeContents(contents);
        ASSERT_EQ(document.GetTheme(), &Theme());
        slide = Actor("PlainBulletSlide");
        ASSERT_NE(slide, nullptr);
        highlight = Action(u"VQHighlightHeading");
        ASSERT_NE(highlight, nullptr);
    }
    void TearDown() override { document.OnCloseDocument(); }

    VQCAssetSequenceAction* Action(const char16_t* name) {
        return dynamic_cast<VQCAssetSequenceAction*>(slide->FindSequenceAction(VQString(name)));
    }
    VQRibbonModel& Model() { return ribbon.GetModel(); }
    VQRibbonThemeCategories& Categories() { return ribbon.GetThemeCategories(); }
    VQRibbonIdPools& Pools() { return ribbon.GetIdPools(); }
    // The names of the categories of generated context ids, in tab order.
    std::vector<std::string> ThemeCategories() {
        std::vector<std::string> names;
        for (size_t i = 0; i < Model().GetCategoryCount(); ++i) {
            const VQRibbonCategory& category = Model().GetCategory(i);
            if (Pools().contexts.Contains(category.contextId)) names.push_back(category.name);
        }
        return names;
    }
    size_t IdsInUse() {
        return Pools().contexts.GetInUseCount() + Pools().controls.GetInUseCount() +
               Pools().customActions.GetInUseCount();
    }

    VQStudioRibbon ribbon;
    RibbonHost host{ribbon.GetThemeCategories()};
    VQAppThemeDoc document{host};
    VQCAssetDesignElement* slide = nullptr;
    VQCAssetSequenceAction* highlight = nullptr;
    int changes = 0;
};

}  // namespace ribbon_document_changes

using namespace ribbon_document_changes;

TEST_F(RibbonDocumentChanges, ARefreshedDesignElementGetsItsActionsAndItsActionsCategoriesOnce) {
    const std::vector<std::string> before = ThemeCategories();
    // A refresh replaces each action's description (7204), then reports the element (7400).
    slide->Refresh(nullptr, -1);
    VQRibbonCategory* actions = Categories().GetActionsCategory(*slide);
    VQRibbonCategory* custom = Categories().GetCustomCategory(*highlight);
    ASSERT_NE(actions, nullptr);
    ASSERT_NE(custom, nullptr);
    EXPECT_EQ(actions->name, "Actions");
    EXPECT_EQ(custom->name, "Highlight");
    EXPECT_FALSE(actions->visible);
    EXPECT_NE(actions->contextId, custom->contextId);
    EXPECT_TRUE(Pools().contexts.IsInUse(actions->contextId));
    // The custom actions' buttons and the highlight's controls took their ids.
    ASSERT_NE(actions->Find(55000), nullptr);
    EXPECT_EQ(actions->Find(55000)->keyText, "VQDimList");
    ASSERT_EQ(custom->panels.size(), 3u);
    ASSERT_GE(custom->panels[0]->elements.size(), 2u);
    const VQRibbonElement& colour = custom->panels[0]->elements[1];
    EXPECT_EQ(colour.keyText, "mHighlightColor");
    EXPECT_TRUE(Pools().controls.IsInUse(colour.id));
    // The assets carry the ribbon's marks, so that they report when they go.
    EXPECT_EQ(slide->GetCustomCategoryElement(), actions);
    EXPECT_EQ(highlight->GetRibbonElement(), custom);
    EXPECT_GT(changes, 0);

    // Refreshed again, each category is built again under its context id, never added twice.
    const std::vector<std::string> once = ThemeCategories();
    EXPECT_GT(once.size(), before.size());
    const int32_t actionsContext = actions->contextId, customContext = custom->contextId;
    const size_t inUse = IdsInUse();
    slide->Refresh(nullptr, -1);
    EXPECT_EQ(ThemeCategories(), once);
    EXPECT_EQ(IdsInUse(), inUse);
    ASSERT_NE(Categories().GetActionsCategory(*slide), nullptr);
    EXPECT_EQ(Categories().GetActionsCategory(*slide)->contextId, actionsContext);
    EXPECT_EQ(Categories().GetCustomCategory(*highlight)->contextId, customContext);
}

TEST_F(RibbonDocumentChanges, TheStageFindsTheCategoriesAndCustomActionsOfWhatItSelects) {
    EXPECT_EQ(Categories().GetSelectionCategory(*slide), nullptr);
    slide->Refresh(nullptr, -1);
    // A design element shows its actions, a sequence action its own controls.
    EXPECT_EQ(Categories().GetSelectionCategory(*slide), Categories().GetActionsCategory(*slide));
    EXPECT_EQ(Categories().GetSelectionCategory(*highlight), Categories().GetCustomCategory(*highlight));
    // The actor's menu lists only the create buttons, by their ids and titles.
    const std::vector<std::pair<int32_t, std::string>> buttons = Categories().GetCustomActionButtons(*slide);
    ASSERT_FALSE(buttons.empty());
    EXPECT_EQ(buttons.front(), (std::pair<int32_t, std::string>(55000, "Dim the List")));
    for (const auto& [id, title] : buttons) {
        EXPECT_TRUE(Pools().customActions.Contains(id)) << id;
        EXPECT_FALSE(title.empty());
    }
    EXPECT_TRUE(Categories().GetCustomActionButtons(*highlight).empty());
}

TEST_F(RibbonDocumentChanges, ChangesFromOtherSendersBuildNothing) {
    const std::vector<std::string> before = ThemeCategories();
    const size_t inUse = IdsInUse();
    // 7400 names a design element; from an action, or from nobody, nothing is built.
    highlight->NotifyChange(VQCAssetDesignElement::kChangeCustomActions);
    document.OnChange(nullptr, VQCAssetDesignElement::kChangeCustomActions, nullptr);
    document.OnChange(nullptr, VQAssetChange::kPropertyObjectReplaced, nullptr);
    document.OnChange(nullptr, VQAssetChange::kDropRibbonElement, nullptr);
    EXPECT_EQ(ThemeCategories(), before);
    EXPECT_EQ(IdsInUse(), inUse);
    EXPECT_EQ(Categories().GetActionsCategory(*highlight), nullptr);
    // An asset without a description builds no category.
    VQCAssetDesignElement* panel = Actor("PlainPanel");
    ASSERT_NE(panel, nullptr);
    panel->NotifyChange(VQAssetChange::kPropertyObjectReplaced);
    EXPECT_EQ(Categories().GetCustomCategory(*panel), nullptr);
    EXPECT_EQ(IdsInUse(), inUse);
}

TEST_F(RibbonDocumentChanges, AClearedDescriptionAndAnElementGoingAwayGiveEveryIdBack) {
    const size_t idle = IdsInUse();
    slide->Refresh(nullptr, -1);
    VQCAssetSequenceAction* dim = Action(u"VQDimList");
    ASSERT_NE(dim, nullptr);
    ASSERT_NE(Categories().GetCustomCategory(*dim), nullptr);
    const size_t built = IdsInUse();
    ASSERT_GT(built, idle);

    // The highlight's description cleared: its category goes (7204 with nothing).
    const std::set<int32_t> highlightIds = [&] {
        std::vector<int32_t> ids = Categories().GetCustomCategory(*highlight)->CollectIds();
        return std::set<int32_t>(ids.begin(), ids.end());
    }();
    const VQRenderActionObject description(highlight->GetPropertyObject());
    highlight->SetPropertyObject(nullptr);
    EXPECT_EQ(Categories().GetCustomCategory(*highlight), nullptr);
    EXPECT_EQ(highlight->GetRibbonElement(), nullptr);
    for (int32_t id : highlightIds) EXPECT_FALSE(Pools().controls.IsInUse(id)) << id;
    EXPECT_LT(IdsInUse(), built);
    // Given back, the description builds the category again (the suite's theme is shared).
    highlight->SetPropertyObject(&description);
    EXPECT_NE(Categories().GetCustomCategory(*highlight), nullptr);

    // The element goes away (7206 from its marked actions, 7401 from itself): nothing of
    // it stays in the ribbon, and every id it took is free again.
    slide->DetachUserInterface(nullptr);
    EXPECT_EQ(Categories().GetActionsCategory(*slide), nullptr);
    EXPECT_EQ(Categories().GetCustomCategory(*dim), nullptr);
    EXPECT_EQ(slide->GetCustomCategoryElement(), nullptr);
    EXPECT_EQ(dim->GetRibbonElement(), nullptr);
    EXPECT_EQ(IdsInUse(), idle);
    for (size_t i = 0; i < Model().GetCategoryCount(); ++i)
        EXPECT_FALSE(Pools().contexts.Contains(Model().GetCategory(i).contextId)) << Model().GetCategory(i).name;

    // Built again, then the whole theme goes (as when the document closes): nothing of
    // it stays, and no asset keeps a mark.
    slide->Refresh(nullptr, -1);
    ASSERT_NE(Categories().GetActionsCategory(*slide), nullptr);
    Categories().ForgetAll();
    EXPECT_TRUE(ThemeCategories().empty());
    EXPECT_EQ(IdsInUse(), idle);
    EXPECT_EQ(slide->GetCustomCategoryElement(), nullptr);
    EXPECT_EQ(dim->GetRibbonElement(), nullptr);
}
