/*
 * Adds the Designer's own parts to the Studio's ribbon model. Apply has the ribbon built, adds a
 * hidden "Theme" category and fills it, then changes the "Settings" category and the "Trace"
 * button in place. The "Theme" category doubles as the mark that this was done: when Apply finds
 * one, it returns false before changing anything. The elements carry command ids only; no command
 * is run here.
 */
#include "designer/ribbon/VQDesignerRibbon.h"

#include <algorithm>
#include <string>
#include <utility>

#include "studio/shell/commands/VQCommandIds.h"
#include "studio/shell/ribbon/VQRibbonElements.h"
#include "studio/shell/ribbon/VQStudioRibbon.h"

namespace {

constexpr VQRibbonImageStrips kThemeStrips{516, 517, 16, 32};
constexpr const char* kThemeName = "Theme";

VQRibbonElement UndoListButton(uint32_t commandId, const std::string& label, int32_t image) {
    VQRibbonElement button = VQRibbonButton(int32_t(commandId), image, image, label);
    button.kind = VQRibbonElementKind::UndoButton;
    return button;
}

// The numbers in collapseOrder are panel positions in the order of the AddPanel calls: File 0,
// Edit 1, Theme Aspects 2, Publish 3. A panel inserted before one of these shifts the later
// positions, so the list has to change with it. File and Publish are not listed.
void BuildThemeCategory(VQRibbonCategory& theme) {
    // When room runs short the aspects collapse first, then the edit buttons.
    theme.collapseOrder = {2, 1};
    VQRibbonPanel& file = theme.AddPanel("File", 0);
    file.Add(VQRibbonButton(VQFileCommands::kSave, -1, 26, "Save"));
    file.Add(VQRibbonButton(VQFileCommands::kSaveAs, -1, 23, "Save As..."));
    file.Add(VQRibbonButton(VQFileCommands::kClose, -1, 25, "Close"));

    // The same undo and redo commands as the Presentation category's pair.
    VQRibbonPanel& edit = theme.AddPanel("Edit", 0, "zc");
    edit.Add(UndoListButton(VQEditCommands::kUndo, "Undo", 12));
    edit.Add(UndoListButton(VQEditCommands::kRedo, "Redo", 13));

    using namespace VQThemeAspectCommands;
    VQRibbonPanel& aspects = theme.AddPanel("Theme Aspects", 0);
    VQRibbonElement aspectBox;
    aspectBox.kind = VQRibbonElementKind::ComboBox;
    aspectBox.id = int32_t(kDefaultAspect);
    aspectBox.width = 150;
    aspectBox.label = "Default Aspect: ";
    aspects.Add(std::move(aspectBox));
    aspects.Add(VQRibbonButton(int32_t(kAddAspect), -1, -1, "Add New Aspect..."));
    aspects.Add(VQRibbonButton(int32_t(kEditAspect), -1, -1, "Edit Selected Aspect..."));
    aspects.Add(VQRibbonButton(int32_t(kDeleteAspect), -1, -1, "Delete Selected Aspect"));
    aspects.AddSeparator();
    VQRibbonElement background = VQRibbonColorPickerElement(
        VQRibbonColorPickerKind::Background, int32_t(kDefaultBackgroundColor), "Default Background Color \n");
    background.smallImage = 16;
    aspects.Add(std::move(background));

    // Without it nothing the Designer makes reaches the Studio: it belongs where the
    // theme's own commands are.
    theme.AddPanel("Publish", 0).Add(VQRibbonButton(int32_t(VQDesignerCommands::kPublishForStudio), -1, -1));
}

// The Designer's "Settings": no presentation display settings; the Output pane's toggle
// after the Studio's four.
void ChangeSettingsCategory(VQRibbonCategory& settings) {
    // The panel is known by its name together with its first command, so another panel named
    // "Settings" stays. The size test has to come before front(), which needs at least one
    // element.
    std::erase_if(settings.panels, [](const std::unique_ptr<VQRibbonPanel>& panel) {
        return panel->name == "Settings" && panel->elements.size() > 0 &&
               panel->elements.front().id == int32_t(VQSettingsCommands::kDisplayAspect);
    });
    // Removing a panel moves the later ones up, so positions listed for the old arrangement would
    // no longer fit.
    settings.collapseOrder.clear();
    for (const std::unique_ptr<VQRibbonPanel>& panel : settings.panels)
        if (panel->name == "Tool Bars")
            panel->Add(VQRibbonCheckBox(int32_t(VQDesignerCommands::kOutputBar), "Toggle Output Bar"));
}

// The "Trace Menu" category's "Trace" button opens the trace switches.
void FillTraceMenu(VQRibbonModel& model) {
    VQRibbonCategory* trace = model.FindCategoryByName("Trace Menu");
    if (!trace) return;
    for (const std::unique_ptr<VQRibbonPanel>& panel : trace->panels)
        for (VQRibbonElement& element : panel->elements) {
            if (element.label != "Trace") continue;
            // Emptied first, so the button ends with just these five switches whatever it held
            // before. The search goes on after a match, so each element labelled "Trace" in the
            // category gets them.
            element.subItems.clear();
            using namespace VQDesignerCommands;
            const std::pair<uint32_t, const char*> items[] = {{kTraceActions, "Actions"},
                                                              {kTraceActionProcessor, "Action Processor"},
                                                              {kTraceMovieLoader, "Movie Loader"},
                                                              {kTraceVerbose, "Verbose"},
                                                              {kTraceToDebugger, "To Debugger"}};
            for (const auto& [command, label] : items)
                element.subItems.push_back(VQRibbonButton(int32_t(command), -1, -1, label));
        }
}

}  // namespace

namespace VQDesignerRibbon {

bool Apply(VQStudioRibbon& ribbon) {
    VQRibbonModel& model = ribbon.GetModel();
    if (model.FindCategoryByName(kThemeName)) return false;
    ribbon.BuildRibbon();
    VQRibbonCategory& theme = model.AddCategory(std::string(kThemeName) + "\nt", kThemeStrips, kThemeCategory);
    // Hidden until the workspace of a design chooses it, as the Studio's main categories are.
    theme.visible = false;
    // A hidden category must not stay the active one, should adding it have made it so.
    if (model.GetActiveCategory() == &theme) model.Activate(nullptr);
    BuildThemeCategory(theme);
    // The 1 matches the single AddCategory call above, so adding another main category means
    // raising it.
    ribbon.SetInsertedMainCategories(1);
    // The position alone does not decide: the category found there is changed only if it has
    // context 0 and the name "Settings", and is otherwise left as it is.
    if (VQRibbonCategory* settings = &model.GetCategory(size_t(kSettingsCategory));
        settings->contextId == 0 && settings->name == "Settings")
        ChangeSettingsCategory(*settings);
    FillTraceMenu(model);
    return true;
}

}  // namespace VQDesignerRibbon
