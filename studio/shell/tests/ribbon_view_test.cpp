#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "foundation/image/VQMemoryDIB.h"
#include "player/headless/VQEngineSession.h"
#include "resources/VQBuiltinMovies.h"
#include "resources/studio/VQStudioResources.h"
#include "studio/shell/commands/VQCommandIds.h"
#include "studio/shell/frame/VQWorkspaceTitle.h"
#include "studio/shell/looks/VQVisualManager.h"
#include "studio/shell/ribbon/VQRibbonCaptionMovie.h"
#include "studio/shell/ribbon/VQRibbonElements.h"
#include "studio/shell/ribbon/VQRibbonText.h"
#include "studio/shell/ribbon/VQRibbonView.h"
#include "studio/shell/ribbon/VQStudioRibbon.h"

namespace {

class RibbonViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        VQStudioResources::Register();
        ASSERT_TRUE(ribbon.BuildRibbon());
        view = std::make_unique<VQRibbonView>(ribbon.GetModel(), [this](int32_t command) { posted.push_back(command); });
        // Wide enough for every main category in full (Settings needs 1,015 pixels).
        view->Resize(1100);
    }
    // Shows a main category and makes it the active one.
    VQRibbonCategory& ShowMain(const std::string& name, size_t skip = 0) {
        VQRibbonModel& model = ribbon.GetModel();
        for (size_t i = 0; i < model.GetCategoryCount(); ++i) {
            VQRibbonCategory& category = model.GetCategory(i);
            if (category.contextId != 0 || category.name != name || skip-- > 0) continue;
            category.visible = true;
            model.Activate(&category);
            view->Update();
            return category;
        }
        ADD_FAILURE() << name;
        return model.GetCategory(0);
    }
    // Shows the print options' category (its layout gallery) and makes it the active one.
    void ShowPrintOptions() {
        ribbon.ShowContextCategory(VQStudioRibbon::kPrintOptionsContext);
        VQRibbonModel& model = ribbon.GetModel();
        for (size_t i = 0; i < model.GetCategoryCount(); ++i)
            if (model.GetCategory(i).contextId == VQStudioRibbon::kPrintOptionsContext)
                model.Activate(&model.GetCategory(i));
        view->Update();
    }
    void Click(const VQRect& r) {
        ASSERT_LT(r.left, r.right);
        const int32_t x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        bool changed = false;
        view->OnMouse(x, y, 3, false, changed);
        view->OnMouse(x, y, 4, true, changed);
        view->OnMouse(x, y, 5, false, changed);
    }
    const VQRibbonView::NativeControl* Native(int32_t id) const {
        for (const auto& control : view->GetNativeControls())
            if (control.id == id) return &control;
        return nullptr;
    }

    VQStudioRibbon ribbon;
    std::unique_ptr<VQRibbonView> view;
    std::vector<int32_t> posted;
};

}  // namespace

TEST_F(RibbonViewTest, ThePressedElementOfTheActiveCategorySendsItsCommand) {
    ShowMain("Presentation");
    Click(view->GetElementRect(57603));
    Click(view->GetElementRect(57637));
    EXPECT_EQ(posted, (std::vector<int32_t>{57603, 57637}));
    // A press that ends elsewhere sends nothing.
    const VQRect save = view->GetElementRect(57603);
    bool changed = false;
    view->OnMouse(save.left + 2, save.top + 2, 4, true, changed);
    view->OnMouse(2, view->GetHeight() - 2, 5, false, changed);
    EXPECT_EQ(posted.size(), 2u);
    // Elements of categories that are not active are not on the bar.
    EXPECT_GE(view->GetElementRect(33622).left, view->GetElementRect(33622).right);
}

TEST_F(RibbonViewTest, ATabClickActivatesItsCategoryAndADisabledCommandSendsNothing) {
    VQRibbonCategory& presentation = ShowMain("Presentation");
    VQRibbonCategory& settings = ShowMain("Settings");
    ASSERT_EQ(ribbon.GetModel().GetActiveCategory(), &settings);
    Click(view->GetTabRect(presentation));
    EXPECT_EQ(ribbon.GetModel().GetActiveCategory(), &presentation);
    EXPECT_TRUE(posted.empty());  // a tab sends no command
    view->SetCommandState([](int32_t command) -> std::optional<std::pair<bool, bool>> {
        if (command == 57604) return std::pair{false, false};
        return std::nullopt;
    });
    view->Update();
    Click(view->GetElementRect(57604));
    Click(view->GetElementRect(57602));
    EXPECT_EQ(posted, (std::vector<int32_t>{57602}));
}

TEST_F(RibbonViewTest, EditsCombosSpinnersAndDatePickersAreNativeControlsInsideTheCategory) {
    ShowMain("Settings");
    const auto* aspect = Native(33386);
    const auto* interval = Native(33715);
    ASSERT_NE(aspect, nullptr);
    ASSERT_NE(interval, nullptr);
    EXPECT_EQ(aspect->kind, VQRibbonView::NativeControl::Kind::combo);
    EXPECT_FALSE(aspect->editable);
    EXPECT_EQ(interval->kind, VQRibbonView::NativeControl::Kind::spinner);
    EXPECT_EQ(interval->minimum, 0);
    EXPECT_EQ(interval->maximum, 10);
    for (const auto& control : view->GetNativeControls()) {
        EXPECT_GE(control.rect.top, view->GetCategoryRect().top) << control.id;
        EXPECT_LE(control.rect.bottom, view->GetCategoryRect().bottom) << control.id;
        EXPECT_GE(control.rect.left, view->GetCategoryRect().left) << control.id;
    }
    // Buttons and check boxes are drawn, never native.
    EXPECT_EQ(view->GetNativeControls().size(), 2u);

    // A date-and-time element places two pickers side by side, the second with its own id.
    VQRibbonCategory* custom = ribbon.GetModel().AddContextCategory("Custom", "Custom", 50000, 7, {516, 517, 16, 32});
    VQRibbonElement date;
    date.kind = VQRibbonElementKind::DateTime;
    date.id = 51000;
    date.timePickerId = 51001;
    date.label = "When:";
    custom->AddPanel("Panel", 0).Add(date);
    ribbon.ShowContextCategory(50000);
    ribbon.GetModel().Activate(custom);
    view->Update();
    ASSERT_NE(Native(51000), nullptr);
    ASSERT_NE(Native(51001), nullptr);
    EXPECT_EQ(Native(51000)->kind, VQRibbonView::NativeControl::Kind::date);
    EXPECT_EQ(Native(51001)->kind, VQRibbonView::NativeControl::Kind::time);
    EXPECT_LT(Native(51000)->rect.right, Native(51001)->rect.left);
}

TEST_F(RibbonViewTest, TheRightClickMenuAddsToAndRemovesFromTheQuickAccessToolbar) {
    ShowMain("Presentation");
    const VQRect paste = view->GetElementRect(57637);
    auto menu = view->GetContextMenu(paste.left + 3, paste.top + 3);
    ASSERT_EQ(menu.size(), 1u);
    EXPECT_EQ(menu[0].label, "Add to Quick Access Toolbar");
    EXPECT_TRUE(menu[0].enabled);
    view->OnContextMenuChoice(menu[0].command);
    EXPECT_EQ(ribbon.GetModel().GetQuickAccess(), (std::vector<int32_t>{57603, 57604, 57602, 57637}));
    const VQRect button = view->GetQuickAccessRect(57637);
    ASSERT_LT(button.left, button.right);
    EXPECT_GE(button.left, VQRibbonView::kQuickAccessLeft);
    // Its quick access button sends the command too.
    Click(button);
    EXPECT_EQ(posted, (std::vector<int32_t>{57637}));
    // Offered again it is greyed; on the toolbar the menu removes it.
    menu = view->GetContextMenu(paste.left + 3, paste.top + 3);
    ASSERT_EQ(menu.size(), 1u);
    EXPECT_FALSE(menu[0].enabled);
    menu = view->GetContextMenu(button.left + 3, button.top + 3);
    ASSERT_EQ(menu.size(), 1u);
    EXPECT_EQ(menu[0].label, "Remove from Quick Access Toolbar");
    view->OnContextMenuChoice(menu[0].command);
    EXPECT_FALSE(ribbon.GetModel().IsInQuickAccess(57637));
    EXPECT_GE(view->GetQuickAccessRect(57637).left, view->GetQuickAccessRect(57637).right);
}

TEST_F(RibbonViewTest, ButtonsShowTheirPicturesFromTheStrips) {
    ASSERT_TRUE(VQRibbonText::Get().HasFace());
    ShowMain("Navigate");
    // "Navigate Back" is a large button with picture 31 of strip 517 at the top middle.
    VQMemoryDIB strip;
    ASSERT_TRUE(strip.LoadFromResource(517, u"PNG"));
    const VQRect back = view->GetElementRect(33622);
    ASSERT_LT(back.left, back.right);
    const int32_t left = (back.left + back.right - 32) / 2, top = back.top + 3;
    int same = 0, opaque = 0;
    const int32_t bytes = strip.GetBitsPerPixel() / 8;
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 32; ++x) {
            const uint8_t* p = strip.GetRow(y) + size_t(31 * 32 + x) * size_t(bytes);
            const uint32_t rgb = VQLookRgb(p[2], p[1], p[0]);
            if (rgb == 0xFF00FF) continue;
            ++opaque;
            if (view->GetSurface().Rgb(left + x, top + y) == rgb) ++same;
        }
    EXPECT_GT(opaque, 200);
    EXPECT_EQ(same, opaque);
}

// The opaque pixels of one column of a strip's picture.
int OpaqueInColumn(const VQMemoryDIB& strip, int32_t size, int32_t index, int32_t column) {
    const int32_t bytes = strip.GetBitsPerPixel() / 8;
    int opaque = 0;
    for (int32_t y = 0; y < size; ++y) {
        const uint8_t* p = strip.GetRow(y) + size_t(index * size + column) * size_t(bytes);
        if (VQLookRgb(p[2], p[1], p[0]) != 0xFF00FF) ++opaque;
    }
    return opaque;
}

TEST(RibbonStripsTest, NavigateBackPointsLeftAndForwardRight) {
    // An arrow's head is taller than its shaft: Back has it on the left (the placeholder
    // pictures pointed both ways right).
    VQStudioResources::Register();
    for (auto [id, size] : {std::pair{516, 16}, std::pair{517, 32}}) {
        VQMemoryDIB strip;
        ASSERT_TRUE(strip.LoadFromResource(uint32_t(id), u"PNG"));
        const int32_t head = size * 3 / 8, shaft = size * 5 / 8;
        EXPECT_GT(OpaqueInColumn(strip, size, 31, head), OpaqueInColumn(strip, size, 31, shaft)) << id;
        EXPECT_GT(OpaqueInColumn(strip, size, 32, shaft), OpaqueInColumn(strip, size, 32, head)) << id;
    }
}

// Each command button of each category, the print preview's too, finds its pictures in
// its category's strips (a strip missing from the resources leaves its buttons bare).
TEST_F(RibbonViewTest, EveryCategorysButtonsHaveTheirPicturesInItsStrips) {
    const VQRibbonModel& model = ribbon.GetModel();
    size_t checked = 0;
    for (size_t i = 0; i < model.GetCategoryCount(); ++i) {
        const VQRibbonCategory& category = model.GetCategory(i);
        for (const auto& panel : category.panels)
            for (const VQRibbonElement& element : panel->elements) {
                if (element.kind != VQRibbonElementKind::Button || element.id <= 0) continue;
                for (const auto& [index, stripId, size] :
                     {std::tuple{element.smallImage, category.strips.smallStrip, category.strips.smallSize},
                      std::tuple{element.largeImage, category.strips.largeStrip, category.strips.largeSize}}) {
                    if (index < 0) continue;
                    VQMemoryDIB strip;
                    ASSERT_TRUE(strip.LoadFromResource(uint32_t(stripId), u"PNG"))
                        << category.name << ": strip " << stripId;
                    ASSERT_LE((index + 1) * size, strip.GetWidth()) << category.name << " " << element.id;
                    int opaque = 0;
                    for (int32_t column = 0; column < size; ++column)
                        opaque += OpaqueInColumn(strip, size, index, column);
                    EXPECT_GT(opaque, size * size / 8) << category.name << " " << element.id << " " << index;
                    ++checked;
                }
            }
    }
    EXPECT_GT(checked, 50u);
}

TEST_F(RibbonViewTest, ToolbarButtonsTakeTheirPicturesFromTheToolbarsStrip) {
    // Grow Font is the font toolbar's first picture, not the category strip's first (Paste).
    ribbon.ShowContextCategory(VQStudioRibbon::kTextToolsContext);
    VQRibbonModel& model = ribbon.GetModel();
    for (size_t i = 0; i < model.GetCategoryCount(); ++i)
        if (model.GetCategory(i).contextId == VQStudioRibbon::kTextToolsContext) model.Activate(&model.GetCategory(i));
    view->Update();
    const VQRect grow = view->GetElementRect(32792);
    ASSERT_LT(grow.left, grow.right);
    VQMemoryDIB toolbar, category;
    ASSERT_TRUE(toolbar.LoadFromResource(125, u"PNG"));
    ASSERT_TRUE(category.LoadFromResource(359, u"PNG"));
    const int32_t left = grow.left + 3, top = grow.top + (VQRibbonView::kRowHeight - 16) / 2;
    int same = 0, opaque = 0, sameAsCategory = 0;
    const int32_t bytes = toolbar.GetBitsPerPixel() / 8, categoryBytes = category.GetBitsPerPixel() / 8;
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) {
            const uint8_t* p = toolbar.GetRow(y) + size_t(x) * size_t(bytes);
            const uint8_t* c = category.GetRow(y) + size_t(x) * size_t(categoryBytes);
            const uint32_t rgb = VQLookRgb(p[2], p[1], p[0]), categoryRgb = VQLookRgb(c[2], c[1], c[0]);
            const uint32_t shown = view->GetSurface().Rgb(left + x, top + y);
            if (rgb != 0xFF00FF) {
                ++opaque;
                if (shown == rgb) ++same;
            }
            if (categoryRgb != 0xFF00FF && categoryRgb != rgb && shown == categoryRgb) ++sameAsCategory;
        }
    EXPECT_GT(opaque, 30);
    EXPECT_EQ(same, opaque);
    EXPECT_EQ(sameAsCategory, 0);
}

TEST_F(RibbonViewTest, AContextualCaptionFitsOverItsTabs) {
    // "Sound Balance Tools" and "Transform Tools" are wider than their one tab each; the
    // captions were cut at both ends.
    ASSERT_TRUE(VQRibbonText::Get().HasFace());
    VQRibbonModel& model = ribbon.GetModel();
    for (int32_t context : {190, 191, 192, 193}) ribbon.ShowContextCategory(context);
    view->Update();
    VQRibbonText& text = VQRibbonText::Get();
    std::map<int32_t, std::pair<int32_t, int32_t>> groups;  // context: its tabs' left and right
    for (size_t i = 0; i < model.GetCategoryCount(); ++i) {
        const VQRibbonCategory& category = model.GetCategory(i);
        if (!category.visible || category.contextId == 0) continue;
        const VQRect tab = view->GetTabRect(category);
        auto [it, added] = groups.try_emplace(category.contextId, tab.left, tab.right);
        if (!added) it->second = {std::min(it->second.first, tab.left), std::max(it->second.second, tab.right)};
        // Every tab still fits its own name.
        EXPECT_GE(tab.right - tab.left, text.Measure(category.name)) << category.name;
    }
    ASSERT_EQ(groups.size(), 4u);
    for (const auto& [context, span] : groups)
        EXPECT_GE(span.second - span.first, text.Measure(model.GetContextCaption(context))) << context;
}

TEST_F(RibbonViewTest, SpinnersAndSizeBoxesHaveRoomForTheirWidestValue) {
    // The balance duration's spinner (-100 to 100, 60 wide) showed "-1" and the font size
    // box (30 wide) no value at all beside their buttons.
    ASSERT_TRUE(VQRibbonText::Get().HasFace());
    VQRibbonText& text = VQRibbonText::Get();
    const VQRibbonView::NativeMetrics metrics{3, 38, 30};
    view->SetNativeMetrics(metrics);
    VQRibbonModel& model = ribbon.GetModel();
    auto activate = [&](int32_t context) {
        ribbon.ShowContextCategory(context);
        for (size_t i = 0; i < model.GetCategoryCount(); ++i)
            if (model.GetCategory(i).contextId == context) model.Activate(&model.GetCategory(i));
        view->Update();
    };
    activate(192);
    const VQRibbonView::NativeControl* spinner = Native(VQSoundCommands::kBalanceDuration);
    ASSERT_NE(spinner, nullptr);
    EXPECT_GE(spinner->rect.right - spinner->rect.left,
              text.Measure("-100") + 2 * metrics.textMargin + metrics.spinnerButtons);
    activate(VQStudioRibbon::kTextToolsContext);
    const VQRibbonView::NativeControl* size = Native(VQTextCommands::kFontSize);
    ASSERT_NE(size, nullptr);
    EXPECT_GE(size->rect.right - size->rect.left, text.Measure("128") + 2 * metrics.textMargin + metrics.comboButton);
    // The toolbar below the group moves along; nothing overlaps the size box.
    const VQRect grow = view->GetElementRect(VQTextCommands::kGrowFont);
    EXPECT_TRUE(grow.top >= size->rect.bottom || grow.right <= size->rect.left);
}

TEST(RibbonViewTitleTest, TheWorkspaceTitleStandsOutInEveryLook) {
    // The white title vanished over the Silver looks' and the framework's pale strip.
    VQStudioResources::Register();
    VQStudioRibbon ribbon;
    ribbon.BuildRibbon();
    VQWorkspaceTitle title;
    ASSERT_TRUE(title.Load(VQStudioResources::kTitleMovie, VQStudioResources::kMovieType, "WIN 0.1.001"));
    ASSERT_TRUE(title.SetTitle("Recent Presentations"));
    for (int32_t look = VQLookIds::kFirst - 1; look <= VQLookIds::kSilver; ++look) {
        VQLookState state;
        std::unique_ptr<VQVisualManager> manager =
            look < VQLookIds::kFirst ? nullptr : VQVisualManager::Create(look, state);
        if (look >= VQLookIds::kFirst && !manager) continue;
        VQRibbonView view(ribbon.GetModel(), [](int32_t) {});
        view.SetLook(manager.get());
        view.Resize(900);
        const VQRect strip(10, view.GetHeight() - title.GetHeight() - 2, 10 + title.GetWidth(), view.GetHeight() - 2);
        // The title's pixels are those that differ from the bar drawn without it.
        VQRibbonView bare(ribbon.GetModel(), [](int32_t) {});
        bare.SetLook(manager.get());
        bare.Resize(900);
        view.SetWorkspaceTitle(&title);
        view.Update();
        double contrast = 0;
        int textPixels = 0;
        for (int32_t y = strip.top; y < strip.bottom; ++y)
            for (int32_t x = strip.left; x < strip.right; ++x) {
                const uint32_t shown = view.GetSurface().Rgb(x, y), under = bare.GetSurface().Rgb(x, y);
                if (shown == under) continue;
                auto luma = [](uint32_t rgb) {
                    return 0.299 * ((rgb >> 16) & 0xFF) + 0.587 * ((rgb >> 8) & 0xFF) + 0.114 * (rgb & 0xFF);
                };
                contrast = std::max(contrast, std::abs(luma(shown) - luma(under)));
                ++textPixels;
            }
        EXPECT_GT(textPixels, 50) << look;
        // The text's strongest pixels differ from the strip by a good part of the range.
        EXPECT_GT(contrast, 90) << look;
    }
}

TEST_F(RibbonViewTest, MenuAndColourButtonsOpenTheirChoices) {
    // Change Case and Font Color only sent their own command; nothing opened.
    ribbon.ShowContextCategory(VQStudioRibbon::kTextToolsContext);
    VQRibbonModel& model = ribbon.GetModel();
    for (size_t i = 0; i < model.GetCategoryCount(); ++i)
        if (model.GetCategory(i).contextId == VQStudioRibbon::kTextToolsContext) model.Activate(&model.GetCategory(i));
    view->Update();
    std::vector<std::string> offered;
    int choice = -1;
    view->SetPanelMenu([&](int32_t, int32_t, const std::vector<VQRibbonView::MenuItem>& items) {
        offered.clear();
        for (const auto& item : items) offered.push_back(item.label);
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].label == "Red") choice = int(i);
        return choice < 0 ? 2 : choice;
    });
    Click(view->GetElementRect(VQTextCommands::kChangeCase));
    EXPECT_EQ(offered.size(), 5u);
    EXPECT_EQ(posted, (std::vector<int32_t>{VQTextCommands::kUppercase}));

    posted.clear();
    const VQRect color = view->GetElementRect(VQTextCommands::kFontColor);
    Click(color);
    ASSERT_FALSE(offered.empty());
    EXPECT_EQ(offered.front(), "Automatic");
    EXPECT_EQ(offered.size(), 71u);  // the automatic colour and the palette's 70
    ASSERT_GE(choice, 0);
    EXPECT_EQ(posted, (std::vector<int32_t>{VQTextCommands::kFontColor}));
    EXPECT_EQ(model.GetActiveCategory()->Find(VQTextCommands::kFontColor)->colorPicker->initialColor,
              0xFF1418u);  // the palette's "Red"
}

// A tab-row button with items (an application menu) only sent its own command: nothing opened.
TEST_F(RibbonViewTest, ATabRowButtonWithItemsOpensThemAsAMenu) {
    VQRibbonElement menu = VQRibbonButton(0, 7, -1, "Main Menu");
    menu.subItems = {VQRibbonButton(VQFileCommands::kSave, -1, -1, "&Save"), VQRibbonSeparator(),
                     VQRibbonButton(VQFileCommands::kExit, -1, -1, "E&xit")};
    ribbon.GetModel().GetTabButtons().insert(ribbon.GetModel().GetTabButtons().begin(), menu);
    view->SetCommandState([](int32_t command) -> std::optional<std::pair<bool, bool>> {
        return std::pair{command != VQFileCommands::kSave, false};
    });
    view->Update();
    std::vector<VQRibbonView::MenuItem> offered;
    view->SetPanelMenu([&](int32_t, int32_t, const std::vector<VQRibbonView::MenuItem>& items) {
        offered = items;
        return 2;
    });
    Click(view->GetTabButtonRect(0));
    ASSERT_EQ(offered.size(), 3u);
    EXPECT_FALSE(offered[0].enabled);  // Save is off
    EXPECT_TRUE(offered[1].label.empty());
    EXPECT_EQ(posted, (std::vector<int32_t>{VQFileCommands::kExit}));
}

TEST_F(RibbonViewTest, AnOffCommandShowsItsPictureInGrey) {
    // Paste without anything to paste drew its picture in full colour beside a grey label.
    view->SetCommandState([](int32_t command) -> std::optional<std::pair<bool, bool>> {
        return std::pair{command != VQEditCommands::kPaste, false};
    });
    ShowMain("Presentation");
    auto colouredPixels = [&](int32_t command) {
        const VQRect r = view->GetElementRect(command);
        int coloured = 0;
        for (int32_t y = r.top; y < r.top + 36; ++y)
            for (int32_t x = r.left; x < r.right; ++x) {
                const uint32_t rgb = view->GetSurface().Rgb(x, y);
                const int red = int(rgb >> 16), green = int((rgb >> 8) & 0xFF), blue = int(rgb & 0xFF);
                // Strongly coloured: the pictures' brown, blue and green, not the bar's pale tint.
                coloured += std::max({red, green, blue}) - std::min({red, green, blue}) > 60;
            }
        return coloured;
    };
    EXPECT_EQ(colouredPixels(VQEditCommands::kPaste), 0);
    EXPECT_GT(colouredPixels(VQEditCommands::kUndo), 20);
}

TEST_F(RibbonViewTest, TooltipsNameTheCommandAndSayWhatItDoes) {
    ShowMain("Presentation");
    auto tooltipOf = [&](const VQRect& r) { return view->GetTooltip((r.left + r.right) / 2, (r.top + r.bottom) / 2); };
    const struct {
        int32_t command;
        const char* tooltip;
    } cases[] = {
        {57603, "Save\nSave the active document"},
        {57604, "Save As\nSave the active document with a new name"},
        {57643, "Undo\nUndo the last action"},
        {57637, "Paste\nInsert Clipboard contents"},
    };
    for (const auto& c : cases) EXPECT_EQ(tooltipOf(view->GetElementRect(c.command)), c.tooltip) << c.command;
    // The quick access toolbar's buttons say the same as the category's.
    EXPECT_EQ(tooltipOf(view->GetQuickAccessRect(57603)), "Save\nSave the active document");
    // Between the elements, and over a tab, there is none.
    EXPECT_EQ(view->GetTooltip(view->GetWidth() - 100, view->GetHeight() - 20), "");
}

TEST_F(RibbonViewTest, GalleryItemsShowTheirPicturesAndNameThemselves) {
    ShowPrintOptions();
    // The first item is found by its tooltip; its picture has the slides' light blue
    // (the items showed a number in an empty box).
    const VQRect bar = view->GetCategoryRect();
    int32_t found = -1;
    for (int32_t x = bar.left; x < bar.right && found < 0; ++x)
        if (view->GetTooltip(x, (bar.top + bar.bottom) / 2) == "Three Points Vertical") found = x;
    ASSERT_GE(found, 0);
    int slideBlue = 0;
    for (int32_t x = found; x < found + 44; ++x)
        for (int32_t y = bar.top; y < bar.bottom; ++y)
            if (view->GetSurface().Rgb(x, y) == 0xA9CDF2u) ++slideBlue;
    EXPECT_GT(slideBlue, 100);
}

TEST_F(RibbonViewTest, AGalleryDropDownOpensEveryItemByNameAndIsGreyWithoutNames) {
    // The drop-down beside a gallery's row opened nothing; the fifth print layout could
    // not be reached.
    VQRibbonModel& model = ribbon.GetModel();
    ShowPrintOptions();
    const VQRect bar = view->GetCategoryRect();
    constexpr int32_t kArrowTop = 12;  // below the category's top
    // The drop-down is the strip at the gallery's right, found by its tooltip.
    int32_t dropDown = -1;
    for (int32_t x = bar.left; x < bar.right && dropDown < 0; ++x)
        if (view->GetTooltip(x, bar.top + kArrowTop).rfind("Print Layout", 0) == 0 &&
            view->GetTooltip(x + 20, bar.top + kArrowTop).rfind("Print Layout", 0) != 0)
            dropDown = x;
    ASSERT_GE(dropDown, 0);
    std::vector<std::string> offered;
    view->SetPanelMenu([&](int32_t, int32_t, const std::vector<VQRibbonView::MenuItem>& items) {
        for (const auto& item : items) offered.push_back(item.label);
        return 4;
    });
    Click(VQRect(dropDown, bar.top + 10, dropDown + 1, bar.top + 14));
    EXPECT_EQ(offered, (std::vector<std::string>{"Three Points Vertical", "Four Points Square", "Four Points Vertical",
                                                 "Six Points Square", "Six Points Vertical"}));
    EXPECT_EQ(posted, std::vector<int32_t>{int32_t(VQPublishCommands::kPrintLayout)});
    EXPECT_EQ(model.GetActiveCategory()->Find(VQPublishCommands::kPrintLayout)->selectedItem, 4);

    // A gallery of pictures without names (a theme's) has nothing to list: its arrows
    // are grey and its drop-down opens nothing.
    VQRibbonCategory* effects = model.AddContextCategory("Effects", "Effects", 50000, 7, {516, 517, 16, 32});
    VQRibbonElement pictures;
    pictures.kind = VQRibbonElementKind::Gallery;
    pictures.id = 51000;
    pictures.galleryItemsPerRow = 4;
    auto strip = std::make_shared<VQRibbonGalleryPictures>();
    strip->size = 32;
    strip->pictures.assign(6, std::vector<uint32_t>(32 * 32, 0));
    pictures.galleryPictures = strip;
    effects->AddPanel("Looks", 0).Add(std::move(pictures));
    model.ShowContext(50000, true);
    model.Activate(effects);
    view->Update();
    offered.clear();
    posted.clear();
    // The arrows' top row (grey without a look; the text colour is black).
    const int32_t arrowRow = bar.top + kArrowTop;
    int32_t arrow = -1, black = 0;
    for (int32_t x = bar.left; x < bar.right; ++x) {
        const uint32_t rgb = view->GetSurface().Rgb(x, arrowRow);
        if (rgb == 0xA0A0A0u && arrow < 0) arrow = x;
        black += rgb == 0;
    }
    ASSERT_GE(arrow, 0);
    EXPECT_EQ(black, 0);
    Click(VQRect(arrow, arrowRow - 2, arrow + 1, arrowRow + 2));
    EXPECT_TRUE(offered.empty());
    EXPECT_TRUE(posted.empty());
}

TEST(RibbonViewCaptionTest, TheCaptionMovieSeesTheMouseFirstAndKeepsTheBarAtLeast135High) {
    VQBuiltinMovies::Register();
    VQStudioResources::Register();
    VQEngineSession engine(VQBuiltinMovies::kDefaultFontsId, VQBuiltinMovies::kSupportShapesId, VQBuiltinMovies::kType);
    std::vector<int32_t> posted;
    VQRibbonCaptionMovie movie([&](int32_t command) { posted.push_back(command); });
    ASSERT_TRUE(movie.Load(VQStudioResources::kCaptionMovie, VQStudioResources::kMovieType, 1000));
    VQStudioRibbon ribbon;
    ribbon.BuildRibbon();
    VQRibbonView view(ribbon.GetModel(), [&](int32_t command) { posted.push_back(command); });
    view.SetCaptionMovie(&movie);
    view.Resize(900);
    EXPECT_EQ(view.GetHeight(), 135);
    // The movie's extents clip is hidden and its buttons' highlights are off (they were
    // shapes the scripts could not reach, and showed as magenta and yellow).
    EXPECT_NE(view.GetSurface().Rgb(5, 5), 0xFF00FFu);
    EXPECT_NE(view.GetSurface().Rgb(190, 88), 0xF6C85Fu);
    // The publish button of the movie, then a quick access button beside the movie.
    bool changed = false;
    for (int event : {3, 4, 5}) view.OnMouse(190, 88, event, event == 4, changed);
    const VQRect save = view.GetQuickAccessRect(57603);
    for (int event : {3, 4, 5}) view.OnMouse(save.left + 5, save.top + 5, event, event == 4, changed);
    EXPECT_EQ(posted, (std::vector<int32_t>{33432, 57603}));
    // A tab beside the movie, inside the movie's category-bar rectangle, reaches the ribbon.
    ribbon.SelectMainCategory(1);
    ribbon.GetModel().Activate(nullptr);
    view.Update();
    VQRibbonCategory& presentation = *ribbon.GetModel().FindCategoryByName("Presentation");
    const VQRect tab = view.GetTabRect(presentation);
    for (int event : {3, 4, 5}) view.OnMouse((tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2, event, event == 4, changed);
    EXPECT_EQ(ribbon.GetModel().GetActiveCategory(), &presentation);
    // The movie is drawn over the bar's top left: the bar there is not the bare look.
    VQRibbonView bare(ribbon.GetModel(), {});
    bare.Resize(900);
    int differing = 0;
    for (int32_t y = 25; y < 110; ++y)
        for (int32_t x = 0; x < 230; ++x) differing += view.GetSurface().Rgb(x, y) != bare.GetSurface().Rgb(x, y);
    EXPECT_GT(differing, 230 * 85 / 2);
}

TEST_F(RibbonViewTest, ANarrowFrameCollapsesTheEditPanelFirstIntoAButtonThatOpensIt) {
    ShowMain("Presentation");
    EXPECT_TRUE(view->GetCollapsedPanelRect("Edit").IsEmpty());
    EXPECT_TRUE(view->GetCollapsedPanelRect("File").IsEmpty());
    int32_t onlyEdit = 0, both = 0;
    for (int32_t width = 1000; width >= 60; width -= 5) {
        view->Resize(width);
        const bool edit = !view->GetCollapsedPanelRect("Edit").IsEmpty();
        const bool file = !view->GetCollapsedPanelRect("File").IsEmpty();
        EXPECT_FALSE(file && !edit) << width;  // File never goes before Edit
        if (edit && !file && !onlyEdit) onlyEdit = width;
        if (edit && file && !both) both = width;
    }
    ASSERT_GT(onlyEdit, 0);
    ASSERT_GT(both, 0);
    EXPECT_GT(onlyEdit, both);

    view->Resize(onlyEdit);
    const VQRect edit = view->GetCollapsedPanelRect("Edit");
    EXPECT_LE(edit.right, onlyEdit);
    // Its elements are gone from the bar; the File panel's are still there.
    EXPECT_GE(view->GetElementRect(57637).left, view->GetElementRect(57637).right);
    EXPECT_LT(view->GetElementRect(57603).left, view->GetElementRect(57603).right);
    // Its button opens the panel in full over the bar, inside it; Paste chosen there is
    // sent and the panel closes as a menu does.
    EXPECT_TRUE(view->GetOpenPanelRect().IsEmpty());
    Click(edit);
    const VQRect open = view->GetOpenPanelRect();
    ASSERT_FALSE(open.IsEmpty());
    EXPECT_LE(open.right, onlyEdit);
    const VQRect paste = view->GetElementRect(57637);
    ASSERT_LT(paste.left, paste.right);
    EXPECT_TRUE(open.left <= paste.left && paste.right <= open.right) << paste.left << " " << open.left;
    Click(paste);
    EXPECT_EQ(posted, (std::vector<int32_t>{57637}));
    EXPECT_TRUE(view->GetOpenPanelRect().IsEmpty());
    EXPECT_GE(view->GetElementRect(57637).left, view->GetElementRect(57637).right);
    // Opened again, a press beside it closes it and sends nothing.
    Click(edit);
    ASSERT_FALSE(view->GetOpenPanelRect().IsEmpty());
    bool changed = false;
    view->OnMouse(2, 2 + view->GetCategoryRect().top, 4, true, changed);
    view->OnMouse(2, 2 + view->GetCategoryRect().top, 5, false, changed);
    EXPECT_TRUE(view->GetOpenPanelRect().IsEmpty());
    EXPECT_EQ(posted.size(), 1u);
}

TEST_F(RibbonViewTest, ACollapsedPanelTakesItsNativeControlsAlongAndBringsThemBackWhenOpened) {
    ShowMain("Settings");
    ASSERT_NE(Native(33386), nullptr);
    ASSERT_NE(Native(33715), nullptr);
    // Narrowed until the first panel goes too: the last ones collapse first.
    int32_t width = 1100, miscellaneousOnly = 0;
    while (width > 60 && view->GetCollapsedPanelRect("Settings").IsEmpty()) {
        view->Resize(width -= 5);
        if (!view->GetCollapsedPanelRect("Settings").IsEmpty()) break;
        if (!view->GetCollapsedPanelRect("Miscellaneous").IsEmpty()) {
            EXPECT_EQ(Native(33715), nullptr) << width;  // the auto-save interval's spinner
            EXPECT_NE(Native(33386), nullptr) << width;
            if (!miscellaneousOnly) miscellaneousOnly = width;
        }
    }
    EXPECT_FALSE(view->GetCollapsedPanelRect("Tool Bars").IsEmpty());
    EXPECT_EQ(Native(33386), nullptr);
    EXPECT_TRUE(view->GetNativeControls().empty());

    // The collapsed panel opened from its button brings its spinner along (a menu of
    // its commands used to drop it), inside the open panel and the bar.
    ASSERT_GT(miscellaneousOnly, 0);
    view->Resize(miscellaneousOnly);
    Click(view->GetCollapsedPanelRect("Miscellaneous"));
    const VQRect open = view->GetOpenPanelRect();
    ASSERT_FALSE(open.IsEmpty());
    const auto* interval = Native(33715);
    ASSERT_NE(interval, nullptr);
    EXPECT_EQ(interval->kind, VQRibbonView::NativeControl::Kind::spinner);
    EXPECT_TRUE(open.left <= interval->rect.left && interval->rect.right <= open.right);
    EXPECT_LE(open.right, miscellaneousOnly);
    // Nothing it covers stays on the bar: no other native control lies under it.
    for (const auto& control : view->GetNativeControls()) {
        if (control.id != 33715) {
            EXPECT_TRUE(control.rect.right <= open.left || control.rect.left >= open.right) << control.id;
        }
    }
    // A layout (a value typed into it lays the bar out again) keeps it open.
    view->Resize(miscellaneousOnly);
    EXPECT_FALSE(view->GetOpenPanelRect().IsEmpty());
    // Wide again, everything is back in place and nothing is open.
    view->Resize(1100);
    EXPECT_NE(Native(33386), nullptr);
    EXPECT_NE(Native(33715), nullptr);
    EXPECT_TRUE(view->GetCollapsedPanelRect("Settings").IsEmpty());
    EXPECT_TRUE(view->GetOpenPanelRect().IsEmpty());
}

TEST_F(RibbonViewTest, ACategoryBuiltAgainBeforeTheBarWasLaidOutIsLaidOutBeforeTheMouseReachesIt) {
    // A theme's category is removed and built again (a document change) while the bar
    // still holds the places of the old one.
    VQRibbonModel& model = ribbon.GetModel();
    auto build = [&](int32_t command) {
        VQRibbonCategory* category = model.AddContextCategory("Effects", "Effects", 50000, 7, {516, 517, 16, 32});
        category->AddPanel("Motion", 0).Add(VQRibbonButton(command, 0, 0, "Go"));
        model.ShowContext(50000, true);
        model.Activate(category);
        return category;
    };
    VQRibbonCategory* old = build(51000);
    view->Update();
    const VQRect go = view->GetElementRect(51000);
    model.RemoveCategory(old);
    build(51001);
    // The press reaches the new button (the old one's place held a freed element).
    Click(go);
    EXPECT_EQ(posted, std::vector<int32_t>{51001});
    const VQRect gone = view->GetElementRect(51000);
    EXPECT_EQ(gone.left, gone.right);
}

TEST_F(RibbonViewTest, ThePrintPreviewCategoryIsTheOnlyTabAndItsButtonsSendTheirCommands) {
    VQRibbonCategory& presentation = ShowMain("Presentation");
    ASSERT_TRUE(ribbon.SetPrintPreviewMode(true));
    view->Update();
    const VQRect tab = view->GetTabRect(*ribbon.GetPrintPreviewCategory());
    EXPECT_LT(tab.left, tab.right);
    const VQRect hidden = view->GetTabRect(presentation);
    EXPECT_EQ(hidden.left, hidden.right);
    for (int32_t command : {58116, 58117, 58118, 58113, 58114, 58115, 58112}) Click(view->GetElementRect(command));
    EXPECT_EQ(posted, (std::vector<int32_t>{58116, 58117, 58118, 58113, 58114, 58115, 58112}));
    // Cancel Preview is the frame's to handle: it leaves the mode and the bar comes back.
    ribbon.SetPrintPreviewMode(false);
    view->Update();
    EXPECT_EQ(ribbon.GetModel().GetActiveCategory(), &presentation);
    EXPECT_LT(view->GetTabRect(presentation).left, view->GetTabRect(presentation).right);
}
