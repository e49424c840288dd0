#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "studio/shell/app/VQStudioSettings.h"
#include "studio/shell/app/VQStudioVersion.h"
#include "studio/shell/tests/shell_test_folder.h"

TEST(StudioVersion, FieldsComeFromTheFileAndProductVersionTexts) {
    const VQStudioVersion version{"2011.00.272", "2011.00.272"};
    EXPECT_EQ(version.BuildText(), "272");
    EXPECT_EQ(version.PlayerVersionText(), "WIN 2011.00.272");
    EXPECT_EQ(version.Major(), 2011);
    EXPECT_EQ(version.Minor(), 0);
    EXPECT_EQ(version.ProductMajorText(), "2011");
    EXPECT_EQ(version.ProductMajor(), 2011u);
    EXPECT_EQ(version.ShortVersionText(), "2011.00");
    EXPECT_EQ(version.PackedVersion(), 2011u << 16);
    const VQStudioVersion later{"2012.05.003", "2012.05.003"};
    EXPECT_EQ(later.Minor(), 5);
    EXPECT_EQ(later.PackedVersion(), 2012u << 16 | 5u);
}

// The program carries the product's version resource: its title reads "Corvantide Studio
// 2011", its settings live under "...\Corvantide\2011\Studio" and its About box shows
// version 2011, build 272 (the project's own 0.1 used to stand in, giving "Studio 0").
TEST(StudioVersion, ThisProgramCarriesTheProductsVersionResource) {
    const VQStudioVersion version = VQCurrentStudioVersion();
    EXPECT_EQ(version.fileVersion, "2011.00.272");
    EXPECT_EQ(version.ProductMajorText(), "2011");
    EXPECT_EQ(version.BuildText(), "272");
}

TEST(StudioFolders, AreMadeFromTheProgramFolder) {
    EXPECT_EQ(VQStudioFolders::ProgramFolderOf("/opt/corvantide/bin/corvantide-studio"), "/opt/corvantide/bin");
    EXPECT_EQ(VQStudioFolders::ProgramFolderOf("/corvantide-studio"), "/");
    const VQStudioFolders atRoot = VQStudioFolders::FromProgramFolder("/");
    EXPECT_EQ(atRoot.themes, "/Themes");
    const VQStudioFolders folders = VQStudioFolders::FromProgramFolder("/opt/cv/");
    EXPECT_EQ(folders.program, "/opt/cv");
    EXPECT_EQ(folders.themes, "/opt/cv/Themes");
    EXPECT_EQ(folders.documents, "/opt/cv/Documents");
    EXPECT_EQ(folders.help, "/opt/cv/Help/Studio");
}

class StudioSettingsTest : public ::testing::Test {
protected:
    ShellTestFolder folder;
    const VQStudioVersion version{"2011.00.272", "2011.00.272"};
    std::string StorePath() const { return folder / "settings"; }
};

TEST_F(StudioSettingsTest, WithoutAStoreEveryNoticeShowsAndTheLookIsAqua) {
    VQSettingsStore store(StorePath());
    store.Load();
    VQStudioSettings settings(store, version);
    settings.Load();
    EXPECT_EQ(settings.GetWarningFlags(), -1);
    EXPECT_EQ(settings.GetWarningAnswerFlags(), 0);
    EXPECT_EQ(settings.GetApplicationLook(), 9113);
    EXPECT_EQ(settings.GetProfileKey(), u"Software\\Velquar\\Corvantide\\2011\\Studio");
}

TEST_F(StudioSettingsTest, LookWarningFlagsAndFoldersRoundTrip) {
    {
        VQSettingsStore store(StorePath());
        store.Load();
        VQStudioSettings settings(store, version);
        settings.Load();
        settings.SetApplicationLook(9111);
        settings.exportFolder = VQString(u"/home/u/export");
        settings.filesFolder = VQString(u"/home/u/files");
        settings.importFolder = VQString(u"/home/u/import");
        settings.SetWarningFlags(-1 & ~4, 4);
        settings.SaveAtExit();
    }
    VQSettingsStore store(StorePath());
    store.Load();
    VQStudioSettings settings(store, version);
    settings.Load();
    EXPECT_EQ(settings.GetApplicationLook(), 9111);
    EXPECT_EQ(settings.GetWarningFlags(), -1 & ~4);
    EXPECT_EQ(settings.GetWarningAnswerFlags(), 4);
    EXPECT_EQ(settings.exportFolder, u"/home/u/export");
    EXPECT_EQ(settings.filesFolder, u"/home/u/files");
    EXPECT_EQ(settings.importFolder, u"/home/u/import");
    EXPECT_EQ(store.GetNumber(u"Software\\Velquar\\Corvantide\\2011\\Studio\\Settings", u"ApplicationLook", 0), 9111u);
}

TEST_F(StudioSettingsTest, WarningFlagsAndTheLookAreOnDiskAtOnceWithoutAnExit) {
    VQSettingsStore store(StorePath());
    store.Load();
    VQStudioSettings settings(store, version);
    settings.Load();
    settings.SetWarningFlags(0x7FFFFFFE, 1);
    ASSERT_TRUE(settings.SaveWarningFlags());
    settings.SetApplicationLook(9110);
    // Another reader of the file (the program started again after a crash) sees both.
    VQSettingsStore other(StorePath());
    other.Load();
    VQStudioSettings reread(other, version);
    reread.Load();
    EXPECT_EQ(reread.GetWarningFlags(), 0x7FFFFFFE);
    EXPECT_EQ(reread.GetWarningAnswerFlags(), 1);
    EXPECT_EQ(reread.GetApplicationLook(), 9110);
}

TEST_F(StudioSettingsTest, OtherPartsKeepTheirIntegersUnderSettings) {
    VQSettingsStore store(StorePath());
    VQStudioSettings settings(store, version);
    EXPECT_EQ(settings.GetSettingsInt(u"AutoSaveInterval", 10), 10);
    settings.WriteSettingsInt(u"AutoSaveInterval", 5);
    EXPECT_EQ(settings.GetSettingsInt(u"AutoSaveInterval", 10), 5);
}

// The Studio said nothing when its settings were lost to a damaged file or could not be
// saved: now each problem reaches the user once, also one found before the frame exists.
TEST_F(StudioSettingsTest, SettingsProblemsAreToldOnceEach) {
    {
        std::ofstream(StorePath()) << "VQSETTINGS 1\n[Software\\\\Velquar\\\\Corvantide\\\\2011\\\\Studio\\\\Settings]\n"
                                      "n\tApplicationLook\t9111\nn\tWarning Flags\tminus one\nVQSETTINGS END\n";
    }
    VQSettingsStore store(StorePath());
    store.Load();
    VQStudioSettings settings(store, version);
    settings.Load();
    EXPECT_EQ(settings.GetApplicationLook(), 9111);
    std::vector<std::string> told;
    settings.SetProblemReporter([&told](const std::string& report) { told.push_back(report); });
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("line 4"), std::string::npos) << told[0];

    // The file's folder goes away for good: the first failing save is told, the others not.
    std::filesystem::remove_all(folder.Path());
    std::ofstream(folder.Path()) << "a file where the folder was";
    settings.SetApplicationLook(9110);
    EXPECT_FALSE(settings.SaveWarningFlags());
    settings.SaveAtExit();
    ASSERT_EQ(told.size(), 2u);
    EXPECT_NE(told[1].find("could not be saved"), std::string::npos) << told[1];
    std::filesystem::remove(folder.Path());
}

// Builds numbered 0.1 kept their settings under "...\Corvantide\0\Studio": the profile of
// the product's version takes them once, and never again once it holds its own.
TEST_F(StudioSettingsTest, SettingsOfEarlierBuildsAreTakenOnceUnderTheProductsKey) {
    const VQString earlier(VQStudioSettings::kEarlierProfileKey);
    {
        VQSettingsStore store(StorePath());
        store.SetNumber(earlier + u"\\Settings", u"ApplicationLook", 9110);
        store.SetNumber(earlier + u"\\Settings", u"Warning Flags", 5);
        store.SetText(earlier + u"\\Settings\\Folders", u"Import", VQString(u"/home/u/pictures"));
        ASSERT_TRUE(store.Save());
    }
    {
        VQSettingsStore store(StorePath());
        store.Load();
        VQStudioSettings settings(store, version);
        settings.Load();
        EXPECT_EQ(settings.GetProfileKey(), u"Software\\Velquar\\Corvantide\\2011\\Studio");
        EXPECT_EQ(settings.GetApplicationLook(), 9110);
        EXPECT_EQ(settings.GetWarningFlags(), 5);
        EXPECT_EQ(settings.importFolder, u"/home/u/pictures");
        settings.SetApplicationLook(9114);
        // An earlier build run again changes its own key only.
        store.SetNumber(earlier + u"\\Settings", u"ApplicationLook", 9111);
        ASSERT_TRUE(store.Save());
    }
    VQSettingsStore store(StorePath());
    store.Load();
    VQStudioSettings settings(store, version);
    settings.Load();
    EXPECT_EQ(settings.GetApplicationLook(), 9114);
}

// The Designer keeps its settings under its own key beside the Studio's: what one
// program writes the other never reads, and the Studio's earlier settings stay its own.
TEST_F(StudioSettingsTest, TheDesignerKeepsItsOwnKeyBesideTheStudios) {
    const VQString earlier(VQStudioSettings::kEarlierProfileKey);
    {
        VQSettingsStore store(StorePath());
        store.SetNumber(earlier + u"\\Settings", u"ApplicationLook", 9110);
        ASSERT_TRUE(store.Save());
    }
    VQSettingsStore store(StorePath());
    store.Load();
    VQStudioSettings designer(store, version, "Designer");
    designer.Load();
    EXPECT_EQ(designer.GetProfileKey(), u"Software\\Velquar\\Corvantide\\2011\\Designer");
    EXPECT_EQ(designer.GetApplicationLook(), VQStudioSettings::kDefaultLook);
    designer.SetApplicationLook(9111);
    VQStudioSettings studio(store, version);
    studio.Load();
    EXPECT_EQ(studio.GetProfileKey(), u"Software\\Velquar\\Corvantide\\2011\\Studio");
    EXPECT_EQ(studio.GetApplicationLook(), 9110);
    EXPECT_EQ(designer.GetApplicationLook(), 9111);
}
