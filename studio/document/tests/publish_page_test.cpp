// The HTML page of a published SWF: its names, its colour, and what a standard HTML
// parser reads from it for file names with quotes, '<', spaces and non-Latin letters.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "document_test_support.h"
#include "studio/document/publish/VQFlashPage.h"
#include "studio/document/publish/VQPublishFlash.h"
#include "studio/document/publish/VQPublishImage.h"

using namespace doc_test;

// Checks the HTML page that goes with a published SWF at two levels. The first tests call the
// naming, colour and escaping functions directly with fixed strings; the last writes a real page
// for each awkward file name, has a Python script parse it and compares the script's whole report
// with text built from that name. A missing, extra or reordered report line therefore fails, and
// without python3 that last test is skipped.
TEST(PublishPageNames, ThePageIsNamedForTheMovieAndTheColourIsLowerCaseHex) {
    struct Case {
        const char* swf;
        const char* page;
        const char* title;
    };
    // Only one final lower-case ".swf" is dropped: "movie.swf.swf" keeps its first, and ".SWF"
    // stays in both page name and title.
    const Case cases[] = {
        {"/d/movie.swf", "/d/movie.html", "movie"},
        {"/d/movie", "/d/movie.html", "movie"},
        {"/d/movie.SWF", "/d/movie.SWF.html", "movie.SWF"},
        {"/d.x/movie", "/d.x/movie.html", "movie"},
        {"movie.swf.swf", "movie.swf.html", "movie.swf"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VQFlashPage::PagePath(c.swf), c.page) << c.swf;
        EXPECT_EQ(VQFlashPage::TitleName(c.swf).ToUtf8(), c.title) << c.swf;
    }
    // The low byte, FF here, is left out, and the leading zero of 0A is kept.
    EXPECT_EQ(VQFlashPage::ColorText(0x0AB005FF), "#0ab005");
}

TEST(PublishPageNames, ValuesCannotLeaveTheirAttributeOrScriptString) {
    EXPECT_EQ(VQFlashPage::EscapeHtml("a\"b'<c>&"), "a&quot;b&#39;&lt;c&gt;&amp;");
    // An HTML parser ends a script at "</script" even inside a string literal, so the angle
    // brackets are escaped too.
    EXPECT_EQ(VQFlashPage::EscapeScriptString("</script>'\\\""), "\\u003c/script\\u003e\\u0027\\u005c\\u0022");
    // A bare '#' or '?' would end the path, and a bare '%' could start an escape; the space stays
    // as it is.
    EXPECT_EQ(VQFlashPage::RelativeUrl("a%#?b c"), "./a%25%23%3Fb c");
}

namespace {

// What the checking script read from the page, or empty when python3 is missing.
std::string ReadPageWithParser(const std::string& page, const std::string& folder) {
    // The page under a plain name, so that no shell quoting is involved.
    const std::string plain = folder + "read.html";
    // Each name in the loop reuses this copy, so a second call would throw without overwriting.
    std::filesystem::copy_file(page, plain, std::filesystem::copy_options::overwrite_existing);
    const std::string output = folder + "read.txt";
    const std::string command =
        "python3 '" + std::string(VQ_PAGE_CHECK_SCRIPT) + "' '" + plain + "' > '" + output + "' 2>&1";
    const int status = std::system(command.c_str());
    const Bytes read = ReadAll(output);
    const std::string text(read.begin(), read.end());
    if (status != 0) ADD_FAILURE() << "the page does not parse: " << text;
    return text;
}

}  // namespace

TEST(PublishPage, EveryBranchNamesTheWrittenMovieWhateverItsName) {
    if (std::system("python3 -c 'import html.parser' > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3 is not installed";
    const std::string folder = TestFolder("page");
    // The b and e after \xbc are hex digits and would extend that escape, so they are written as
    // \x62\x65.
    const char* names[] = {"movie.swf", "movie", "Say \"hi\" <now>.swf", "it's a talk.swf",
                           "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e \xc3\xbc\x62\x65r.swf", "100% #1?.swf", "<b>&amp;"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const std::string swf = folder + name;
        VQPublishFailure failure;
        ASSERT_TRUE(VQPublishFlash::WriteFlashHtmlPage(swf, 0x0AB005FF, &failure)) << failure.reason.ToUtf8();
        const std::string title = VQFlashPage::TitleName(swf).ToUtf8();
        const std::string expected = std::string("script src\t./") + name + "\nscript movie\t./" + name +
                                     "\nparam movie\t./" + name + "\nembed src\t./" + name +
                                     "\ncharset\tutf-8\ntitle\t" + title + "\n";
        EXPECT_EQ(ReadPageWithParser(VQFlashPage::PagePath(swf), folder), expected);
    }
    std::filesystem::remove_all(folder);
}
