// The start page's texts without a display: a folder too wide for its button is shortened.
#include <gtest/gtest.h>

#include <string>

#include "studio/shell/startpage/VQStartPageView.h"

namespace {

TEST(StartPageTextsTest, AFolderTooWideKeepsItsStartAndItsLastFolder) {
    // One pixel a character.
    const auto measure = [](const std::string& text) { return int32_t(text.size()); };
    struct Case {
        const char* folder;
        int32_t room;
        const char* shown;
    } cases[] = {
        {"/home/user/Documents", 100, "/home/user/Documents"},
        {"/home/user/Documents/Talks/2011", 20, "/home/user/.../2011"},
        {"/home/user/Documents/Talks/2011", 29, "/home/user/Documents/.../2011"},
        {"/home/user/Documents/Talks/2011", 5, "/.../2011"},
        {"/toolongforanyroom", 3, "/toolongforanyroom"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VQStartPageView::ShortenFolder(c.folder, c.room, measure), c.shown) << c.folder << " " << c.room;
}

}  // namespace
