// Long random sequences of edits of a theme, its tree, its sources and its aspects:
// undoing them all gives back the stored bytes of the start, redoing them all those of
// the end.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "assets/core/VQAssetStrings.h"
#include "assets/source/VQCAssetSourceBlob.h"
#include "assets/tests/asset_test_support.h"
#include "assets/theme/VQCAssetTheme.h"
#include "foundation/undo/VQUndoManager.h"
#include "foundation/undo/containers/VQNamedUndoObjectList.h"
#include "presentation/section/VQPresentationAspect.h"

using namespace asset_test;

namespace {

// Each Step draws its edit and values from one generator, so adding, removing or reordering a draw
// changes all later edits of a seed. The plain pointers in the lists own nothing: they rely on the
// tree, or the undo history, to keep the objects alive.
class RandomEdits {
public:
    // Setup edits run outside the counted steps. The test takes its start bytes after this
    // constructor, so undoing goes back to a theme that already has these three sources.
    RandomEdits(VQCAssetTheme& theme, uint32_t seed) : m_theme(theme), m_random(seed) {
        m_folders.push_back(theme.GetFolder(VQCAssetBase::kPicturesSlot));
        m_folders.push_back(theme.GetFolder(VQCAssetBase::kActorsSlot));
        for (int i = 0; i < 3; ++i) {
            Held<VQCAssetSourceBlob> source;
            source->SetSourceId(int32_t(theme.TakeNextSourceId()));
            source->SetName(VQString::Formatted(u"source-%d", i).c_str());
            theme.GetOwnSourceFolder()->AddChild(source.get());
            m_sources.push_back(source.get());
        }
    }

    // One edit of a random kind.
    void Step() {
        // The count must match the cases: with 15 the draw is 0 to 14, and a case 15 added without
        // raising it would not be reached.
        switch (Pick(15)) {
        case 0: m_theme.ApplyImportedBackgroundColor(uint32_t(m_random())); break;
        case 1: m_theme.SetFrameRate(uint32_t(Pick(0x3C00))); break;
        case 2: m_theme.SetOperatingMode(Pick(5)); break;
        case 3: m_theme.SetVersion(uint32_t(Pick(3)), uint32_t(Pick(3)), uint32_t(Pick(9))); break;
        case 4: m_theme.SetDesignerName(Text()); break;
        case 5: m_theme.SetDesignerNotes(Text()); break;
        case 6: m_theme.SetFlag(Pick(2) == 0); break;
        case 7: {
            VQCAsset* parent = m_folders[size_t(Pick(int(m_folders.size())))];
            // New folders go into m_added and not m_folders, so parents are drawn from the two
            // slot folders only. A null result is not kept.
            if (VQCAsset* folder = parent->AddFolder(VQAssetType::kFolder, VQAssetText::kPictures + uint32_t(Pick(3))))
                m_added.push_back(folder);
            break;
        }
        case 8:
            if (!m_added.empty()) {
                VQCAsset* folder = m_added[size_t(Pick(int(m_added.size())))];
                // A removed folder stays in m_added, so a later draw can meet it again without a
                // parent.
                if (folder->GetParent()) folder->GetParent()->RemoveChild(folder);
            }
            break;
        case 9:
            if (!m_added.empty()) {
                VQCAsset* folder = m_added[size_t(Pick(int(m_added.size())))];
                // The folder drawn may have been removed earlier, and the target may be the one it
                // is already in.
                m_folders[size_t(Pick(int(m_folders.size())))]->MoveChild(folder);
            }
            break;
        case 10: Asset()->SetDescription(Text()); break;
        case 11: Asset()->IncrementUseCount(); break;
        case 12: {
            VQCAssetSourceBlob* source = m_sources[size_t(Pick(int(m_sources.size())))];
            if (Pick(2)) {
                source->SetStoredPath(VQString(u".\\") + Text());
            } else {
                // The length is 0 to 63, so empty data is tried too. A length of 3 and a letter
                // draw of 1 give "bbb".
                const std::string bytes(size_t(Pick(64)), char('a' + Pick(26)));
                source->SetData(reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size()));
            }
            break;
        }
        case 13: {
            VQFileStatus status;
            status.SetFileSize(Pick(100000));
            status.SetModificationTime(1700000000 + Pick(1000));
            m_sources[size_t(Pick(int(m_sources.size())))]->SetFileStatus(status, nullptr);
            break;
        }
        case 14: AspectEdit(); break;
        }
    }

private:
    // The remainder is taken unsigned, so it can't be negative: a draw of 17 with count 15 gives
    // 2. A count of 0 gives 0 instead of dividing by zero, but that is no valid index, so callers
    // check for an empty list first.
    int Pick(int count) { return count <= 0 ? 0 : int(m_random() % uint32_t(count)); }
    // With only 50 texts, an edit can set the value already there.
    VQString Text() { return VQString::Formatted(u"text %d", Pick(50)); }
    // Folders that have been removed can be drawn too. The list is not empty, as the constructor
    // fills in two folders and three sources.
    VQCAsset* Asset() {
        std::vector<VQCAsset*> all(m_folders);
        all.insert(all.end(), m_added.begin(), m_added.end());
        all.insert(all.end(), m_sources.begin(), m_sources.end());
        return all[size_t(Pick(int(all.size())))];
    }
    void AspectEdit() {
        switch (Pick(3)) {
        case 0: {
            Held<VQPresentationAspect> aspect;
            aspect->SetName(Text().c_str());
            m_theme.GetAspects()->AddSorted(aspect.get());
            break;
        }
        case 1: m_theme.DeleteDefaultAspect(); break;
        case 2:
            // The default aspect may be gone after case 1.
            if (VQPresentationAspect* aspect = m_theme.GetDefaultAspect())
                aspect->SetSizeTwips(1000 + Pick(20000), 1000 + Pick(20000));
            break;
        }
    }

    VQCAssetTheme& m_theme;
    std::mt19937 m_random;
    std::vector<VQCAsset*> m_folders;
    std::vector<VQCAsset*> m_added;
    std::vector<VQCAssetSourceBlob*> m_sources;
};

}  // namespace

TEST(AssetUndoRandom, UndoingEveryEditGivesBackTheStartAndRedoingGivesTheEnd) {
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        ActiveHistory history;
        Held<VQCAssetTheme> theme;
        theme->Initialize();
        RandomEdits edits(*theme, seed);
        const Bytes start = StoreObject(theme.get());
        constexpr int kSteps = 300;
        int recorded = 0;
        for (int i = 0; i < kSteps; ++i) {
            // Steps are counted by the growth of the undo stack and not by loop passes, since an
            // edit may change nothing. The later loops must undo and redo exactly that many.
            const int before = history.history.GetUndoStack().GetCount();
            {
                // The inner block closes the transaction before the stack is counted again.
                VQUndoTransaction step(u"edit");
                edits.Step();
            }
            recorded += history.history.GetUndoStack().GetCount() > before ? 1 : 0;
        }
        const Bytes end = StoreObject(theme.get());
        EXPECT_NE(end, start);
        // More than 150 of the 300 edits must have been recorded, or the comparison would prove
        // little.
        EXPECT_GT(recorded, kSteps / 2);
        for (int i = 0; i < recorded; ++i) ASSERT_TRUE(VQUndoLastTransaction()) << seed << " step " << i;
        EXPECT_EQ(StoreObject(theme.get()), start) << "seed " << seed;
        for (int i = 0; i < recorded; ++i) ASSERT_TRUE(VQRedoLastTransaction()) << seed << " step " << i;
        EXPECT_EQ(StoreObject(theme.get()), end) << "seed " << seed;
    }
}
