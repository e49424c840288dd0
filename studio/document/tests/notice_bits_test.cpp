// The bits of the "Warning Flags" word, as the places that raise a one-time notice use
// them and as the shell keeps them: each notice has one bit, no two share one, and the
// bits are the stored word's (a word saved by one version keeps its meaning in the other).
#include <gtest/gtest.h>

#include <bit>

#include "assets/source/VQCAssetSourceImage.h"
#include "studio/document/actmap/VQActMapStrings.h"
#include "studio/document/document/VQDocumentStrings.h"
#include "studio/document/stage/VQStageStrings.h"
#include "studio/document/text/VQTextStrings.h"
#include "studio/shell/app/VQOneTimeNotices.h"
#include "studio/shell/dialogs/VQTermsOfUseModel.h"

namespace {

using namespace VQOneTimeNotices;

struct Notice {
    const char* what;
    uint32_t shellBit;   // the shell's, which shows and suppresses the notice
    uint32_t raiserBit;  // the one its raiser asks for (the shell's where the raiser keeps none)
    uint32_t storedBit;  // in the stored word
};

// The video tutorials' notice once shared 0x2000 with the auto-save notice: suppressing
// either suppressed both.
TEST(NoticeBits, EachNoticeHasABitOfItsOwnAsStored) {
    const Notice notices[] = {
        {"Remove Actor on the adding scene", kRemoveActorOnAddScene, VQStageText::kNoticeBitRemoveOnAddScene, 0x2},
        {"Remove Sound on the adding scene", kRemoveSoundOnAddScene, VQStageText::kNoticeBitRemoveSoundOnAddScene, 0x4},
        {"branch at an auto-play scene", kAutoPlayBranch, VQActMapText::kNoticeBitAutoPlayBranch, 0x10},
        {"Transform Actor on the adding scene", kTransformOnAddScene, VQStageText::kNoticeBitTransformOnAddScene, 0x20},
        {"a second Transform Actor", kSecondTransform, VQStageText::kNoticeBitSecondTransform, 0x40},
        {"locked actor", kLockedActor, VQTextText::kNoticeBitActorLocked, 0x200},
        {"maximum point size", kMaximumPointSize, VQTextText::kNoticeBitMaximumPointSize, 0x400},
        {"nested delete", kNestedDelete, VQStageText::kNoticeBitNestedDelete, 0x1000},
        {"auto-save after the first save", kAutoSave, VQDocumentText::kNoticeBitAutoSaveUnsaved, 0x2000},
        {"read-only document", kReadOnlyDocument, VQDocumentText::kNoticeBitAutoSaveReadOnly, 0x4000},
        {"terms of use", kTermsOfUse, uint32_t(VQTermsOfUseModel::kNoticeFlag), 0x8000},
        {"sharing overwrite", kSharingOverwrite, kSharingOverwrite, 0x10000},
        {"image reduced", kImageReduced, VQCAssetSourceImage::kReducedImageWarning, 0x20000},
        {"video tutorials", kVideoTutorials, kVideoTutorials, 0x40000},
    };
    uint32_t seen = 0;
    for (const Notice& n : notices) {
        SCOPED_TRACE(n.what);
        EXPECT_EQ(n.shellBit, n.storedBit);
        EXPECT_EQ(n.raiserBit, n.storedBit);
        EXPECT_EQ(std::popcount(n.shellBit), 1);
        EXPECT_EQ(seen & n.shellBit, 0u) << "shared with another notice";
        seen |= n.shellBit;
        // Suppressing this notice leaves every other one shown.
        const uint32_t after = Suppress(kAllShown, n.shellBit);
        EXPECT_FALSE(IsShown(after, n.shellBit));
        for (const Notice& other : notices) {
            if (&other != &n) {
                EXPECT_TRUE(IsShown(after, other.shellBit)) << other.what;
            }
        }
    }
}

}  // namespace
