// Updating every source of a library at once: the changed files only, or all of them,
// each its own step; a failed one leaves the others updated.
#include <gtest/gtest.h>

#include <filesystem>

#include "assets/source/VQCAssetSourceSWF.h"
#include "assets/tests/asset_import_support.h"
#include "assets/tests/asset_test_support.h"
#include "assets/theme/VQCAssetTheme.h"
#include "assets/update/VQAssetSourceUpdate.h"
#include "foundation/undo/VQUndoManager.h"

using namespace asset_test;
namespace fs = std::filesystem;

namespace {

// The undo steps recorded, by name.
std::vector<VQString> UndoSteps() {
    // The position starts null and is advanced by each call; a null name ends the walk.
    std::vector<VQString> names;
    VQPosition position = nullptr;
    while (const char16_t* name = VQUndoManager::Get().GetUndoStack()->GetNextTransactionName(position))
        names.emplace_back(name);
    return names;
}

size_t UndoCount() { return UndoSteps().size(); }

// Records the library's changes and whether the batch flag was set at each.
struct ChangeLog : VQChangeListener {
    struct Entry {
        int code;
        bool batch;
    };
    explicit ChangeLog(VQCAssetBase& library) : library(library) { library.AddListener(this); }
    ~ChangeLog() override { library.RemoveListener(this); }
    void OnChange(VQChangeObject* sender, int code, void*) override {
        // The flag is read at the moment of the notice, which shows how it stands relative to the
        // begin and end notices. Changes sent by other objects are left out.
        if (sender == &library)
            entries.push_back({code, (library.GetFlags() & VQAssetSourceUpdate::kFlagUpdatingAll) != 0});
    }
    VQCAssetBase& library;
    std::vector<Entry> entries;
};

}  // namespace

TEST(AssetUpdateAll, ChangedFilesOnlyThenAllOfThem) {
    RecordingHost host;
    TempFolder folder("asset-update-all");
    const fs::path first = folder.path / "First.png", second = folder.path / "Second.png";
    if (!MakeImportPicture(first) || !MakeImportPicture(second)) GTEST_SKIP() << "ImageMagick's convert is missing";
    auto theme = ThemeIn(folder.path);
    ActiveHistory history;
    // A source the program carries takes no part.
    Held<VQCAssetSourceSWF> builtIn;
    builtIn->SetSourceId(VQCAssetTheme::kSupportElementsSourceId);
    builtIn->SetName(u"VQSupportElements");
    builtIn->SetStoredPath(VQString(u"_______.390"));
    theme->GetOwnSourceFolder()->AddChild(builtIn.get());
    ASSERT_TRUE(Import(*theme, first));
    ASSERT_TRUE(Import(*theme, second));
    // Rewriting the file after its import makes this source outdated, while Second.png stays as
    // imported.
    ASSERT_TRUE(MakeImportPicture(first, 30, 20));
    auto* changed = SourceNamed(*theme, u"First.png");
    ASSERT_TRUE(changed->IsOutdated());

    // Counted after the imports, so that only the steps of the update show in the difference.
    size_t before = UndoCount();
    {
        // The block ends the listening before the second update, so the log covers the first one
        // alone.
        ChangeLog log(*theme);
        EXPECT_TRUE(VQAssetSourceUpdate::UpdateAllSources(*theme, false));
        ASSERT_FALSE(log.entries.empty());
        EXPECT_EQ(log.entries.front().code, VQAssetChange::kSourceUpdateBegin);
        // The flag goes up after the begin notice and down before the end notice: the first and
        // last entries see it clear, and at least one between them sees it set.
        EXPECT_FALSE(log.entries.front().batch);
        EXPECT_EQ(log.entries.back().code, VQAssetChange::kSourceUpdateEnd);
        EXPECT_FALSE(log.entries.back().batch);
        EXPECT_TRUE(std::any_of(log.entries.begin(), log.entries.end(),
                                [](const ChangeLog::Entry& entry) { return entry.batch; }));
    }
    // One step, for First.png alone.
    EXPECT_EQ(UndoCount(), before + 1);
    EXPECT_FALSE(changed->IsOutdated());

    before = UndoCount();
    EXPECT_TRUE(VQAssetSourceUpdate::UpdateAllSources(*theme, true));
    // By now no file has changed since its last update, yet passing true updates both pictures,
    // each as its own step. A third step would mean that the built-in source took part.
    EXPECT_EQ(UndoCount(), before + 2);
    EXPECT_TRUE(host.messages.empty());
}

TEST(AssetUpdateAll, AFailedUpdateLeavesTheOthersDone) {
    RecordingHost host;
    TempFolder folder("asset-update-all-fail");
    const fs::path first = folder.path / "First.png", second = folder.path / "Second.png";
    if (!MakeImportPicture(first) || !MakeImportPicture(second)) GTEST_SKIP() << "ImageMagick's convert is missing";
    auto theme = ThemeIn(folder.path);
    ActiveHistory history;
    ASSERT_TRUE(Import(*theme, first));
    ASSERT_TRUE(Import(*theme, second));
    // Removed after the import, so the source is still in the library but its file can't be read.
    fs::remove(first);
    const size_t before = UndoCount();
    // The result is false as soon as one source fails, even though the other was updated.
    EXPECT_FALSE(VQAssetSourceUpdate::UpdateAllSources(*theme, true));
    // The missing file's step is taken back; the other's stays.
    EXPECT_EQ(UndoCount(), before + 1);
    // One message for the one source that failed.
    EXPECT_EQ(host.messages.size(), 1u);
    // The flag must be cleared on the failing path as well, or the library would go on looking as
    // if a batch were running.
    EXPECT_EQ(theme->GetFlags() & VQAssetSourceUpdate::kFlagUpdatingAll, 0u);
}
