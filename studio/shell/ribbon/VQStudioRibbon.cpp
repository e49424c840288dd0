/*
 * Fills the ribbon model with the studio's categories, panels and elements, and switches which of
 * them are visible. BuildRibbon sets up the main, contextual, menu and print preview categories
 * once and leaves the main ones hidden, until ShowMainCategory or SelectMainCategory shows them by
 * position. The text tools and print options need the font worker's list, so they are built when
 * ShowContextCategory first asks for them. SetPrintPreviewMode hides the other categories behind
 * the preview and brings them back afterwards, using flags kept on each category. The build
 * methods each remember that they ran, so repeated calls add nothing twice.
 */
#include "studio/shell/ribbon/VQStudioRibbon.h"

#include <array>
#include <chrono>
#include <memory>

#include "studio/shell/commands/VQCommandTable.h"
#include "studio/shell/fonts/VQFontListThread.h"
#include "studio/shell/ribbon/VQRibbonElements.h"

namespace {

constexpr VQRibbonImageStrips kMainStrips{516, 517, 16, 32};
constexpr VQRibbonImageStrips kPublishStrips{466, 465, 19, 38};
constexpr VQRibbonImageStrips kToolStrips{359, 358, 16, 32};
// For the menu categories, whose buttons are made with image -1 and so need no strip.
constexpr VQRibbonImageStrips kNoStrips{0, 0, 16, 32};

// Colours of contextual captions.
constexpr int32_t kNoColor = 0, kBlue = 5, kIndigo = 6, kViolet = 7;

// An ordinary button with its kind changed afterwards; the one image index serves as both the
// small and the large picture. The kind is what makes the view draw a list arrow and offer the
// steps to undo or redo.
VQRibbonElement UndoButton(int32_t commandId, const std::string& label, int32_t image) {
    VQRibbonElement button = VQRibbonButton(commandId, image, image, label);
    button.kind = VQRibbonElementKind::UndoButton;
    return button;
}

// The tooltips become the gallery's items, in the order of the pictures in the strip. They also
// serve as the entries of its drop-down list, which the view opens only when each item has a name,
// so none should be left empty.
VQRibbonElement Gallery(int32_t commandId, const std::string& label, int32_t pictures, int32_t itemWidth,
                        int32_t perRow, std::vector<std::string> tooltips) {
    VQRibbonElement gallery;
    gallery.kind = VQRibbonElementKind::Gallery;
    gallery.id = commandId;
    gallery.label = label;
    gallery.galleryPicturesId = pictures;
    gallery.galleryItemWidth = itemWidth;
    gallery.galleryItemsPerRow = perRow;
    gallery.items = std::move(tooltips);
    return gallery;
}

// A spinner is an edit box that carries a range; without spinRange it would stay a plain edit. The
// range is stored as low, then high.
VQRibbonElement Spinner(int32_t commandId, int32_t width, const std::string& label, int32_t low, int32_t high) {
    VQRibbonElement edit = VQRibbonEdit(commandId, width, label);
    edit.spinRange = std::pair{low, high};
    return edit;
}

// The print options' size boxes list the common sizes only.
VQRibbonElement PrintSizeBox(int32_t commandId) {
    VQRibbonElement sizeBox;
    sizeBox.kind = VQRibbonElementKind::ComboBox;
    sizeBox.id = commandId;
    sizeBox.editable = true;
    sizeBox.width = 30;
    sizeBox.items = {"8", "9", "10", "11", "12", "14", "16", "18", "20", "22",
                     "24", "26", "28", "36", "48", "64", "72", "96", "128"};
    // An index into the items, not a size: counting from 0, item 3 is "11". Adding a size in front
    // of it moves the default.
    sizeBox.selectedItem = 3;
    return sizeBox;
}

}  // namespace

// The thread may be null, in which case the font controls are built from a null font box. The
// pointer is kept and first used when a font-dependent category is built, so the thread has to
// live at least that long.
VQStudioRibbon::VQStudioRibbon(VQFontListThread* fonts) : m_fonts(fonts) {}

// Returns true for the call that builds and false for later ones, which leave the model as it is.
// The flag is set before the work starts.
bool VQStudioRibbon::BuildRibbon() {
    if (m_built) return false;
    m_built = true;
    BuildMainCategories();
    BuildContextCategories();
    BuildMenuCategories();
    BuildPrintPreviewCategory();

    auto& tabButtons = m_model.GetTabButtons();
    // The image is read straight from what Find returns, so a command added to this list needs an
    // entry in the command table.
    for (uint32_t command : {VQHelpCommands::kHomePage, VQHelpCommands::kVideoTutorials, VQHelpCommands::kHelp}) {
        tabButtons.push_back(VQRibbonButton(int32_t(command), VQCommandTable::Find(command)->image, -1, std::string()));
        // Cleared after construction because VQRibbonButton can supply a label of its own for a
        // command; these buttons show their image alone.
        tabButtons.back().label.clear();
    }
    // The workspaces show the main categories; until one is chosen none is shown.
    for (size_t i = 0; i < m_model.GetCategoryCount(); ++i) {
        VQRibbonCategory& category = m_model.GetCategory(i);
        // Context id 0 marks a category that belongs to no context. Contextual categories are
        // skipped here, as their visibility is left to ShowContext.
        if (category.contextId == 0) category.visible = false;
    }
    // Adding or hiding categories may have left one active. With none active, the view shows the
    // workspace title in place of a category.
    m_model.Activate(nullptr);
    m_model.SetQuickAccessDefaults({VQFileCommands::kSave, VQFileCommands::kSaveAs, VQFileCommands::kClose});
    return true;
}

// The order of the categories here is their index for ShowMainCategory and SelectMainCategory:
// Home is 0, Presentation 1, its Settings 2, Publish 3, its Settings 4 and Navigate 5. Inserting
// or moving one shifts the indices of those after it.
void VQStudioRibbon::BuildMainCategories() {
    m_model.AddCategory("Home\nh", kMainStrips);

    VQRibbonCategory& presentation = m_model.AddCategory("Presentation\nh", kMainStrips, 1);
    VQRibbonPanel& file = presentation.AddPanel("File", 0);
    file.Add(VQRibbonButton(VQFileCommands::kSave, 26, -1, "Save"));
    file.Add(VQRibbonButton(VQFileCommands::kSaveAs, 24, -1, "Save As..."));
    file.Add(VQRibbonButton(VQFileCommands::kClose, 25, -1, "Close"));
    VQRibbonPanel& edit = presentation.AddPanel("Edit", 0, "zc");
    // The 1 is the panel's position in this category, where File is 0 and Edit is 1. A panel added
    // before Edit would need this number changed too.
    presentation.collapseOrder = {1};  // "Edit" collapses first when room runs short
    edit.Add(UndoButton(VQEditCommands::kUndo, "Undo", 12));
    edit.Add(UndoButton(VQEditCommands::kRedo, "Redo", 13));
    edit.AddSeparator();
    edit.Add(VQRibbonButton(VQEditCommands::kPaste, 0, 0, "Paste"));

    // This must directly follow Presentation, because SelectMainCategory finds the settings that
    // go with a category by adding 1 to its position.
    VQRibbonCategory& settings = m_model.AddCategory("Settings\nh", kMainStrips, 2);
    VQRibbonPanel& aspect = settings.AddPanel("Settings", 0, "zj");
    VQRibbonElement aspectBox;
    aspectBox.kind = VQRibbonElementKind::ComboBox;
    aspectBox.id = VQSettingsCommands::kDisplayAspect;
    aspectBox.width = 150;
    aspectBox.label = "Aspect: ";
    aspect.Add(std::move(aspectBox));
    aspect.Add(VQRibbonButton(VQSettingsCommands::kCustomizeAspect, -1, -1, "Customize Aspect..."));
    aspect.Add(VQRibbonColorPickerElement(VQRibbonColorPickerKind::Background, VQSettingsCommands::kBackgroundColor,
                                          "Background Color \n"));
    VQRibbonPanel& toolBars = settings.AddPanel("Tool Bars", 0);
    for (uint32_t command : {VQSettingsCommands::kGalleryBar, VQSettingsCommands::kCurrentActBar,
                             VQSettingsCommands::kActsBar, VQSettingsCommands::kSequenceBar})
        toolBars.Add(VQRibbonCheckBox(int32_t(command)));
    VQRibbonPanel& miscellaneous = settings.AddPanel("Miscellaneous", 0);
    miscellaneous.Add(VQRibbonCheckBox(VQSettingsCommands::kRemoveActorsWithNewAct));
    miscellaneous.Add(VQRibbonCheckBox(VQSettingsCommands::kClicksStopPlayback));
    miscellaneous.AddSeparator();
    miscellaneous.Add(Spinner(VQSettingsCommands::kAutoSaveInterval, 40, "Auto Save Interval:\nil", 0, 10));

    VQRibbonCategory& publish = m_model.AddCategory("Publish\nh", kPublishStrips, 3);
    VQRibbonPanel& publishPanel = publish.AddPanel("Publish", 0);
    for (auto [command, image] : {std::pair{VQPublishCommands::kViewer, 0}, std::pair{VQPublishCommands::kProjector, 1},
                                  std::pair{VQPublishCommands::kFlash, 2}}) {
        publishPanel.Add(VQRibbonButton(command, image, image));
    }
    publishPanel.AddSeparator();
    // The second number picks the picture in the publish strips, whose order differs from the
    // order on the panel: print options come first here but use picture 6, while print comes last
    // and uses picture 4.
    for (auto [command, image] : {std::pair{VQPublishCommands::kPrintOptions, 6}, std::pair{VQFileCommands::kPrintSetup, 5},
                                  std::pair{VQFileCommands::kPrintPreview, 3}, std::pair{VQFileCommands::kPrint, 4}}) {
        publishPanel.Add(VQRibbonButton(command, image, image));
    }
    publishPanel.AddSeparator();
    publishPanel.Add(VQRibbonButton(VQPublishCommands::kWayfold, 7, 7));
    publishPanel.Add(VQRibbonButton(VQPublishCommands::kSocialMedia, 11, 11));
    publishPanel.AddSeparator();

    // The counterpart of the earlier Settings category, this time for Publish. Both carry the same
    // label, so code that has to tell them apart must go by position.
    VQRibbonCategory& publishSettings = m_model.AddCategory("Settings\nh", kPublishStrips, 4);
    VQRibbonPanel& publishOptions = publishSettings.AddPanel("Settings", 0);
    publishOptions.Add(VQRibbonCheckBox(VQPublishCommands::kPlaybackButtons));
    publishOptions.Add(VQRibbonCheckBox(VQPublishCommands::kClicksAdvancePlayback));

    VQRibbonCategory& navigate = m_model.AddCategory("Navigate\nh", kMainStrips);
    VQRibbonPanel& navigation = navigate.AddPanel("Navigation", 0);
    navigation.Add(VQRibbonButton(VQWebCommands::kNavigateBack, 31, 31, "Navigate Back"));
    navigation.Add(VQRibbonButton(VQWebCommands::kNavigateForward, 32, 32, "Navigate Forward"));
    navigation.AddSeparator();
}

void VQStudioRibbon::BuildContextCategories() {
    VQRibbonCategory& sound = *m_model.AddContextCategory("Sound", "Sound Tools", 190, kViolet, kMainStrips);
    VQRibbonPanel& general = sound.AddPanel("General", 3);
    general.Add(VQRibbonCheckBox(VQSoundCommands::kLoopForever));
    general.Add(Spinner(VQSoundCommands::kLoopCount, 60, "Loops:\nil", 1, 1000));
    general.AddSeparator();
    general.Add(VQRibbonLabel("Initial Volume:"));
    general.Add(VQRibbonSlider(VQSoundCommands::kInitialVolume, 100, 0, 100, 100));
    general.AddSeparator();
    general.Add(VQRibbonLabel("Initial Balance:"));
    general.Add(VQRibbonSlider(VQSoundCommands::kInitialBalance, 100, -100, 100, 0, false));

    // Shares context id 190 and the "Sound Tools" caption with the Sound category, so a single
    // ShowContextCategory call with 190 covers both tabs.
    VQRibbonCategory& actions = *m_model.AddContextCategory("Actions", "Sound Tools", 190, kViolet, kMainStrips);
    VQRibbonPanel& actionPanel = actions.AddPanel("Actions", 3);
    // This button and the next two use the same picture, 35, so their explicit labels are what
    // tells them apart.
    actionPanel.Add(VQRibbonButton(VQStageCommands::kRemoveSelection, 35, -1, "Apply Remove Sound Action"));
    actionPanel.Add(VQRibbonButton(VQSoundCommands::kAddVolumeAction, 35, -1, "Apply Modify Sound Volume Action"));
    actionPanel.Add(VQRibbonButton(VQSoundCommands::kAddBalanceAction, 35, -1, "Apply Modify Sound Balance Action"));
    actionPanel.Add(VQRibbonButton(VQStageCommands::kDeleteActor, 27, -1));

    VQRibbonCategory& volume =
        *m_model.AddContextCategory("Change Sound Volume", "Sound Volume Tools", 191, kViolet, kToolStrips);
    VQRibbonPanel& changeVolume = volume.AddPanel("Change Volume", 0);
    changeVolume.Add(VQRibbonLabel("New Volume:"));
    changeVolume.Add(VQRibbonSlider(VQSoundCommands::kFinalVolume, 100, 0, 100, 100));
    changeVolume.AddSeparator();
    changeVolume.Add(Spinner(VQSoundCommands::kVolumeDuration, 60, "Duration:\nil", 0, 100));

    VQRibbonCategory& balance =
        *m_model.AddContextCategory("Sound Balance", "Sound Balance Tools", 192, kViolet, kToolStrips);
    VQRibbonPanel& balancePanel = balance.AddPanel("Balance", 0);
    balancePanel.Add(VQRibbonLabel("New Balance:"));
    balancePanel.Add(VQRibbonSlider(VQSoundCommands::kFinalBalance, 100, -100, 100, 0, false));
    balancePanel.AddSeparator();
    balancePanel.Add(Spinner(VQSoundCommands::kBalanceDuration, 60, "Duration:\nil", -100, 100));

    VQRibbonCategory& transform = *m_model.AddContextCategory("Transform", "Transform Tools", 193, kIndigo, kToolStrips);
    VQRibbonPanel& transformPanel = transform.AddPanel("Transform", 0);
    transformPanel.Add(VQRibbonEdit(VQTransformCommands::kDuration, 40, "Duration:\nil"));
    transformPanel.AddSeparator();
    transformPanel.Add(VQRibbonLabel("Opacity:"));
    transformPanel.Add(VQRibbonSlider(VQTransformCommands::kOpacity, 100, 0, 100, 100));
    transformPanel.Add(VQRibbonButton(VQTransformCommands::kClearOpacity, -1, -1, "Clear Opacity"));
    transformPanel.AddSeparator();

    VQRibbonCategory& initial =
        *m_model.AddContextCategory("Initial Transform", "Initial Transform Tools", 199, kIndigo, kToolStrips);
    VQRibbonAddInitialTransformPanel(initial);

    const std::string wayfold = "eWayfold\u2122 Options";
    VQRibbonCategory& layouts = *m_model.AddContextCategory(wayfold, wayfold, 198, kNoColor, kPublishStrips);
    VQRibbonPanel& layout = layouts.AddPanel("Layout", 0);
    layout.Add(Gallery(VQPublishCommands::kWayfoldLayout, "eWayfold\u2122 Layouts", 476, 105, 5,
                       {"No Notes", "Notes at Bottom", "Notes at Top", "Notes on Left", "Notes on Right"}));
    layout.AddSeparator();
    layout.Add(VQRibbonButton(VQPublishCommands::kWayfoldPublish, 8, 8));
    layouts.AddPanel("Done", 0).Add(VQRibbonButton(VQPublishCommands::kWayfoldDone, 9, 9));

    VQRibbonCategory& sharing =
        *m_model.AddContextCategory("Social Media Sharing", "Social Media Sharing", 201, kNoColor, kPublishStrips);
    VQRibbonPanel& social = sharing.AddPanel("Social Media", 0);
    // The temporary button is made just to read the label VQRibbonButton gives a command when none
    // is passed. The edit box then shows the command's own text without repeating it here.
    for (uint32_t command : {VQPublishCommands::kSharingTitle, VQPublishCommands::kSharingDescription})
        social.Add(VQRibbonEdit(int32_t(command), 300, VQRibbonButton(int32_t(command), -1, -1).label));
    social.AddSeparator();
    social.Add(VQRibbonButton(VQPublishCommands::kSharingUpload, 12, 12));
    social.AddSeparator();
    social.Add(VQRibbonButton(VQPublishCommands::kSharingManage, 13, 13));
    social.Add(VQRibbonButton(VQPublishCommands::kSharingApp, 14, 14));
    sharing.AddPanel("Done", 0).Add(VQRibbonButton(VQPublishCommands::kSharingDone, 9, 9));
}

void VQStudioRibbon::BuildMenuCategories() {
    static constexpr std::array<const char*, 10> kMenus{"File", "Edit", "View", "Animation", "Presentation",
                                                        "Charting", "Trace", "Window", "Style", "Help"};
    // The menu bar's resource has seven submenus: the first seven categories get a button.
    constexpr int kSubmenuCount = 7;
    for (int i = 0; i < static_cast<int>(kMenus.size()); ++i) {
        const std::string name = std::string(kMenus[i]) + " Menu";
        // Each menu gets its own context id, from 180 for File to 189 for Help. The next id, 190,
        // already belongs to the sound tools, so an eleventh menu would need another range.
        VQRibbonCategory& category =
            *m_model.AddContextCategory(name, name + " Items", 180 + i, kNoColor, kNoStrips);
        VQRibbonPanel& panel = category.AddPanel("", 0);
        if (i < kSubmenuCount) {
            // The button sends no command of its own (id 0); it is tied to a submenu by menuId and
            // submenuIndex instead. The index equals the position in kMenus, from File at 0 to
            // Trace at 6, so the names must keep the order of the menu resource. Window, Style and
            // Help keep an empty panel.
            VQRibbonElement button = VQRibbonButton(0, -1, -1, kMenus[i]);
            button.menuId = 134;
            button.submenuIndex = i;
            panel.Add(std::move(button));
        }
    }
}

// Runs when the text tools are first shown rather than at start-up, since it may have to wait for
// the font worker. The flag is set before the wait, so a wait that runs out is not tried again:
// the category is built with whatever the worker can give at that moment.
bool VQStudioRibbon::BuildTextToolsCategory() {
    if (m_textToolsBuilt) return false;
    m_textToolsBuilt = true;
    VQRibbonCategory& format = *m_model.AddContextCategory("Format\njp", "Text Tools", kTextToolsContext, kBlue,
                                                           kToolStrips);
    VQRibbonPanel& edit = format.AddPanel("Edit", 3);
    edit.Add(VQRibbonButton(VQEditCommands::kCut, 1, -1, "Cut"));
    edit.Add(VQRibbonButton(VQEditCommands::kCopy, 2, -1, "Copy"));
    edit.Add(VQRibbonButton(VQEditCommands::kPaste, 0, -1, "Paste"));
    // The text tools take over the box the font worker built.
    std::unique_ptr<VQFontBox> box;
    // The wait is bounded by kFontWaitMilliseconds. If no finished box can be taken, a copy of the
    // template is used, so the category still gets a font box when the worker has one to copy.
    if (m_fonts) {
        m_fonts->WaitUntilBuilt(std::chrono::milliseconds(kFontWaitMilliseconds));
        box = m_fonts->TakeFontBox();
        if (!box) box = m_fonts->CopyFontBoxTemplate();
    }
    // The box may be null here, and it is destroyed when this method returns, so the controls must
    // copy what they need from it and keep no pointer to it.
    VQRibbonAddFontControls(format.AddPanel("Font", 3, "zf"), box.get());
    VQRibbonAddTextBlockControls(format.AddPanel("Text Block", 4, "zp"), true);
    return true;
}

// Built on first showing, like the text tools, and likewise only once even if the wait for the
// fonts runs out. It returns false when the category already exists.
bool VQStudioRibbon::BuildPrintOptionsCategory() {
    if (m_printOptionsBuilt) return false;
    m_printOptionsBuilt = true;
    VQRibbonCategory& options = *m_model.AddContextCategory("Print Options", "PrintOptions", kPrintOptionsContext,
                                                            kNoColor, kMainStrips);
    // Five layouts at four per row make two rows: the first four names, then "Six Points Vertical"
    // alone in the second.
    options.AddPanel("Layout", 0).Add(Gallery(VQPublishCommands::kPrintLayout, "Layouts", 467, 50, 4,
                                              {"Three Points Vertical", "Four Points Square", "Four Points Vertical",
                                               "Six Points Square", "Six Points Vertical"}));
    // The print options' font boxes need the complete font list.
    std::unique_ptr<VQFontBox> fonts;
    // Works on a copy of the template and never takes the worker's own box, which is left for the
    // text tools. The two categories can therefore be built in either order.
    if (m_fonts) {
        m_fonts->WaitUntilBuilt(std::chrono::milliseconds(kFontWaitMilliseconds));
        fonts = m_fonts->CopyFontBoxTemplate();
    }
    // Builds a font group for the print options out of the general one. Sub-item 0 is the font
    // box, which gets the given command and a fixed width; sub-item 1 is the size box, replaced as
    // a whole by the shorter print list. VQRibbonFontGroup must therefore return at least these
    // two, in this order. The lambda reads fonts by reference and runs for both Title and Body, so
    // fonts must stay alive until the second call.
    auto addTextGroup = [&](VQRibbonPanel& panel, int32_t fontId, int32_t sizeId) {
        VQRibbonElement group = VQRibbonFontGroup(fonts.get());
        group.subItems[0].id = fontId;
        group.subItems[0].width = 140;
        group.subItems[0].dropDownHeight = 0;
        group.subItems[1] = PrintSizeBox(sizeId);
        panel.Add(std::move(group));
    };
    // Builds a row of three style buttons, a separator and a colour picker. The pictures come from
    // the toolbar's own strip: bold, italic and underline take 0, 1 and 2 in the order the
    // commands are passed, and the picker takes 3. The separator uses no picture.
    auto addStyleToolbar = [](VQRibbonPanel& panel, int32_t toolbarId, std::array<uint32_t, 3> styleCommands,
                              int32_t colorCommand) {
        VQRibbonElement toolbar;
        toolbar.kind = VQRibbonElementKind::Toolbar;
        toolbar.toolbarId = toolbarId;
        for (int32_t i = 0; i < 3; ++i)
            toolbar.subItems.push_back(VQRibbonButton(int32_t(styleCommands[size_t(i)]), i, -1));
        toolbar.subItems.push_back(VQRibbonSeparator());
        VQRibbonElement picker = VQRibbonColorPickerElement(VQRibbonColorPickerKind::Text, colorCommand,
                                                            VQRibbonButton(colorCommand, -1, -1).label);
        picker.smallImage = 3;
        toolbar.subItems.push_back(std::move(picker));
        panel.Add(std::move(toolbar));
    };
    VQRibbonPanel& title = options.AddPanel("Title", 0);
    title.Add(VQRibbonCheckBox(VQPublishCommands::kIncludeTitle));
    title.Add(VQRibbonEdit(VQPublishCommands::kTitleText, 201, ""));
    addTextGroup(title, VQPublishCommands::kTitleFont, VQPublishCommands::kTitleSize);
    addStyleToolbar(title, 459,
                    {VQPublishCommands::kTitleBold, VQPublishCommands::kTitleItalic, VQPublishCommands::kTitleUnderline},
                    VQPublishCommands::kTitleColor);
    VQRibbonPanel& body = options.AddPanel("Body", 0);
    body.Add(VQRibbonCheckBox(VQPublishCommands::kIncludePageNumbers));
    body.Add(VQRibbonCheckBox(VQPublishCommands::kIncludeLabels));
    addTextGroup(body, VQPublishCommands::kBodyFont, VQPublishCommands::kBodySize);
    addStyleToolbar(body, 460,
                    {VQPublishCommands::kBodyBold, VQPublishCommands::kBodyItalic, VQPublishCommands::kBodyUnderline},
                    VQPublishCommands::kBodyColor);
    options.AddPanel("Done", 0).Add(VQRibbonButton(VQPublishCommands::kPrintOptionsDone, 15, 15));
    return true;
}

// The stored pointer doubles as the mark that the category exists. BuildRibbon calls this, and
// SetPrintPreviewMode calls it again, so the preview can also be entered before the rest of the
// ribbon is built.
bool VQStudioRibbon::BuildPrintPreviewCategory() {
    if (m_printPreview) return false;
    // The framework's texts: the category, its panels, and the one-page and two-page labels.
    static constexpr const char* kPrintPreview = "Print Preview";
    static constexpr const char* kPrint = "Print";
    static constexpr const char* kZoom = "Zoom";
    static constexpr const char* kPreview = "Preview";
    static constexpr const char* kOnePage = "&One Page";
    static constexpr const char* kTwoPage = "&Two Page";
    VQRibbonCategory& preview = m_model.AddCategory(kPrintPreview, {17090, 17089, 16, 32});
    preview.printPreview = true;
    preview.visible = false;
    // If adding the category made it the active one, that is undone, so that no hidden category
    // stays active outside the preview.
    if (m_model.GetActiveCategory() == &preview) m_model.Activate(nullptr);
    preview.AddPanel(kPrint, 4).Add(VQRibbonButton(VQPrintPreviewCommands::kPrint, 4, 0));
    VQRibbonPanel& zoom = preview.AddPanel(kZoom, 6);
    zoom.Add(VQRibbonButton(VQPrintPreviewCommands::kZoomIn, 6, 1));
    zoom.Add(VQRibbonButton(VQPrintPreviewCommands::kZoomOut, 7, 2));
    // The page button is as wide as its longer label, so it never changes its size.
    std::string pages = std::string(kOnePage).size() > std::string(kTwoPage).size() ? kOnePage : kTwoPage;
    // The ampersands are menu mnemonics and would otherwise count as text. Both labels have nine
    // characters with them, so the comparison above finds neither longer and picks the second,
    // leaving "Two Page".
    std::erase(pages, '&');
    zoom.Add(VQRibbonButton(VQPrintPreviewCommands::kPages, 1, 4, pages));
    VQRibbonPanel& page = preview.AddPanel(kPreview, 5);
    page.Add(VQRibbonButton(VQPrintPreviewCommands::kNextPage, 2, -1));
    page.Add(VQRibbonButton(VQPrintPreviewCommands::kPreviousPage, 3, -1));
    // An empty button where the framework's category has a separator.
    VQRibbonElement empty = VQRibbonButton(0, -1, -1);
    // Command 0, no pictures and no text make this a pure gap; the label is cleared afterwards in
    // case VQRibbonButton supplied one.
    empty.label.clear();
    page.Add(std::move(empty));
    page.Add(VQRibbonButton(VQPrintPreviewCommands::kClose, 5, 3));
    // Keeps the category's address for the life of the ribbon. Text tools and print options may be
    // added later, so the model must not move its categories when it grows.
    m_printPreview = &preview;
    return true;
}

// Entering records on each other category whether it was visible and whether it was active, then
// hides it; leaving puts both back. With Presentation active and its Settings visible beside it,
// both tabs vanish on entry, and on leaving both return with Presentation active. Returns false
// when the mode is already as asked.
bool VQStudioRibbon::SetPrintPreviewMode(bool on) {
    // More than a shortcut: entering twice would record the already hidden categories as hidden,
    // and leaving could no longer bring them back.
    if (on == m_inPrintPreview) return false;
    if (on) BuildPrintPreviewCategory();
    const VQRibbonCategory* active = m_model.GetActiveCategory();
    // Read after the build above, so the pointer is set when entering. When leaving it starts as
    // null and stays so if no category was active before the preview.
    VQRibbonCategory* activate = on ? m_printPreview : nullptr;
    for (size_t i = 0; i < m_model.GetCategoryCount(); ++i) {
        VQRibbonCategory& category = m_model.GetCategory(i);
        if (&category == m_printPreview) {
            category.visible = on;
        } else if (on) {
            // Must come before visible is cleared two lines below, or the earlier state would be
            // lost.
            category.hiddenByPreview = category.visible;
            category.activeBeforePreview = &category == active;
            category.visible = false;
        } else {
            // Categories built while the preview ran keep what they were given.
            if (category.hiddenByPreview) category.visible = true;
            if (category.activeBeforePreview) activate = &category;
            category.hiddenByPreview = category.activeBeforePreview = false;
        }
    }
    // Activation waits until the loop has settled the visibility of all the categories, so the one
    // made active is already shown.
    m_model.Activate(activate);
    m_inPrintPreview = on;
    return true;
}

// The two font-dependent categories must exist before the model can show them. Their builders do
// nothing after the first time, so showing them again costs no further wait.
void VQStudioRibbon::ShowContextCategory(int32_t contextId) {
    if (contextId == kTextToolsContext) BuildTextToolsCategory();
    if (contextId == kPrintOptionsContext) BuildPrintOptionsCategory();
    m_model.ShowContext(contextId, true);
}

// Only hides: a category built on demand stays in the model and is reused at the next showing.
void VQStudioRibbon::HideContextCategory(int32_t contextId) { m_model.ShowContext(contextId, false); }

// Lists the categories that the main indices count, in model order. The print preview also has no
// context, so it is left out by its own flag; otherwise it would take up an index. The list is
// made anew on each call and its pointers refer to the model's categories.
std::vector<VQRibbonCategory*> VQStudioRibbon::MainCategories() {
    std::vector<VQRibbonCategory*> main;
    for (size_t i = 0; i < m_model.GetCategoryCount(); ++i) {
        VQRibbonCategory& category = m_model.GetCategory(i);
        if (category.contextId == 0 && !category.printPreview) main.push_back(&category);
    }
    return main;
}

// Adds one category to those shown, without hiding others or activating it. An index outside the
// list is ignored.
void VQStudioRibbon::ShowMainCategory(int index) {
    const std::vector<VQRibbonCategory*> main = MainCategories();
    if (index >= 0 && size_t(index) < main.size()) main[size_t(index)]->visible = true;
}

// Shows the chosen main category and hides the other main ones, except that the presentation and
// publish categories bring along the one right after them. If GetPresentationCategory() is 1,
// choosing 1 shows positions 1 and 2, while choosing 2 shows 2 alone. Contextual categories are
// not touched.
void VQStudioRibbon::SelectMainCategory(int index) {
    const std::vector<VQRibbonCategory*> main = MainCategories();
    for (size_t i = 0; i < main.size(); ++i) {
        const int position = int(i);
        const int presentation = GetPresentationCategory(), publish = GetPublishCategory();
        main[i]->visible = position == index || (index == presentation && position == presentation + 1) ||
                           (index == publish && position == publish + 1);
    }
    // An index outside the list, such as -1, activates nothing, and since no position matched it
    // above, the main categories are hidden as well.
    m_model.Activate(index >= 0 && size_t(index) < main.size() ? main[size_t(index)] : nullptr);
}
