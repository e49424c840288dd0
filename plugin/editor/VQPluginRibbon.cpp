/*
 * Fills the plug-in editor's ribbon model and answers questions about its application menu. One
 * table of menu entries drives both the drop-down items and the list of command ids, so the two
 * keep the same order, separators included. Build adds the two main categories, lets the Studio's
 * ribbon add its contextual ones, takes the publishing ones out again, then appends the tab row's
 * buttons and makes Home active.
 */
#include "plugin/editor/VQPluginRibbon.h"

#include <algorithm>
#include <string>

#include "studio/shell/commands/VQCommandIds.h"
#include "studio/shell/ribbon/VQRibbonElements.h"
#include "studio/shell/ribbon/VQStudioRibbon.h"

namespace {

constexpr VQRibbonImageStrips kMainStrips{516, 517, 16, 32};
// The publishing steps' contexts of the Studio's ribbon: nothing shows them here.
constexpr int32_t kPublishContexts[] = {198, 201};
constexpr int32_t kHelpImage = 39;
constexpr int32_t kApplicationMenuImage = 7;

// An entry of the application menu; indented entries are the items of the one before.
struct MenuEntry {
    // 0 makes the row a separator; its label and indented are then ignored.
    uint32_t command;
    const char* label;
    bool indented;
};

// Row order is menu order. The menu is one flat list: an indented row belongs to the unindented
// one above it only by position and leading spaces, so moving a row can put it under another
// heading.
constexpr MenuEntry kApplicationMenu[] = {
    {VQFileCommands::kNew, "&New", false},
    {VQFileCommands::kOpen, "&Open", false},
    {VQFileCommands::kSave, "&Save", false},
    {VQFileCommands::kSaveAs, "Save &As", false},
    {33135, "&Corvantide Document", true},
    {33138, "&Find add-ins for other file formats", true},
    {33139, "&Other Formats", true},
    {0, "", false},
    {VQFileCommands::kPrint, "&Print", false},
    {57608, "&Quick Print", true},
    {VQFileCommands::kPrintPreview, "Print Pre&view", true},
    {32801, "Pr&epare", false},
    {33140, "&Properties", true},
    {33141, "&Inspect Document", true},
    {33142, "&Encrypt Document", true},
    {33143, "Add a Digital &Signature", true},
    {33144, "Mark as &Final", true},
    {32807, "Sen&d", false},
    {32778, "&E-mail", true},
    {32783, "Internet Fa&x", true},
    {33133, "P&ublish", false},
    {33134, "&Blog", true},
    {32785, "&Document Management Server", true},
    {32800, "&Create Document Workspace", true},
    {0, "", false},
    {33070, "Opt&ions", false},
    {VQFileCommands::kExit, "E&xit", false},
};

VQRibbonElement Button(uint32_t command, int32_t image, int32_t large, const std::string& label,
                       const std::string& tooltip) {
    VQRibbonElement button = VQRibbonButton(int32_t(command), image, large, label);
    button.tooltip = tooltip;
    return button;
}

// Takes the label before the image, the other way round from Button. The changed kind sets it
// apart from a plain button, and no tooltip is set here.
VQRibbonElement UndoButton(uint32_t command, const std::string& label, int32_t image) {
    VQRibbonElement button = VQRibbonButton(int32_t(command), image, -1, label);
    button.kind = VQRibbonElementKind::UndoButton;
    return button;
}

VQRibbonElement ApplicationMenu() {
    VQRibbonElement menu = VQRibbonButton(0, kApplicationMenuImage, -1, "Main Menu");
    menu.tooltip = "Main Menu";
    for (const MenuEntry& entry : kApplicationMenu) {
        if (!entry.command) {
            menu.subItems.push_back(VQRibbonSeparator());
            continue;
        }
        std::string label = entry.label;
        // The indent is plain text in the label: "&Quick Print" gets four spaces in front of its
        // ampersand.
        if (entry.indented) label.insert(0, "    ");
        menu.subItems.push_back(VQRibbonButton(int32_t(entry.command), -1, -1, label));
    }
    return menu;
}

}  // namespace

// Expects a ribbon it has not filled before: a second run would push another menu and another Help
// button onto the tab row.
void VQPluginRibbon::Build(VQStudioRibbon& ribbon) {
    VQRibbonModel& model = ribbon.GetModel();
    // This reference is used again in the last statement, so the category must stay in place while
    // others are added and removed.
    VQRibbonCategory& home = model.AddCategory("Home\nh", kMainStrips);
    VQRibbonPanel& edit = home.AddPanel("Edit", 0);
    edit.Add(Button(kSaveAndClose, 25, 25, "Save and Close", "Save and Close"));
    edit.Add(Button(kSaveWithoutClosing, 26, -1, "Save Without Closing", "Save Actor Data"));
    edit.Add(Button(kCloseWithoutSaving, 27, -1, "Close Without Saving", "Close Without Saving"));
    edit.AddSeparator();
    edit.Add(Button(kTestMovie, 28, 28, "Test In Adobe Flash\u2122", "Test Presentation In Flash\u00ae"));
    edit.AddSeparator();
    edit.Add(UndoButton(VQEditCommands::kUndo, "Undo", 12));
    edit.Add(UndoButton(VQEditCommands::kRedo, "Redo", 13));

    VQRibbonCategory& settings = model.AddCategory("Settings\nh", kMainStrips);
    VQRibbonPanel& toolBars = settings.AddPanel("Tool Bars", 0);
    toolBars.Add(VQRibbonCheckBox(int32_t(VQSettingsCommands::kGalleryBar), "Show/Hide Gallery Tool Bar"));
    toolBars.Add(VQRibbonCheckBox(int32_t(VQSettingsCommands::kCurrentActBar), "Show/Hide Current Act Bar"));
    toolBars.Add(VQRibbonCheckBox(int32_t(VQSettingsCommands::kSequenceBar), "Show/Hide Sequence Bar"));
    toolBars.Add(VQRibbonCheckBox(int32_t(VQDesignerCommands::kOutputBar), "Toggle Output Bar"));
    settings.AddPanel("Miscellaneous", 0).Add(VQRibbonCheckBox(int32_t(VQSettingsCommands::kClicksStopPlayback)));

    // The selected actor's tools are the Studio's; the text tools come on first use.
    ribbon.BuildContextCategories();
    // Has to follow BuildContextCategories: removing these contexts earlier would not keep that
    // call from adding them.
    for (int32_t context : kPublishContexts)
        for (VQRibbonCategory* category : model.FindContextCategories(context)) model.RemoveCategory(category);

    // The menu is pushed before Help because push order is the order in the tab row.
    model.GetTabButtons().push_back(ApplicationMenu());
    model.GetTabButtons().push_back(VQRibbonButton(int32_t(VQHelpCommands::kHelp), kHelpImage, -1, std::string()));
    // back() is the Help button just pushed; a button inserted in between would lose its label
    // instead.
    model.GetTabButtons().back().label.clear();
    model.Activate(&home);
}

// Gives one id per table row, zeros included, so an index here is also the index of the item in
// the menu's subItems.
std::vector<uint32_t> VQPluginRibbon::ApplicationMenuCommands() {
    std::vector<uint32_t> commands;
    for (const MenuEntry& entry : kApplicationMenu) commands.push_back(entry.command);
    return commands;
}

// 57608 is the table's Quick Print row. An id not named here counts as off, so a new table row
// stays off until it is added.
bool VQPluginRibbon::IsApplicationMenuCommandLive(uint32_t command) {
    return command == VQFileCommands::kExit || command == VQFileCommands::kPrint || command == 57608 ||
           command == VQFileCommands::kPrintPreview;
}
