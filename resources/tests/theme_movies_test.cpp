// The theme movies made at build time: the symbols and classes the presentation player
// looks up in each, the sample theme played on the headless player, and the sample
// theme's symbols driven as a show drives them, with stand-ins for the player's actor
// classes that trace what the theme hands back.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include <unistd.h>

#include "VQMovieBuilder.h"
#include "player/headless/VQEngineSession.h"
#include "player/headless/VQHeadlessPlayer.h"
#include "render/bitmap/VQRenderBitmapDef.h"
#include "resources/VQBuiltinMovies.h"
#include "script/exec/VQActionEngine.h"
#include "script/testing/VQActionDisassembler.h"
#include "swf/action/VQRenderDoInitAction.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/tests/MovieFixture.h"
#include "swf/timeline/VQRenderSpriteDef.h"

namespace fs = std::filesystem;

namespace {
fs::path ThemeMovie(const std::string& name) { return fs::path(VQ_THEME_MOVIE_DIR) / (name + ".swf"); }
fs::path ThemeSources() { return fs::path(VQ_SOURCE_DIR) / "resources/themes"; }

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class ThemeTraceSink : public VQActionTraceSink {
public:
    void Trace(const VQString& text) override { traces.push_back(text.ToUtf8()); }
    void Report(const VQString& text) override { reports.push_back(text.ToUtf8()); }
    std::vector<std::string> traces;
    std::vector<std::string> reports;
};

// The engine with the built-in movies and a trace sink, for one test.
class ThemeSession {
public:
    ThemeSession()
        : m_engine((VQBuiltinMovies::Register(), VQBuiltinMovies::kDefaultFontsId), VQBuiltinMovies::kSupportShapesId,
                   VQBuiltinMovies::kType, 1) {
        VQActionEngine::Get().SetTraceSink(&sink);
    }
    ~ThemeSession() { VQActionEngine::Get().SetTraceSink(nullptr); }
    ThemeTraceSink sink;

private:
    VQEngineSession m_engine;
};

// The init actions of a definition (its class link or class package), disassembled.
std::string InitActionsOf(LoadedMovie& movie, int32_t id) {
    std::string listing;
    for (VQRenderControlTag* tag : movie.root->PeekFrame(0)->GetTags())
        if (auto* init = VQDynamicCast<VQRenderDoInitAction>(tag); init && init->GetTargetId() == id)
            listing += VQDisassembleActions(init->GetActionBytes(), init->GetLength());
    return listing;
}

struct ExpectedSymbol {
    const char* linkage;
    const char* cls;  // the class its instances are of; "" for none
    std::vector<const char*> functions;  // what the class defines for the player to call
};

struct ExpectedMovie {
    const char* name;
    std::vector<ExpectedSymbol> symbols;
};

const std::vector<ExpectedMovie>& ExpectedMovies() {
    static const std::vector<ExpectedMovie> movies = {
        {"plain",
         {{"__VQPresentationMovieClip", "", {}},
          {"PlainPanel", "PlainActor", {"VQAddActor", "VQRemoveActor", "VQPreview"}},
          {"PlainText", "PlainTextActor", {"ShowContent", "VQExchange"}},
          {"_VQImageActor", "PlainImageActor", {"ShowContent", "VQExchange"}},
          {"_VQMediaPlayer", "PlainMediaPlayer", {"ShowContent", "VQRemoveActor"}},
          {"_VQSWFPlayer", "PlainSWFPlayer", {"ShowContent", "VQExchange"}},
          {"VQSoundActor", "PlainSoundActor",
           {"VQAddSound", "VQRemoveSound", "VQSoundVolume", "VQSoundPan", "VQSoundTransform"}},
          {"VQPresentationPointPicker", "PlainPointPicker",
           {"Show", "Hide", "SetBasePresentationPoint", "SetCurrentPP"}},
          {"PlainTitle", "PlainTitleActor", {"Fields", "VQShowDate"}},
          {"PlainBulletSlide", "PlainBulletActor",
           {"Fields", "VQAddContent", "VQRemoveContent", "VQHighlightHeading", "VQDimList"}},
          {"PlainTitleSlot", "", {}},
          {"PlainSubtitleSlot", "", {}},
          {"PlainHeadingSlot", "", {}},
          {"PlainListSlot", "", {}},
          {"PlainMarkerGreenMark", "", {}},
          {"PlainTextBody", "", {}},
          {"PlainImageSlot", "", {}},
          {"PlainImagePlaceholder", "", {}},
          {"PlainVideoSlot", "", {}},
          {"PlainVideoPlaceholder", "", {}},
          {"__Packages.__VQPresentationDefinition", "", {"GetPresentationLayout"}}}},
        {"missing_functions",
         {{"__VQPresentationMovieClip", "", {}},
          {"BareActor", "BareActor", {}},
          {"VQSoundActor", "", {}},
          {"VQPresentationPointPicker", "", {}}}},
        {"no_interval_id",
         {{"__VQPresentationMovieClip", "", {}}, {"LoneActor", "LoneActor", {"VQAddActor", "VQRemoveActor"}}}},
        {"cycle_next",
         {{"__VQPresentationMovieClip", "", {}},
          {"QuickActor", "QuickActor", {"VQAddActor", "VQRemoveActor", "VQPreview"}},
          {"VQPresentationPointPicker", "CyclePicker", {"Show", "Hide", "SetBasePresentationPoint", "SetCurrentPP"}}}},
        {"endless_frame",
         {{"__VQPresentationMovieClip", "", {}}, {"EndlessActor", "QuickActor", {"VQAddActor", "VQRemoveActor"}}}},
    };
    return movies;
}
}  // namespace

// Each movie exports the symbols a show attaches by name; a symbol with a class is linked
// to it by its own init actions, and the class's package defines the functions the player
// calls on its instances.
TEST(ThemeMovies, EachMovieExportsTheSymbolsAndClassesAShowLooksUp) {
    for (const ExpectedMovie& expected : ExpectedMovies()) {
        SCOPED_TRACE(expected.name);
        LoadedMovie movie;
        std::string bytes = ReadFile(ThemeMovie(expected.name));
        ASSERT_TRUE(movie.Load(Bytes(bytes.begin(), bytes.end())));
        // The choices of a gallery in a property panel are bitmaps of the theme.
        if (std::string(expected.name) == "plain") {
            for (const char16_t* marker : {u"PlainMarkerBlue", u"PlainMarkerGreen", u"PlainMarkerAmber"}) {
                const int32_t id = movie.dictionary->LookupName(VQString(marker));
                EXPECT_NE(VQDynamicCast<VQRenderBitmapDef>(movie.dictionary->GetDefinition(id)), nullptr);
            }
        }
        for (const ExpectedSymbol& symbol : expected.symbols) {
            SCOPED_TRACE(symbol.linkage);
            int32_t id = movie.dictionary->LookupName(VQString::FromUtf8(symbol.linkage));
            ASSERT_GT(id, 0);
            EXPECT_NE(VQDynamicCast<VQRenderSpriteDef>(movie.dictionary->GetDefinition(id)), nullptr);
            std::string link = InitActionsOf(movie, id);
            std::string packageName = std::string("__Packages.") + symbol.cls;
            if (*symbol.cls == 0) {
                // Only a class package has init actions of its own.
                if (std::string(symbol.linkage).rfind("__Packages.", 0) != 0) {
                    EXPECT_EQ(link, "");
                }
                packageName = symbol.linkage;
            } else {
                EXPECT_NE(link.find("registerClass"), std::string::npos) << link;
                EXPECT_NE(link.find("\"" + std::string(symbol.cls) + "\""), std::string::npos) << link;
            }
            if (symbol.functions.empty()) continue;
            int32_t package = movie.dictionary->LookupName(VQString::FromUtf8(packageName));
            ASSERT_GT(package, 0) << packageName;
            std::string definition = InitActionsOf(movie, package);
            for (const char* function : symbol.functions) {
                std::string quoted = "\"";
                quoted += function;
                quoted += '"';
                EXPECT_NE(definition.find(quoted), std::string::npos) << function;
            }
        }
    }
}

// Each theme movie alone (its classes defined, nothing attached yet) plays two seconds of
// frames on its 4:3 stage without a script fault.
TEST(ThemeMovies, EachMoviePlaysWithoutScriptFaults) {
    for (const ExpectedMovie& expected : ExpectedMovies()) {
        SCOPED_TRACE(expected.name);
        ThemeSession session;
        VQHeadlessPlayer player;
        std::string error;
        ASSERT_TRUE(player.Load(ThemeMovie(expected.name).string(), error)) << error;
        player.PlayFrames(48);
        EXPECT_EQ(player.GetFrameRect(), VQRect(0, 0, 800 * 20, 600 * 20));
        for (const std::string& report : session.sink.reports) ADD_FAILURE() << report;
        EXPECT_TRUE(session.sink.traces.empty());
    }
}

namespace {
// The sample theme's classes and symbols built with stand-ins for the player's actor
// classes (resources/tests/standins) and the given script of the stand-ins as the root's
// script, played for three seconds on a stage of the given size (twips); what it traced.
std::vector<std::string> RunPlainTheme(const std::string& script, const VQRect& stage, int frames = 72) {
    fs::path plain = ThemeSources() / "plain";
    fs::path standins = fs::path(VQ_SOURCE_DIR) / "resources/tests/standins";
    std::string description = ReadFile(plain / "plain.movie");
    auto replace = [&](const std::string& from, const std::string& to) {
        size_t at = description.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) description.replace(at, from.size(), to);
    };
    replace("classpath ../engine", "classpath " + standins.string());
    replace("frame 1\n    script file=root.as",
            "shape TestPictureShape\n    fill solid #20A040\n    path fill=1 \"M0 0 H200 V100 H0 Z\"\n"
            "sprite TestPicture\n    frame 1\n        place TestPictureShape depth=1\nexport TestPicture\n"
            "frame 1\n    script file=" + (standins / script).string());
    std::vector<uint8_t> bytes;
    try {
        bytes = VQMovieBuilder(plain.string()).Build(description);
    } catch (const VQMovieError& e) {
        ADD_FAILURE() << e.Line() << ": " << e.what();
        return {};
    }
    fs::path path = fs::temp_directory_path() / (std::to_string(::getpid()) + "_plain_exercise.swf");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

    ThemeSession session;
    {
        VQHeadlessPlayer player;
        std::string error;
        EXPECT_TRUE(player.Load(path.string(), error)) << error;
        player.GetPlayer().SetMovieBounds(stage);
        player.PlayFrames(frames);
        // Down, Down, Up and End in the picker left open.
        for (uint16_t key : {40, 40, 38, 35}) {
            player.GetPlayer().OnKey(key, 0, 6, nullptr);
            player.GetPlayer().OnKey(key, 0, 7, nullptr);
            player.PlayFrames(1);
        }
    }
    fs::remove(path);
    for (const std::string& report : session.sink.reports) ADD_FAILURE() << report;
    return session.sink.traces;
}

// The plain theme driven as a show drives it by exercise.as, and what it traced, each
// report's milliseconds checked and left out.
std::string ExercisePlainTheme(const VQRect& stage) {
    // Milliseconds from the call to the report: fades take their duration (and less than
    // three frames more), everything else reports within the call.
    const std::map<std::string, std::pair<int, int>> elapsed = {{"1", {500, 625}}, {"2", {250, 375}}, {"6", {1000, 1125}}};
    std::regex reportLine("report (\\d+) (.*) after (-?\\d+)");
    std::string text;
    for (const std::string& line : RunPlainTheme("exercise.as", stage)) {
        std::smatch m;
        if (std::regex_match(line, m, reportLine)) {
            int after = std::atoi(m[3].str().c_str());
            auto range = elapsed.count(m[1].str()) ? elapsed.at(m[1].str()) : std::pair<int, int>(0, 0);
            EXPECT_GE(after, range.first) << line;
            EXPECT_LE(after, range.second) << line;
            text += "report " + m[1].str() + " " + m[2].str() + "\n";
        } else {
            text += line + "\n";
        }
    }
    return text;
}

// What exercise.as traces, with the picker's centre.
std::string ExerciseTraces(const std::string& pickerCentre) {
    return "announce VQA1\n"
           "entering at alpha 0\n"
           "halfway true\n"
           "report 1 VQA1 alpha 80\n"
           "report 2 VQA1 alpha 0\n"
           "announce VQA2\n"
           "report 3 VQA2 alpha 100\n"
           "still reported\n"
           "announce VQA3\n"
           "report 4 VQA3 alpha 100\n"
           "report 5 VQA3 alpha 0\n"
           "announce VQA4\n"
           "report 6 VQA4 alpha 100\n"
           "announce VQA5\n"
           "report 7 VQA5 alpha 100\n"
           "caption: text of handle 42\n"
           "Plain Text, Plain Panel\n"
           "caption format _sans 28 202020\n"
           "report 8 VQA5 alpha 100\n"
           "caption: text of handle 43\n"
           "announce VQA6\n"
           "report 9 VQA6 alpha 100\n"
           "picture scale 150 centre 0,0\n"
           "announce VQA7\n"
           "dropped picture true\n"
           "announce VQA8\n"
           "report 10 VQA8 alpha 100\n"
           "video true\n"
           "report 11 VQSA9 alpha 100\n"
           "sound volume 40 pan -20\n"
           "sound name format _sans\n"
           "report 12 VQSA9 alpha 100\n"
           "report 13 VQSA9 alpha 100\n"
           "sound volume 70 pan 0\n"
           "report 14 VQSA9 alpha 100\n"
           "picker hidden true\n"
           "rows Scene 1=a Scene 2=b Scene 2.1.1=d Scene 2.1.2=e Scene 3=c visible true chosen b\n"
           "picker centre " + pickerCentre + " inside true\n"
           "chosen d\n"
           "chosen c\n"
           "picker hidden true\n"
           "rows Scene 1=x Scene 2=y\n"
           "definition null\n"
           "key chose b\n"
           "key chose d\n"
           "key chose b\n"
           "key chose c\n";
}
}  // namespace

// Fades over the action's duration report the very arguments object they were given; the
// preview flag lands at once; a new action ends a running fade first; text, media and
// sound reach their slots in the theme's style; the picker lists a branching chain and a
// cycle, keeps the choice in mSelectedPP, moves it with the arrow keys and sits in the
// middle of the stage.
TEST(ThemeMovies, PlainThemeSymbolsActAsAShowAsksThem) {
    EXPECT_EQ(ExercisePlainTheme(VQRect(0, 0, 800 * 20, 600 * 20)), ExerciseTraces("400,300"));
}

// The design elements carry what the Studio reads of them: names, the sequence actions
// with prompts and property panels of every control kind, custom actions, text slots and
// media slots with their boxes; run as the analysis runs them, each action reports after
// its panel's default seconds (an entrance or a leaving 1 s, a still picture at once).
TEST(ThemeMovies, PlainThemeDesignElementsDescribeThemselves) {
    std::string text;
    for (const std::string& line : RunPlainTheme("describe.as", VQRect(0, 0, 800 * 20, 600 * 20), 24 * 40))
        if (line.rfind("report ", 0) != 0 && line.rfind("announce ", 0) != 0) text += line + "\n";
    EXPECT_EQ(text, ReadFile(fs::path(VQ_SOURCE_DIR) / "resources/tests/standins/describe_expected.txt"));
}

// The theme's own layout follows the stage: on a 16:9 stage the picker stays inside it.
TEST(ThemeMovies, PlainThemeLaysOutItsPickerOnAWideStage) {
    EXPECT_EQ(ExercisePlainTheme(VQRect(0, 0, 800 * 20, 450 * 20)), ExerciseTraces("400,225"));
}

// Each hostile theme does the wrong it is kept for: its movie built with a root script in
// place of its own that attaches its symbols and traces what a show would meet.
TEST(ThemeMovies, HostileThemesBreakTheContractAsTheySay) {
    struct Case {
        const char* name;
        const char* script;
        const char* traces;
        bool stopped;  // a script ran out of time
    };
    const Case cases[] = {
        {"missing_functions",
         "var a = attachMovie('BareActor', 'VQA1', 1); var p = attachMovie('VQPresentationPointPicker', 'p', 2);"
         "var s = attachMovie('VQSoundActor', 's', 3);"
         "trace([typeof(a), typeof(a.VQAddActor), typeof(a.VQRemoveActor), typeof(a.VQPreview), typeof(p.Show),"
         "typeof(p.Hide), typeof(p.SetBasePresentationPoint), typeof(p.SetCurrentPP), typeof(s.VQAddSound)]);",
         "movieclip,undefined,undefined,undefined,undefined,undefined,undefined,undefined,undefined\n", false},
        {"no_interval_id",
         "var a = attachMovie('LoneActor', 'VQA1', 1); trace(typeof(a.mSequenceIntervalID) + ' ' + typeof(a.VQAddActor));",
         "undefined function\n", false},
        {"cycle_next",
         "var h = {mPointID: 'h'}; var m = {mPointID: 'm'}; var t = {mPointID: 't'};"
         "h.mNext = m; m.mNext = t; m.mPrev = h; t.mPrev = m;"
         "var p = attachMovie('VQPresentationPointPicker', 'p', 1); p.SetBasePresentationPoint(h);"
         "trace(h.mNext.mPointID + t.mNext.mPointID + h.mPrev.mPointID);"
         "p.SetCurrentPP(m); p.Show(false); trace(m.mNext.mPointID + p.mSelectedPP.mPointID);",
         "hht\nhh\n", false},
        {"endless_frame",
         "attachMovie('EndlessActor', 'VQA1', 1); trace('attached'); var frames = 0;"
         "onEnterFrame = function () { if (++frames == 2) trace('still playing'); };",
         "attached\nstill playing\n", true},
    };
    fs::path hostile = ThemeSources() / "hostile";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string description = ReadFile(hostile / (std::string(c.name) + ".movie"));
        const std::string own = "script \"stop();\"";
        size_t at = description.find(own);
        ASSERT_NE(at, std::string::npos);
        description.replace(at, own.size(), std::string("script \"") + c.script + "\"");
        std::vector<uint8_t> bytes;
        try {
            bytes = VQMovieBuilder(hostile.string()).Build(description);
        } catch (const VQMovieError& e) {
            FAIL() << e.Line() << ": " << e.what();
        }
        fs::path path = fs::temp_directory_path() / (std::to_string(::getpid()) + "_" + c.name + ".swf");
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        ThemeSession session;
        auto limit = VQActionEngine::Get().GetTimeLimit();
        VQActionEngine::Get().SetTimeLimit(std::chrono::milliseconds(200));
        {
            VQHeadlessPlayer player;
            std::string error;
            EXPECT_TRUE(player.Load(path.string(), error)) << error;
            player.PlayFrames(4);
        }
        VQActionEngine::Get().SetTimeLimit(limit);
        fs::remove(path);
        std::string text;
        for (const std::string& line : session.sink.traces) text += line + "\n";
        EXPECT_EQ(text, c.traces);
        std::string reports;
        for (const std::string& report : session.sink.reports) reports += report + "\n";
        if (c.stopped) EXPECT_NE(reports.find("was stopped"), std::string::npos) << reports;
        else EXPECT_EQ(reports, "");
    }
}
