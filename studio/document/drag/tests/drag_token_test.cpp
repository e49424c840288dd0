/*
 * Checks the drag token and the table that maps its bytes back to a live object. An entry makes an
 * object known under a format for as long as the entry exists, and a lookup turns the entry's
 * bytes into the object or into null. The tests spoil one condition at a time (length, a field,
 * lifetime, format, process) and keep the rest valid, so a failure points at the condition that
 * was not enforced.
 */
#include "studio/document/drag/VQDragToken.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace {

constexpr std::string_view kFormat = "VQThemeAssetClipboardFormat";
constexpr std::string_view kOtherFormat = "VQPresentationSectionClipboardFormat";

TEST(DragToken, LiveObjectIsFoundByItsPayload) {
    int object = 7;
    VQDragTokenEntry entry(kFormat, &object);
    VQDragToken::Bytes bytes = entry.Bytes();
    EXPECT_EQ(VQDragTokenTable::Instance().LookupAs<int>(kFormat, bytes.data(), bytes.size()), &object);
}

TEST(DragToken, PayloadHoldsNoAddress) {
    int object = 7;
    VQDragTokenEntry entry(kFormat, &object);
    VQDragToken::Bytes bytes = entry.Bytes();
    auto address = reinterpret_cast<uintptr_t>(&object);
    // The window moves one byte at a time, so an address at an unaligned offset is caught too;
    // memcpy makes those unaligned reads legal.
    for (size_t i = 0; i + sizeof(address) <= bytes.size(); ++i) {
        uintptr_t word = 0;
        memcpy(&word, bytes.data() + i, sizeof(word));
        EXPECT_NE(word, address) << "at byte " << i;
    }
}

TEST(DragToken, PayloadOfAnyOtherLengthIsRefused) {
    int object = 7;
    VQDragTokenEntry entry(kFormat, &object);
    VQDragToken::Bytes bytes = entry.Bytes();
    // The longer payload starts with a complete live token, so only its length can be the reason
    // to refuse it.
    std::vector<uint8_t> longer(bytes.begin(), bytes.end());
    longer.push_back(0);
    for (size_t size : {size_t{0}, size_t{1}, size_t{2}, size_t{3}, VQDragToken::kSize - 1})
        EXPECT_EQ(VQDragTokenTable::Instance().Lookup(kFormat, bytes.data(), size), nullptr) << size;
    EXPECT_EQ(VQDragTokenTable::Instance().Lookup(kFormat, longer.data(), longer.size()), nullptr);
    // The size is right here, so the null pointer itself has to be noticed before any byte is
    // read.
    EXPECT_EQ(VQDragTokenTable::Instance().Lookup(kFormat, nullptr, VQDragToken::kSize), nullptr);
}

TEST(DragToken, ForgedFieldsAreRefused) {
    int object = 7;
    VQDragTokenEntry entry(kFormat, &object);
    struct Forgery {
        const char* what;
        size_t byte;
    };
    // Offsets 4 and 11 are the two ends of the random number, 12 and 19 those of the serial, so a
    // comparison that covers only part of a field fails here.
    for (Forgery forgery : {Forgery{"process id", 0}, Forgery{"random number", 4}, Forgery{"random number", 11},
                            Forgery{"serial", 12}, Forgery{"serial high byte", 19}}) {
        // A fresh copy each round keeps the forgeries from adding up; exactly one bit differs from
        // the live token.
        VQDragToken::Bytes bytes = entry.Bytes();
        bytes[forgery.byte] ^= 0x01;
        EXPECT_EQ(VQDragTokenTable::Instance().Lookup(kFormat, bytes.data(), bytes.size()), nullptr) << forgery.what;
    }
}

TEST(DragToken, StaleTokenIsRefusedAndNeverReused) {
    int first = 1;
    int second = 2;
    VQDragToken::Bytes stale;
    {
        VQDragTokenEntry entry(kFormat, &first);
        // The bytes are copied out because the entry ends with this block.
        stale = entry.Bytes();
    }
    EXPECT_EQ(VQDragTokenTable::Instance().Lookup(kFormat, stale.data(), stale.size()), nullptr);
    // A later object never answers to the gone one's serial.
    VQDragTokenEntry later(kFormat, &second);
    // Repeated with a live entry of the same format in the table, so the refusal does not depend
    // on the table being empty.
    EXPECT_EQ(VQDragTokenTable::Instance().Lookup(kFormat, stale.data(), stale.size()), nullptr);
    EXPECT_NE(later.Token().serial, VQDragToken::Parse(stale.data(), stale.size())->serial);
}

TEST(DragToken, TokenOfAnotherFormatIsRefused) {
    int object = 7;
    VQDragTokenEntry entry(kFormat, &object);
    VQDragToken::Bytes bytes = entry.Bytes();
    EXPECT_EQ(VQDragTokenTable::Instance().Lookup(kOtherFormat, bytes.data(), bytes.size()), nullptr);
}

TEST(DragToken, ProcessRandomIsDrawnAndNotZero) {
    EXPECT_NE(VQDragTokenTable::ProcessRandom(), 0u);
    EXPECT_EQ(VQDragTokenTable::ProcessId(), static_cast<uint32_t>(getpid()));
}

// A payload made by a second process, received here, and ours received there.
TEST(DragToken, PayloadFromAnotherProcessIsRefused) {
    int object = 7;
    // Created before the fork, so the child inherits a copy of the table with this entry in it.
    VQDragTokenEntry ours(kFormat, &object);
    int toParent[2];
    ASSERT_EQ(pipe(toParent), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(toParent[0]);
        int childObject = 8;
        VQDragTokenEntry theirs(kFormat, &childObject);
        VQDragToken::Bytes bytes = theirs.Bytes();
        ssize_t written = write(toParent[1], bytes.data(), bytes.size());
        // The parent's token names an object the child inherited, yet is not the child's.
        VQDragToken::Bytes parentBytes = ours.Bytes();
        bool refused = VQDragTokenTable::Instance().Lookup(kFormat, parentBytes.data(), parentBytes.size()) == nullptr;
        // _exit skips destructors and the rest of the inherited test run; the exit code carries
        // both child results to the parent.
        _exit(written == static_cast<ssize_t>(bytes.size()) && refused ? 0 : 1);
    }
    close(toParent[1]);
    VQDragToken::Bytes received{};
    ssize_t got = read(toParent[0], received.data(), received.size());
    close(toParent[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // Asserted only after waitpid, so a short read still leaves the child reaped.
    ASSERT_EQ(got, static_cast<ssize_t>(received.size()));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child accepted the parent's token";
    EXPECT_EQ(VQDragTokenTable::Instance().Lookup(kFormat, received.data(), received.size()), nullptr);
    // Parsing alone must refuse the foreign token, before any table is consulted.
    EXPECT_FALSE(VQDragToken::Parse(received.data(), received.size()).has_value());
}

}  // namespace
