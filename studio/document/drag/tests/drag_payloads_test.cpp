/*
 * Runs the same checks over three drag payload formats, pairing for each the function that offers
 * an object with the one that reads its payload back. An offer returns an owned entry, whose bytes
 * must read as the object while the entry lives, and as null once it is gone or the bytes are
 * altered, cut short or read as another format. The last test forks and sends one payload per
 * format through a pipe, so the readers meet tokens of a process other than their own.
 */
#include "studio/document/drag/VQDragPayloads.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace VQDragPayloads;

// Each format with its offer and its reader, over a stand-in object (only its address is
// compared, never used).
struct Format {
    std::string name;
    std::function<std::unique_ptr<VQDragTokenEntry>(void*)> offer;
    std::function<void*(const void*, size_t)> read;
};

// The lambdas hide three pointer types behind void*, so the tests can compare addresses without
// knowing the class.
std::vector<Format> Formats() {
    return {
        {"theme asset", [](void* o) { return OfferThemeAsset(static_cast<VQCAsset*>(o)); },
         [](const void* d, size_t n) -> void* { return ReadThemeAsset(d, n); }},
        {"section", [](void* o) { return OfferSection(static_cast<VQPresentationSection*>(o)); },
         [](const void* d, size_t n) -> void* { return ReadSection(d, n); }},
        {"layout", [](void* o) { return OfferLayout(static_cast<VQPresentationLayout*>(o)); },
         [](const void* d, size_t n) -> void* { return ReadLayout(d, n); }},
    };
}

TEST(DragPayloads, EachFormatReadsItsOwnLiveObject) {
    int object = 0;
    for (const Format& f : Formats()) {
        auto entry = f.offer(&object);
        const VQDragToken::Bytes bytes = entry->Bytes();
        EXPECT_EQ(f.read(bytes.data(), bytes.size()), &object) << f.name;
        // The same token read as any other format is refused.
        for (const Format& other : Formats()) {
            // Formats() builds a new list on each call, so names, not addresses, tell the formats
            // apart and must stay distinct.
            if (other.name != f.name) {
                EXPECT_EQ(other.read(bytes.data(), bytes.size()), nullptr) << f.name;
            }
        }
    }
}

TEST(DragPayloads, ShortForgedAndStalePayloadsAreRefusedInEveryFormat) {
    int object = 0;
    for (const Format& f : Formats()) {
        VQDragToken::Bytes stale;
        {
            auto entry = f.offer(&object);
            const VQDragToken::Bytes bytes = entry->Bytes();
            for (size_t size = 0; size < 4; ++size) EXPECT_EQ(f.read(bytes.data(), size), nullptr) << f.name << size;
            EXPECT_EQ(f.read(bytes.data(), bytes.size() - 1), nullptr) << f.name;
            for (size_t byte = 0; byte < bytes.size(); ++byte) {
                VQDragToken::Bytes forged = bytes;
                // Flipping one bit guarantees a changed byte, whatever it held: 0x12 becomes 0x92.
                forged[byte] ^= 0x80;
                EXPECT_EQ(f.read(forged.data(), forged.size()), nullptr) << f.name << " byte " << byte;
            }
            // An address where the token belongs is no token.
            VQDragToken::Bytes address{};
            const auto value = reinterpret_cast<uintptr_t>(&object);
            // Lowest byte first: 0x1234 puts 0x34 at index 0 and 0x12 at index 1; the bytes past
            // the address stay zero.
            for (size_t i = 0; i < sizeof(value); ++i) address[i] = uint8_t(value >> (8 * i));
            EXPECT_EQ(f.read(address.data(), address.size()), nullptr) << f.name;
            EXPECT_EQ(f.read(address.data(), 4), nullptr) << f.name;
            stale = bytes;
        }
        EXPECT_EQ(f.read(stale.data(), stale.size()), nullptr) << f.name;
    }
}

TEST(DragPayloads, PayloadsOfAnotherProcessAreRefusedInEveryFormat) {
    const std::vector<Format> formats = Formats();
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeEnds[0]);
        int object = 0;
        bool written = true;
        // Holds the entries until the child exits, so each token is live in the child when its
        // bytes are sent.
        std::vector<std::unique_ptr<VQDragTokenEntry>> entries;
        for (const Format& f : formats) {
            entries.push_back(f.offer(&object));
            const VQDragToken::Bytes bytes = entries.back()->Bytes();
            written = written && write(pipeEnds[1], bytes.data(), bytes.size()) == ssize_t(bytes.size());
        }
        _exit(written ? 0 : 1);
    }
    // While the parent held a write end, read could not report end of file and would block if the
    // child died early.
    close(pipeEnds[1]);
    for (const Format& f : formats) {
        VQDragToken::Bytes received{};
        size_t got = 0;
        // A pipe read may return less than asked, and the payloads arrive back to back, so an
        // unfinished read would shift the later ones.
        while (got < received.size()) {
            const ssize_t n = read(pipeEnds[0], received.data() + got, received.size() - got);
            if (n <= 0) break;
            got += size_t(n);
        }
        ASSERT_EQ(got, received.size()) << f.name;
        EXPECT_EQ(f.read(received.data(), received.size()), nullptr) << f.name;
    }
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
