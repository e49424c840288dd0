// The SWF reader tells the theme author of tags no class takes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/messages/VQOutputSink.h"
#include "swf/movie/VQRenderSWFDef.h"
#include "swf/tests/MovieFixture.h"

namespace {

std::vector<std::string> g_reports;

bool CollectReport(void*, int level, const char16_t* text, uint32_t colour) {
    if (level == 2 && colour == VQOutput::kColourWarning) g_reports.push_back(VQString(text).ToUtf8());
    return true;
}

std::vector<std::string> ReportsOfMovie(const Bytes& tags, bool receiver = true) {
    g_reports.clear();
    VQOutput::SetReceiver(receiver ? &CollectReport : nullptr, nullptr);
    LoadedMovie movie;
    EXPECT_TRUE(movie.Load(MakeMovie(1, tags)));
    VQOutput::SetReceiver(nullptr, nullptr);
    return g_reports;
}

std::string Warning(int code, int length, const char* name) {
    return "*** WARNING: Unsupported Tag Found:   Tag ID = " + std::to_string(code) +
           "   Tag Length = " + std::to_string(length) + "   Tag Name = " + name + " \n";
}

}  // namespace

TEST(UnsupportedTags, TopLevelTagsAreReportedSilentOnesAreNot) {
    Bytes tags;
    PutTag(tags, 69, {8, 0, 0, 0});             // FileAttributes
    PutTag(tags, 24, {});                       // Protect: silent
    PutTag(tags, 58, {});                       // EnableDebugger: silent
    PutTag(tags, 77, {'<', 'x', '/', '>', 0});  // Metadata
    PutTag(tags, 90, {1, 2, 3});                // above the table: silent
    PutShowFrame(tags);
    PutEnd(tags);
    EXPECT_EQ(ReportsOfMovie(tags),
              (std::vector<std::string>{Warning(69, 4, "tagFileAttributes"), Warning(77, 5, "tagMetadata")}));
    // Without a receiver (the Studio) the same movie reads the same and reports nothing.
    EXPECT_TRUE(ReportsOfMovie(tags, false).empty());
}

TEST(UnsupportedTags, UndefinedCodeInsideASprite) {
    Bytes inner;
    PutTag(inner, 16, {7});  // no such tag
    PutShowFrame(inner);
    PutEnd(inner);
    Bytes body;
    PutU16(body, 1);  // sprite id
    PutU16(body, 1);  // frames
    body.insert(body.end(), inner.begin(), inner.end());
    Bytes tags;
    PutTag(tags, 39, body);
    PutShowFrame(tags);
    PutEnd(tags);
    EXPECT_EQ(ReportsOfMovie(tags), (std::vector<std::string>{Warning(16, 1, "** Undefined Tag **")}));
}

// A movie kept inside a document is parsed into a dictionary of its own: the author is told
// which (level 0, teal), and of the unsupported tags inside it.
TEST(EmbeddedMovies, EachParseIsReportedWithTheDefinitionsName) {
    Bytes tags;
    PutTag(tags, 69, {8, 0, 0, 0});
    PutShowFrame(tags);
    PutEnd(tags);
    const Bytes movie = MakeMovie(1, tags);
    std::vector<std::pair<int, std::string>> reports;
    VQOutput::SetReceiver(
        [](void* context, int level, const char16_t* text, uint32_t colour) {
            if (level == 2 || colour == VQOutput::kColourTeal)
                static_cast<std::vector<std::pair<int, std::string>>*>(context)->emplace_back(level,
                                                                                              VQString(text).ToUtf8());
            return true;
        },
        &reports);
    {
        VQRenderSWFDef embedded(3, nullptr, movie.data(), uint32_t(movie.size()), VQString(u"Intro"));
        embedded.Parse();
    }
    VQOutput::SetReceiver(nullptr, nullptr);
    const std::pair<int, std::string> loading{0, "Loading Embedded Movie: Intro\n"};
    const std::pair<int, std::string> tag{2, Warning(69, 4, "tagFileAttributes")};
    EXPECT_EQ(reports, (std::vector<std::pair<int, std::string>>{loading, tag, loading, tag}));
}
