/*
 * Checks undo and redo buttons that carry a list of actions, first on a bare model and then
 * through clicks on a laid-out ribbon. The actions are set per command, a pick on one button
 * becomes a number of steps, and taking that number for the command uses it up, with -1 standing
 * for no pick. In the click tests the view's command handler takes the number while the command is
 * being sent, so each entry in the list of commands has its number of steps at the same index.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "resources/studio/VQStudioResources.h"
#include "studio/shell/commands/VQCommandIds.h"
#include "studio/shell/ribbon/VQRibbonElements.h"
#include "studio/shell/ribbon/VQRibbonUndoList.h"
#include "studio/shell/ribbon/VQRibbonView.h"
#include "studio/shell/ribbon/VQStudioRibbon.h"

namespace {

constexpr int32_t kUndo = int32_t(VQEditCommands::kUndo), kRedo = int32_t(VQEditCommands::kRedo);

// Redo buttons are made here too, with the same kind, label and pictures, so only the command
// tells the two apart.
VQRibbonElement UndoListButton(int32_t command) {
    VQRibbonElement button = VQRibbonButton(command, 12, 12, "Undo");
    button.kind = VQRibbonElementKind::UndoButton;
    return button;
}

// Two categories with the same undo command (as the Designer's pair), one of them inside
// a group, and a redo button beside them.
struct TwoCategories {
    VQRibbonModel model;
    TwoCategories() {
        VQRibbonCategory& first = model.AddCategory("Theme", {});
        VQRibbonPanel& edit = first.AddPanel("Edit", 0);
        edit.Add(UndoListButton(kUndo));
        edit.Add(UndoListButton(kRedo));
        VQRibbonCategory& second = model.AddCategory("Presentation", {});
        VQRibbonElement group;
        group.kind = VQRibbonElementKind::ButtonGroup;
        group.subItems.push_back(UndoListButton(kUndo));
        second.AddPanel("Edit", 0).Add(group);
    }
    // The pointers lead into the model itself, in category order, so they are good only while this
    // object lives. The second one goes through the group's subItems, which makes the tests cover
    // nested buttons.
    std::vector<VQRibbonElement*> UndoButtons() {
        return {&model.GetCategory(0).panels[0]->elements[0], &model.GetCategory(1).panels[0]->elements[0].subItems[0]};
    }
    VQRibbonElement& RedoButton() { return model.GetCategory(0).panels[0]->elements[1]; }
};

TEST(RibbonUndoListTest, EveryButtonOfTheCommandTakesTheActionsAndForgetsAPick) {
    TwoCategories ribbon;
    // A leftover pick, counted against an older list, has to be dropped when new actions arrive,
    // or it would be applied to the wrong entries.
    ribbon.UndoButtons()[1]->actionsPicked = 2;
    const std::vector<std::string> actions{"Change Actor Text", "Move Actor", "Add Scene"};
    VQSetUndoActions(ribbon.model, kUndo, actions);
    for (VQRibbonElement* button : ribbon.UndoButtons()) {
        EXPECT_EQ(button->items, actions);
        EXPECT_EQ(button->actionsPicked, -1);
    }
    EXPECT_TRUE(ribbon.RedoButton().items.empty());
}

TEST(RibbonUndoListTest, EachUndoButtonIsFoundWithItsCategory) {
    TwoCategories ribbon;
    VQSetUndoActions(ribbon.model, kUndo, {"Move Actor"});
    const auto buttons = VQFindUndoButtons(ribbon.model, kUndo);
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0].first, "Theme");
    EXPECT_EQ(buttons[0].second, ribbon.UndoButtons()[0]);
    EXPECT_EQ(buttons[1].first, "Presentation");
    EXPECT_EQ(buttons[1].second, ribbon.UndoButtons()[1]);
    // The redo button was given no actions, yet it is found: the search goes by command, not by
    // whether the list is filled.
    const auto redo = VQFindUndoButtons(ribbon.model, kRedo);
    ASSERT_EQ(redo.size(), 1u);
    EXPECT_EQ(redo[0].second, &ribbon.RedoButton());
}

TEST(RibbonUndoListTest, TheEntryPickedIsTheNumberOfStepsUpToIt) {
    struct Case {
        int32_t entry;
        bool picked;
        int32_t steps;  // what the command takes afterwards
    };
    // With three actions the valid entries are 0 to 2, and entry 2 means 3 steps. Entry 3 is one
    // past the end and -1 is no entry, so both are refused and leave no pick.
    const Case cases[] = {{0, true, 1}, {2, true, 3}, {3, false, -1}, {-1, false, -1}};
    for (const Case& c : cases) {
        TwoCategories ribbon;
        VQSetUndoActions(ribbon.model, kUndo, {"a", "b", "c"});
        EXPECT_EQ(VQPickUndoAction(*ribbon.UndoButtons()[1], c.entry), c.picked) << c.entry;
        // Asked before the undo command, to show that taking for one command leaves the other's
        // pick in place.
        EXPECT_EQ(VQTakePickedActions(ribbon.model, kRedo), -1) << "the other command has no pick";
        EXPECT_EQ(VQTakePickedActions(ribbon.model, kUndo), c.steps) << c.entry;
        // Taken once: the next command (a key, the button) is one step again.
        EXPECT_EQ(VQTakePickedActions(ribbon.model, kUndo), -1) << c.entry;
    }
}

// The Studio's Presentation category: the undo button's lower half opens its list.
class RibbonUndoButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        VQStudioResources::Register();
        ASSERT_TRUE(ribbon.BuildRibbon());
        view = std::make_unique<VQRibbonView>(ribbon.GetModel(), [this](int32_t command) {
            posted.push_back(command);
            taken.push_back(VQTakePickedActions(ribbon.GetModel(), command));
        });
        view->SetPanelMenu([this](int32_t, int32_t, const std::vector<VQRibbonView::MenuItem>& items) {
            offered.clear();
            for (const auto& item : items) offered.push_back(item.label);
            return choice;
        });
        view->Resize(1100);
        VQRibbonModel& model = ribbon.GetModel();
        // The name alone is not enough: a contextId of 0 restricts the match to main categories.
        for (size_t i = 0; i < model.GetCategoryCount(); ++i)
            if (model.GetCategory(i).name == "Presentation" && model.GetCategory(i).contextId == 0) {
                model.GetCategory(i).visible = true;
                model.Activate(&model.GetCategory(i));
            }
        view->Update();
    }
    void ClickAt(int32_t x, int32_t y) {
        bool changed = false;
        // Event 4 is the press, the only one with the button flag set, and 5 is the release that
        // completes the click.
        for (int event : {3, 4, 5}) view->OnMouse(x, y, event, event == 4, changed);
    }
    void ClickButton(int32_t command, bool arrow) {
        const VQRect r = view->GetElementRect(command);
        // An element that is not on the bar has an empty rectangle. A failure here leaves only
        // this helper, and the calling test goes on.
        ASSERT_LT(r.left, r.right);
        ClickAt((r.left + r.right) / 2, arrow ? r.bottom - 5 : r.top + 10);
    }

    // Declared before the view, so it is destroyed after it; the view is built on this ribbon's
    // model.
    VQStudioRibbon ribbon;
    std::unique_ptr<VQRibbonView> view;
    std::vector<int32_t> posted, taken;
    std::vector<std::string> offered;
    int choice = -1;
};

TEST_F(RibbonUndoButtonTest, TheListOffersTheStepsAndSendsTheNumberPicked) {
    VQSetUndoActions(ribbon.GetModel(), kUndo, {"Move Actor", "Add Scene", "Change Actor Text"});
    // Entry 2 is the third action, so the handler is expected to take 3 steps.
    choice = 2;
    ClickButton(kUndo, true);
    EXPECT_EQ(offered, (std::vector<std::string>{"Move Actor", "Add Scene", "Change Actor Text"}));
    EXPECT_EQ(posted, std::vector<int32_t>{kUndo});
    EXPECT_EQ(taken, std::vector<int32_t>{3});

    // Closed without a pick: nothing is sent.
    choice = -1;
    ClickButton(kUndo, true);
    EXPECT_EQ(posted.size(), 1u);
}

TEST_F(RibbonUndoButtonTest, TheButtonItselfIsOneStepAndAnEmptyListOpensNothing) {
    VQSetUndoActions(ribbon.GetModel(), kRedo, {"Move Actor"});
    // Were the list opened by mistake, this choice would pick the first entry and the number taken
    // would be 1 instead of -1.
    choice = 0;
    ClickButton(kRedo, false);
    EXPECT_TRUE(offered.empty());
    EXPECT_EQ(taken, std::vector<int32_t>{-1});

    // No steps: the lower half presses the button as the upper one does.
    ClickButton(kUndo, true);
    EXPECT_TRUE(offered.empty());
    EXPECT_EQ(posted, (std::vector<int32_t>{kRedo, kUndo}));
    EXPECT_EQ(taken, (std::vector<int32_t>{-1, -1}));
}

}  // namespace
