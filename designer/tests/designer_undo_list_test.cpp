/*
 * Plays a pick from the undo list in each of two ribbon categories and checks that it arrives
 * once. The steps are set by command id on the model, so one call fills the buttons of both
 * categories. A pick is made on a single button but taken from the model by command id, whichever
 * button it came from.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "designer/ribbon/VQDesignerRibbon.h"
#include "resources/studio/VQStudioResources.h"
#include "studio/shell/commands/VQCommandIds.h"
#include "studio/shell/ribbon/VQRibbonUndoList.h"
#include "studio/shell/ribbon/VQStudioRibbon.h"

namespace {

// The Designer's Theme and Presentation categories each have the Undo and Redo pair:
// both lists show the design's steps, and a pick in either reaches the one command.
TEST(DesignerUndoLists, BothPairsShowTheStepsAndAPickInEitherIsTakenOnce) {
    VQStudioResources::Register();
    VQStudioRibbon ribbon;
    ASSERT_TRUE(ribbon.BuildRibbon());
    ASSERT_TRUE(VQDesignerRibbon::Apply(ribbon));
    VQRibbonModel& model = ribbon.GetModel();
    const int32_t undo = int32_t(VQEditCommands::kUndo), redo = int32_t(VQEditCommands::kRedo);
    VQSetUndoActions(model, undo, {"Operating Mode", "Change Theme Aspect"});
    VQSetUndoActions(model, redo, {"Rename Asset"});
    for (const char* name : {"Theme", "Presentation"}) {
        VQRibbonCategory* category = model.FindCategoryByName(name);
        ASSERT_NE(category, nullptr) << name;
        VQRibbonElement* undoButton = category->Find(undo);
        VQRibbonElement* redoButton = category->Find(redo);
        ASSERT_TRUE(undoButton && redoButton) << name;
        EXPECT_EQ(undoButton->items, (std::vector<std::string>{"Operating Mode", "Change Theme Aspect"})) << name;
        EXPECT_EQ(redoButton->items, std::vector<std::string>{"Rename Asset"}) << name;
        ASSERT_TRUE(VQPickUndoAction(*undoButton, 1));
        // Index 1 is the second entry, and undoing it includes the one before: 1 + 1 = 2 steps.
        EXPECT_EQ(VQTakePickedActions(model, undo), 2) << name;
        // Taking uses the pick up; -1 means none is waiting.
        EXPECT_EQ(VQTakePickedActions(model, undo), -1) << name;
    }
}

}  // namespace
