// Every public header of the presentation model compiles on its own.
#include "presentation/document/VQPresentation.h"
#include "presentation/layout/VQPresentationLayout.h"
#include "presentation/layout/VQPresentationLayoutContext.h"
#include "presentation/playback/VQPresentationPlaybackPoint.h"
#include "presentation/section/VQPresentationAspect.h"
#include "presentation/section/VQPresentationLists.h"
#include "presentation/section/VQPresentationPoint.h"
#include "presentation/section/VQPresentationSection.h"

#include <gtest/gtest.h>

TEST(PresentationAspect, DefaultsToFourByThree) {
    VQPresentationAspect aspect;
    // The sides are in twips, 20 to a pixel, so 16000 by 12000 is 800 by 600 pixels. The model
    // tests rely on this default: their 256 by 192 preview base is 256 * 12000 / 16000.
    EXPECT_EQ(aspect.GetWidth(), 16000);
    EXPECT_EQ(aspect.GetHeight(), 12000);
}
