// The String, Date, Color and Array extensions as theme scripts call them: movies compiled
// from tests/fixtures/extensions/*.as call every native (right and wrong arguments, a
// wrong this, hostile numbers) and trace the results, which must equal the expected
// output written beside each source.

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "extensions_movie_support.h"
#include "script/builtins/VQDateTime.h"
#include "script/exec/VQActionEngine.h"

namespace {
// Five hours west of UTC, no daylight saving, for the length of a test.
class FixedTimeZoneForExtensions {
public:
    FixedTimeZoneForExtensions() { SetDateTimeZone(VQDaylightRule(), VQDaylightRule(), 0, 0, 300); }
    ~FixedTimeZoneForExtensions() { VQActionEngine::Get().m_dateZone = VQDateZone(); }
};

void ExpectMovieOutput(const std::string& name) {
    ExtensionsMovieRun run = RunExtensionsMovie(name);
    ASSERT_TRUE(run.loaded) << run.error;
    EXPECT_TRUE(run.reports.empty()) << run.reports.front();
    std::string expected = ReadExtensionsFixture("extensions/" + name + ".expected");
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(run.Text(), expected);
}
}  // namespace

// Covers: inclusive differences, equal dates (1000 ms, 1 day, no comparison), leap years,
// names by date and by argument (0..6 and 0..11 only), later times as texts, month
// lengths, days of the year, the engine's time zone, and invalid or missing dates.
TEST(ExtensionsMovies, DateNativesInAFixedTimeZone) {
    FixedTimeZoneForExtensions zone;
    ExpectMovieOutput("dates");
}

// Names and texts stay in the C locale whatever the process locale is (when the system
// has another locale to switch to).
TEST(ExtensionsMovies, DateNamesIgnoreTheProcessLocale) {
    FixedTimeZoneForExtensions zone;
    std::string saved = std::setlocale(LC_ALL, nullptr);
    const char* candidates[] = {"de_DE.UTF-8", "fr_FR.UTF-8", "es_ES.UTF-8", "C.UTF-8"};
    for (const char* locale : candidates)
        if (std::setlocale(LC_ALL, locale)) break;
    ExtensionsMovieRun run = RunExtensionsMovie("dates");
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(run.Text(), ReadExtensionsFixture("extensions/dates.expected"));
}

// Covers every Color native read back through the clip's colour transform: rounding of
// percentages to 8.8 and back, brightness offsets within -255..255, the tint of an
// untinted colour (0, no division by zero), the decimal RGB text, NaN and infinite
// arguments, a Color without a target, a wrong this and a removed target.
TEST(ExtensionsMovies, ColorNativesThroughTheClipsColourTransform) { ExpectMovieOutput("colors"); }

TEST(ExtensionsMovies, ArrayNativesSearchCountAndRemove) { ExpectMovieOutput("arrays"); }

TEST(ExtensionsMovies, StringNativesAndExtendedObjects) {
    FixedTimeZoneForExtensions zone;
    ExpectMovieOutput("strings");
}

#include "player/core/VQRenderer.h"
#include "player/display/VQPlayerDisplayObject.h"
#include "presentation/easing/VQRenderActionMathEx.h"
#include "presentation/extensions/VQRenderActionExtendedObjects.h"

// new on the extended classes makes the presentation's own objects, each with its class's
// prototype; every extended Sound has an id of its own.
TEST(ExtensionsMovies, NewMakesTheExtendedObjects) {
    const VQRenderActionSoundEx* sounds[3] = {};
    bool inspected = false;
    ExtensionsMovieRun run = RunExtensionsMovie("objects", [&](VQRenderer& player) {
        VQRenderActionObject* root = player.GetLevelInstance(0);
        ASSERT_TRUE(root);
        // The member's object (held by the root while the player lives).
        auto member = [&](const char16_t* name) -> VQRenderActionObject* {
            VQRenderActionObject value;
            if (!root->GetMember(name, value) || !value.IsReference()) return nullptr;
            return value.Dereference();
        };
        EXPECT_TRUE(dynamic_cast<VQRenderActionDateEx*>(member(u"dt")));
        EXPECT_TRUE(dynamic_cast<VQRenderActionColorEx*>(member(u"col")));
        EXPECT_TRUE(dynamic_cast<VQRenderActionArrayEx*>(member(u"arr")));
        EXPECT_TRUE(dynamic_cast<VQRenderActionStringEx*>(member(u"txt")));
        EXPECT_TRUE(dynamic_cast<VQRenderActionMathEx*>(member(u"m")));
        EXPECT_TRUE(dynamic_cast<VQRenderActionMathEx*>(member(u"nm")));
        sounds[0] = dynamic_cast<VQRenderActionSoundEx*>(member(u"s1"));
        sounds[1] = dynamic_cast<VQRenderActionSoundEx*>(member(u"s2"));
        sounds[2] = dynamic_cast<VQRenderActionSoundEx*>(member(u"vs"));
        for (const VQRenderActionSoundEx* sound : sounds) {
            ASSERT_TRUE(sound);
            EXPECT_FALSE(sound->GetSoundId().IsNull());
        }
        EXPECT_NE(sounds[0]->GetSoundId(), sounds[1]->GetSoundId());
        EXPECT_NE(sounds[1]->GetSoundId(), sounds[2]->GetSoundId());
        inspected = true;
    });
    ASSERT_TRUE(run.loaded) << run.error;
    EXPECT_TRUE(inspected);
    EXPECT_EQ(run.Text(), "function\ntrue\ntrue\ntrue\n93.75 3\n");
}

// 93 natives x 21 kinds of this x 19 argument lists (wrong objects, missing and extra
// arguments, NaN, infinities, huge and tiny numbers): no crash under the sanitizers.
TEST(ExtensionsMovies, HostileCallsOfEveryNativeAreHarmless) {
    FixedTimeZoneForExtensions zone;
    ExtensionsMovieRun run = RunExtensionsMovie("hostile");
    ASSERT_TRUE(run.loaded) << run.error;
    EXPECT_TRUE(run.reports.empty()) << run.reports.front();
    EXPECT_EQ(run.Text(), "apply 2.5 1\nmissing 0\ncalls " + std::to_string(93 * 21 * 19) + "\nend\n");
}
