// The Studio's document slot keeps the ribbon's theme categories in step with the open
// document, as the program wires them: opening a theme whose actors offer actions builds
// their "Actions" categories, opening another document lets the first one's go with its
// assets, and closing leaves none and gives every id back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/tests/sample_theme_support.h"
#include "studio/document/theme/VQThemeFile.h"
#include "studio/shell/programs/VQStudioThemeDocument.h"
#include "studio/shell/ribbon/VQStudioRibbon.h"
#include "studio/shell/tests/shell_test_folder.h"
#include "studio/shell/themes/VQThemeIndex.h"

namespace document_slot_ribbon {

// The program's services with a ribbon, as the Studio's window gives them.
class RibbonServices : public VQStudioDocumentServices {
public:
    RibbonServices() {
        ribbon.BuildRibbon();
        ribbon.GetThemeCategories().SetChangedCallback([this] { ++changes; });
    }
    VQMessageAnswer ShowMessage(const std::string& text, VQMessageButtons, VQMessageIcon) override {
        messages.push_back(text);
        return VQMessageAnswer::kNo;  // nothing is saved
    }
    void ShowOneTimeNotice(uint32_t, const std::string&, VQMessageIcon) override {}
    int32_t GetSettingsInt(const VQString&, int32_t defaultValue) override { return defaultValue; }
    void WriteSettingsInt(const VQString&, int32_t) override {}
    const VQThemeIndex& GetThemeIndex() const override { return themes; }
    bool ChooseSavePath(std::string&) override { return false; }
    void ShowProgress(bool, bool) override {}
    void SetProgress(int32_t, const std::string*) override {}
    VQRibbonThemeCategories* GetRibbonThemeCategories() override { return &ribbon.GetThemeCategories(); }

    VQStudioRibbon ribbon;
    VQThemeIndex themes;
    std::vector<std::string> messages;
    int changes = 0;
};

// A theme file of the sample theme with its actors analysed (their actions known), the
// kind of theme an author installs.
struct DocumentSlotRibbon : sample_theme::SampleThemeSuite<DocumentSlotRibbon> {
    void SetUp() override {
        SampleThemeSuite::SetUp();
        if (IsSkipped()) return;
        themeFile = folder / "Actors.vqct";
        VQFileException error;
        ASSERT_TRUE(VQThemeFile::Write(VQString::FromUtf8(themeFile), Theme(), nullptr, nullptr, &error))
            << error.what();
    }

    VQRibbonModel& Model() { return services.ribbon.GetModel(); }
    VQRibbonIdPools& Pools() { return services.ribbon.GetIdPools(); }
    // The categories of generated context ids, in tab order.
    std::vector<const VQRibbonCategory*> ThemeCategories() {
        std::vector<const VQRibbonCategory*> categories;
        for (size_t i = 0; i < Model().GetCategoryCount(); ++i)
            if (Pools().contexts.Contains(Model().GetCategory(i).contextId))
                categories.push_back(&Model().GetCategory(i));
        return categories;
    }
    std::vector<std::string> ThemeCategoryNames() {
        std::vector<std::string> names;
        for (const VQRibbonCategory* category : ThemeCategories()) names.push_back(category->name);
        return names;
    }
    struct InUse {
        size_t contexts, controls, customActions;
        bool operator==(const InUse&) const = default;
    };
    InUse IdsInUse() {
        return {Pools().contexts.GetInUseCount(), Pools().controls.GetInUseCount(),
                Pools().customActions.GetInUseCount()};
    }

    ShellTestFolder folder;
    std::string themeFile;
    RibbonServices services;
};

}  // namespace document_slot_ribbon

using namespace document_slot_ribbon;

TEST_F(DocumentSlotRibbon, TheOpenThemesCategoriesComeWithTheDocumentAndGoWithIt) {
    const InUse idle = IdsInUse();
    ASSERT_TRUE(ThemeCategories().empty());
    auto slot = VQMakeStudioThemeDocument(services);
    ASSERT_TRUE(slot->Open(themeFile));
    EXPECT_TRUE(services.messages.empty()) << services.messages.front();

    // Opening refreshes the theme: each actor that offers actions has its "Actions"
    // category, hidden until the actor is selected, whose buttons took custom-action ids.
    const std::vector<std::string> opened = ThemeCategoryNames();
    const auto actions = std::count(opened.begin(), opened.end(), "Actions");
    EXPECT_GE(actions, 2);
    for (const VQRibbonCategory* category : ThemeCategories()) {
        EXPECT_FALSE(category->visible) << category->name;
        EXPECT_TRUE(Pools().contexts.IsInUse(category->contextId)) << category->name;
    }
    const InUse built = IdsInUse();
    EXPECT_EQ(built.contexts, idle.contexts + opened.size());
    EXPECT_GT(built.customActions, idle.customActions);
    EXPECT_GT(services.changes, 0);

    // Another document: the first theme's categories leave as its assets go, the new
    // theme's take their place, and no id is kept twice.
    ASSERT_TRUE(slot->Open(themeFile));
    EXPECT_EQ(ThemeCategoryNames(), opened);
    EXPECT_EQ(IdsInUse(), built);

    // Closed: nothing of the theme stays in the ribbon, and every id is free again.
    const int changes = services.changes;
    slot->Close();
    EXPECT_TRUE(ThemeCategories().empty());
    EXPECT_EQ(IdsInUse(), idle);
    EXPECT_GT(services.changes, changes);
    // The categories build again for the next document.
    ASSERT_TRUE(slot->Open(themeFile));
    EXPECT_EQ(ThemeCategoryNames(), opened);
    slot.reset();
    EXPECT_TRUE(ThemeCategories().empty());
    EXPECT_EQ(IdsInUse(), idle);
}
