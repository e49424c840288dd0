// Movies into levels and clips: the load queue, the confinement of script-chosen urls,
// and loads that fail.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "foundation/messages/VQOutputSink.h"
#include "player/tests/PlayerTestSupport.h"

namespace fs = std::filesystem;

namespace {
// A folder of its own for each test, removed afterwards.
class TempFolder {
public:
    TempFolder() {
        path = fs::temp_directory_path() / ("vq_player_test_" + std::to_string(::getpid()) + "_" + std::to_string(++s_count));
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempFolder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        std::ofstream out(path / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    fs::path path;

private:
    static inline int s_count = 0;
};

std::vector<uint8_t> TracingMovie(const char* text) {
    return VQBuildTestMovie({VQActionAssembler().Push(text).Trace().Bytes()});
}

// A movie with a clip named "target" that shows a rectangle.
struct MovieWithTarget {
    MovieWithTarget() : movie(1) {
        movie.Rectangle(2, VQRect(0, 0, 400, 400), 0xFF0000FF);
        VQRenderSpriteDef* sprite = movie.Sprite(1, 1);
        movie.Place(sprite, 0, 2, 1);
        movie.Place(movie.root, 0, 1, 1, "target");
    }
    TestMovie movie;
};

// That movie played for a frame, its loads looked up in the folder.
struct PlayingTarget {
    explicit PlayingTarget(const fs::path& folder) {
        player.SetBaseFolder(folder.string());
        player.Load(main.movie);
        player.Frames(1);
        target = dynamic_cast<VQPlayerMovieClip*>(player.Child(player.Root(), "target"));
    }
    MovieWithTarget main;
    TracingPlayer player;
    VQPlayerMovieClip* target = nullptr;
};
}  // namespace

TEST(Loading, AMovieLoadsIntoAClipFromTheAskingMoviesFolder) {
    TempFolder folder;
    folder.Write("child.swf", TracingMovie("child loaded"));
    PlayingTarget playing(folder.path);
    TracingPlayer& player = playing.player;
    VQPlayerMovieClip* target = playing.target;
    ASSERT_NE(target, nullptr);
    player.QueueLoadMovie(u"child.swf", target, 0);
    EXPECT_TRUE(target->HasFlag(VQPlayerDisplayObject::kLoading));
    player.Frames(2);
    EXPECT_EQ(player.TakeText(), "child loaded\n");
    // The clip keeps its place and name; its content and url are the movie's.
    EXPECT_EQ(player.Child(player.Root(), "target"), target);
    EXPECT_EQ(target->GetCharacterId(), -1);
    EXPECT_FALSE(target->HasFlag(VQPlayerDisplayObject::kLoading));
    EXPECT_EQ(target->m_bytesTotal, int64_t(TracingMovie("child loaded").size()));
    VQRenderActionObject url;
    ASSERT_TRUE(target->GetProperty(15, url));
    EXPECT_EQ(url.ToText().ToUtf8(), "file:///child.swf");
}

// Script-chosen urls never reach outside the asking movie's folder nor block or exhaust
// the player: each of these keeps the clip as it was. Without the confinement the player
// opened any path it was given (and hung on a FIFO, read a folder or a huge file whole).
TEST(Loading, ScriptUrlsAreConfinedToTheMoviesFolder) {
    TempFolder folder;
    TempFolder outside;
    outside.Write("outside.swf", TracingMovie("outside"));
    const fs::path movies = folder.path / "movies";
    fs::create_directories(movies / "folder.swf");
    {
        std::ofstream out(movies / "huge.swf", std::ios::binary);
    }
    fs::resize_file(movies / "huge.swf", uint64_t(VQRenderer::kMaxMovieFileSize) + 1);
    ASSERT_EQ(::mkfifo((movies / "fifo.swf").c_str(), 0600), 0);
    fs::create_symlink(outside.path / "outside.swf", movies / "link.swf");
    fs::create_directory_symlink(outside.path, movies / "away");
    std::vector<uint8_t> notAMovie(100, 'x');
    {
        std::ofstream out(movies / "text.swf", std::ios::binary);
        out.write(reinterpret_cast<const char*>(notAMovie.data()), std::streamsize(notAMovie.size()));
    }
    const std::string absolute = (outside.path / "outside.swf").string();
    const char* const urls[] = {"../../" , "../outside.swf", "fifo.swf", "folder.swf", "huge.swf", "link.swf",
                                "away/outside.swf", "text.swf", "file:///etc/passwd", "missing.swf"};
    PlayingTarget playing(movies);
    TracingPlayer& player = playing.player;
    VQPlayerMovieClip* target = playing.target;
    ASSERT_NE(target, nullptr);
    VQRenderDefinition* shown = target->GetDefinition();
    std::vector<std::string> all(std::begin(urls), std::end(urls));
    all.push_back(absolute);
    for (const std::string& url : all) {
        EXPECT_FALSE(player.LoadMovieIntoClip(VQString::FromUtf8(url), target)) << url;
        EXPECT_EQ(target->GetDefinition(), shown) << url;
        EXPECT_FALSE(player.LoadMovieIntoLevel(VQString::FromUtf8(url), 3)) << url;
    }
    EXPECT_EQ(player.GetLevelInstance(3), nullptr);
    player.Frames(1);
    EXPECT_EQ(player.TakeText(), "");
    EXPECT_TRUE(VQRenderer::ConfineUrl(u"sub/child.swf", "/movies") == "/movies/sub/child.swf");
    EXPECT_TRUE(VQRenderer::ConfineUrl(u"sub\\..\\child.swf", "/movies").empty());
}

// loadMovie("") empties the clip, whether it shows a symbol of the timeline or a loaded
// movie: its unload runs, its content goes (its size and bytes too), and it stays in its
// place, no longer loading (so drawn). Without the mend a clip of the timeline kept
// showing its symbol, and an unloaded clip kept its old size and bytes.
TEST(Loading, AnEmptyUrlEmptiesTheClip) {
    for (bool loaded : {false, true}) {
        TempFolder folder;
        folder.Write("child.swf", TracingMovie("child"));
        PlayingTarget playing(folder.path);
        TracingPlayer& player = playing.player;
        VQPlayerMovieClip* target = playing.target;
        ASSERT_NE(target, nullptr);
        if (loaded) {
            ASSERT_TRUE(player.LoadMovieIntoClip(u"child.swf", target));
        }
        player.Frames(1);
        VQActionAssembler handler;
        RunCodeOn(player.Root(), SetHandler(handler, "target", "onUnload", VQActionAssembler().Push("unload").Trace()));
        player.TakeText();
        player.QueueLoadMovie(u"", target, 0);
        EXPECT_TRUE(target->HasFlag(VQPlayerDisplayObject::kLoading)) << loaded;
        player.Frames(1);
        EXPECT_FALSE(target->HasFlag(VQPlayerDisplayObject::kLoading)) << loaded;
        EXPECT_EQ(target->GetDefinition(), nullptr) << loaded;
        EXPECT_EQ(target->GetChildren().GetHead(), nullptr) << loaded;
        VQRenderActionObject width;
        ASSERT_TRUE(target->GetMember(u"_width", width));
        EXPECT_EQ(width.Dereference()->ToNumber(), 0) << loaded;
        EXPECT_EQ(target->GetMovieBytes(true), 0) << loaded;
        EXPECT_EQ(target->GetMovieBytes(false), 0) << loaded;
        EXPECT_EQ(player.Child(player.Root(), "target"), target) << loaded;
        EXPECT_EQ(player.TakeText(), "unload\n") << loaded;
    }
}

// The old content's handlers go with it, the button events' as well; without the mend
// onPress, onRelease and the other button handlers survived the load.
TEST(Loading, AMovieLoadedIntoAClipClearsEveryEventHandler) {
    TempFolder folder;
    folder.Write("child.swf", TracingMovie("child"));
    PlayingTarget playing(folder.path);
    VQPlayerMovieClip* target = playing.target;
    ASSERT_NE(target, nullptr);
    std::vector<const char16_t*> names(std::begin(VQPlayerMovieClip::kEventHandlerNames),
                                       std::end(VQPlayerMovieClip::kEventHandlerNames));
    names.insert(names.end(), std::begin(VQRenderActionButton::kButtonHandlerNames),
                 std::end(VQRenderActionButton::kButtonHandlerNames));
    ASSERT_EQ(names.size(), 16u);
    for (const char16_t* name : names) target->SetMember(name, VQRenderActionObject(int32_t(1)));
    target->SetMember(u"kept", VQRenderActionObject(int32_t(2)));
    ASSERT_TRUE(playing.player.LoadMovieIntoClip(u"child.swf", target));
    for (const char16_t* name : names)
        EXPECT_EQ(target->FindOwnMember(name), nullptr) << VQString(name).ToUtf8() << " survived the load";
    // Other members stay: only the handlers belong to the old content.
    EXPECT_NE(target->FindOwnMember(u"kept"), nullptr);
}

// The old content's unload handler runs in the tick that loads the new movie; without the
// mend it waited for the next frame's scripts.
TEST(Loading, TheOldContentsUnloadRunsInTheTickThatLoads) {
    TempFolder folder;
    folder.Write("child.swf", TracingMovie("child"));
    MovieWithTarget main;
    VQActionAssembler code;
    SetHandler(code, "target", "onUnload", VQActionAssembler().Push("unload").Trace());
    main.movie.Script(main.movie.root, 0, code);
    TracingPlayer player;
    player.SetBaseFolder(folder.path.string());
    player.Load(main.movie);
    player.Frames(1);
    auto* target = dynamic_cast<VQPlayerMovieClip*>(player.Child(player.Root(), "target"));
    ASSERT_NE(target, nullptr);
    player.QueueLoadMovie(u"child.swf", target, 0);
    player.Frames(1);
    EXPECT_EQ(player.TakeText(), "unload\n");
    player.Frames(1);
    EXPECT_EQ(player.TakeText(), "child\n");
}

TEST(Loading, TwoLoadsOfALevelInOneFrameLoadBoth) {
    TempFolder folder;
    folder.Write("one.swf", TracingMovie("one"));
    folder.Write("two.swf", TracingMovie("two"));
    TestMovie movie(1);
    TracingPlayer player;
    player.SetBaseFolder(folder.path.string());
    player.Load(movie);
    player.Frames(1);
    player.QueueLoadMovieNum(u"one.swf", 2);
    player.QueueLoadMovieNum(u"two.swf", 2);
    player.Frames(2);
    // The first was placed and replaced before it played a frame.
    EXPECT_EQ(player.TakeText(), "two\n");
    VQPlayerDisplayObject* level = player.GetLevelInstance(2);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->GetName().ToUtf8(), "_level2");
    // Levels 0 and 1 are untouched by a load into level 2.
    EXPECT_NE(player.GetLevelInstance(0), nullptr);
}

// A load into level 0 that fails keeps the movie there and says so; the placing
// of an empty movie is kept for the deliberate unload (an empty url).
TEST(Loading, AFailedLevelLoadKeepsThePreviousLevel) {
    TempFolder folder;
    TestMovie movie(1);
    TracingPlayer player;
    player.SetBaseFolder(folder.path.string());
    VQPlayerMovieClip* level = player.Load(movie);
    player.Frames(1);
    EXPECT_FALSE(player.LoadMovieIntoLevel(u"missing.swf", 0));
    EXPECT_EQ(player.GetLevelInstance(0), level);
    EXPECT_FALSE(level->IsRemoved());
    // unloadMovieNum: the level shows an empty movie instead.
    EXPECT_TRUE(player.LoadMovieIntoLevel(u"", 0));
    VQPlayerDisplayObject* empty = player.GetLevelInstance(0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetCharacterId(), -1);
    // An empty level 0 does not stop the player from ticking.
    player.Frames(3);
}

TEST(Loading, LevelZeroLoadsResetTheScriptState) {
    TempFolder folder;
    folder.Write("next.swf", TracingMovie("next"));
    TestMovie movie(1);
    movie.Script(movie.root, 0, VQActionAssembler().Push(1000).DefineFunction("", {}, VQActionAssembler()).Push(2).Push("setInterval").CallFunction().Pop());
    TracingPlayer player;
    player.SetBaseFolder(folder.path.string());
    player.Load(movie);
    player.Frames(1);
    EXPECT_EQ(player.GetIntervals().size(), 1u);
    player.QueueLoadMovieNum(u"next.swf", 1);
    player.Frames(1);
    EXPECT_EQ(player.GetIntervals().size(), 1u);
    ASSERT_TRUE(player.LoadMovieIntoLevel(u"next.swf", 0));
    EXPECT_TRUE(player.GetIntervals().empty());
    // Every other level goes with a load into level 0.
    EXPECT_EQ(player.GetLevelInstance(1), nullptr);
    player.Frames(1);
    EXPECT_EQ(player.TakeText(), "next\n");
}

namespace {

// The reports a Designer's design would receive.
std::vector<std::string> g_reports;
bool CollectReport(void*, int level, const char16_t* text, uint32_t) {
    g_reports.push_back(std::to_string(level) + " " + VQString(text).ToUtf8());
    return true;
}

}  // namespace

// With a receiver (the Designer) each load says which movie it loads, by the url the
// script gave and, for a level, its number; without one nothing is said.
TEST(Loading, LoadsAreReportedToTheDesignersReceiver) {
    TempFolder folder;
    folder.Write("next.swf", TracingMovie("next"));
    PlayingTarget playing(folder.path);
    g_reports.clear();
    ASSERT_TRUE(playing.player.LoadMovieIntoLevel(u"next.swf", 2));
    EXPECT_TRUE(g_reports.empty());
    VQOutput::SetReceiver(&CollectReport, nullptr);
    EXPECT_TRUE(playing.player.LoadMovieIntoLevel(u"next.swf", 3));
    EXPECT_TRUE(playing.player.LoadMovieIntoClip(u"next.swf", playing.target));
    VQOutput::SetReceiver(nullptr, nullptr);
    EXPECT_EQ(g_reports,
              (std::vector<std::string>{"0 Loading Movie: next.swf at level_3\n", "0 Loading Movie: next.swf\n"}));
}
