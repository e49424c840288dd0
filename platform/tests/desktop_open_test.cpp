/*
 * Checks which addresses may be handed to an external opener and how that opener is started. A
 * table covers the address test alone; the second test runs a small script as the opener and reads
 * back what it received.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/desktop/VQDesktopOpen.h"
#include "platform/tests/platform_test_folder.h"

namespace {

TEST(DesktopOpenTest, OnlyFileAndWebAddressesWithoutControlCharactersAreHandedOn) {
    struct Case {
        const char* address;
        bool openable;
    } cases[] = {
        {"file:///opt/My%20Studio/Help/Studio/default.htm?publishing.htm", true},
        {"https://example.org/tutorials", true},
        {"http://example.org/", true},
        {"file://relative/default.htm", false},  // no absolute path
        {"--help", false},                        // would be an option of the opener
        {"javascript:alert(1)", false},
        {"ftp://example.org/", false},
        {"https://example.org/\nsecond", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(VQIsOpenableAddress(c.address), c.openable) << c.address;
    // /bin/true would start and succeed, so the false result must come from the address check.
    EXPECT_FALSE(VQDesktopOpenAddress("--help", "/bin/true"));
}

// The opener gets the address as its one argument, shell characters and all.
TEST(DesktopOpenTest, TheOpenerRunsWithTheAddressAsItsOneArgumentWithoutAShell) {
    PlatformTestFolder folder;
    const std::string log = folder.Path() + "/log";
    const std::string opener = folder.Path() + "/opener";
    // The script writes to a temporary name and renames it, so the polling below cannot read a
    // half-written line. "$#" records the argument count.
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" > '" << log << ".tmp'\nmv '" << log
                          << ".tmp' '" << log << "'\n";
    ::chmod(opener.c_str(), 0755);
    const std::string address = "file:///opt/a%20b/default.htm?x=$(touch%20" + folder.Path() + "/bad);y`z`";
    ASSERT_TRUE(VQDesktopOpenAddress(address, opener));
    std::string text;
    // The opener may finish after the call returns, so the log is polled for up to 200 times 25
    // ms, five seconds.
    for (int i = 0; i < 200 && text.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        std::ifstream in(log);
        std::getline(in, text);
    }
    EXPECT_EQ(text, "1|" + address);
    EXPECT_FALSE(std::ifstream(folder.Path() + "/bad").good());
    // An opener that cannot be started is reported to the caller.
    EXPECT_FALSE(VQDesktopOpenAddress("https://example.org/", folder.Path() + "/no-such-opener"));
}

}  // namespace
