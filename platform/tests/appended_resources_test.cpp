/*
 * Exercises resources kept behind a program's image in the same file: composing them, finding them
 * by type and name, updating them on disk and refusing files whose footer or directory does not
 * add up. Most tests build a file with ComposeAppended over kAppendedImage, then open it from
 * memory or write it to a test folder and open it by path. The damage tests locate the footer and
 * directory with LayoutOf and overwrite values there with the Poke helpers. The last test applies
 * a long series of random changes and compares the result with a plain map after each step.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>

#include "platform/tests/platform_test_folder.h"
#include "platform/resources/VQAppendedResources.h"

namespace {

namespace fs = std::filesystem;
using Resources = VQAppendedResources;
using Bytes = std::vector<uint8_t>;

Bytes AppendedBytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A file that cannot be opened gives empty bytes, which then fail the comparison with the expected
// contents.
Bytes ReadAppendedFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary, so it is flushed and closed at the end of the statement and the next
// line can already open the file. An existing file is replaced whole.
void WriteAppendedFile(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// An image with resources appended, composed in memory.
Bytes ComposeAppended(const Bytes& image, const std::vector<Resources::Change>& changes) {
    Resources source;
    // The image must carry no resources yet; one that already has some would open as ok and fail
    // here.
    EXPECT_EQ(source.OpenBytes(image.data(), image.size()), Resources::Status::none);
    Bytes out;
    // Compose hands the file over piece by piece. Each piece is added at the end, and returning
    // true tells Compose to go on.
    EXPECT_TRUE(source.Compose(changes, [&](const void* data, size_t size) {
        out.insert(out.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        return true;
    }));
    return out;
}

// The literal is split because a hex escape takes every hex digit that follows: joined up, the "E"
// of "ELF" would be read as part of the escape.
const Bytes kAppendedImage = AppendedBytesOf("\x7f" "ELF the program's own image bytes");

TEST(AppendedResourcesTest, ResourcesAreFoundByTypeAndNameIgnoringCase) {
    // 300 bytes, so that the size limit of 299 further down falls exactly one short.
    Bytes record(300, 0xAB);
    Bytes file = ComposeAppended(kAppendedImage, {Resources::Put("_", "__", AppendedBytesOf("viewer file")),
                                                  Resources::Put("_", "___", record),
                                                  Resources::Put("Data", "Empty", {})});
    Resources r;
    ASSERT_EQ(r.OpenBytes(file.data(), file.size()), Resources::Status::ok);
    EXPECT_EQ(r.GetImageSize(), kAppendedImage.size());
    ASSERT_EQ(r.GetResources().size(), 3u);
    Bytes out;
    ASSERT_TRUE(r.Read("_", "__", out));
    EXPECT_EQ(out, AppendedBytesOf("viewer file"));
    ASSERT_TRUE(r.Read("_", "___", out));
    EXPECT_EQ(out, record);
    // Stored as "Data" and "Empty": both the type and the name are matched without regard to case.
    ASSERT_TRUE(r.Read("DATA", "empty", out));
    // Before this read the vector held the 300 bytes of the record, so an empty result also shows
    // that Read replaces what was there.
    EXPECT_TRUE(out.empty());
    // "_" is the beginning of both stored names of this type; only a whole name may match.
    EXPECT_FALSE(r.Read("_", "_", out));
    EXPECT_FALSE(r.Read("_", "___", out, 299));  // larger than the caller allows
    // The image is untouched at the front.
    EXPECT_TRUE(std::equal(kAppendedImage.begin(), kAppendedImage.end(), file.begin()));
}

TEST(AppendedResourcesTest, APlainFileHasNoneAndTheRunningProgramIsReadable) {
    Resources r;
    EXPECT_EQ(r.OpenBytes(kAppendedImage.data(), kAppendedImage.size()), Resources::Status::none);
    EXPECT_EQ(r.GetImageSize(), kAppendedImage.size());
    EXPECT_EQ(r.OpenBytes(nullptr, 0), Resources::Status::none);
    // The test program itself carries no resources, so all of its file counts as image.
    ASSERT_EQ(r.OpenRunningExecutable(), Resources::Status::none);
    EXPECT_EQ(r.GetImageSize(), fs::file_size("/proc/self/exe"));
    EXPECT_EQ(r.OpenFile("/nonexistent/file"), Resources::Status::unreadable);
    // A folder exists but is not a file that can be read, and gets the same answer as a missing
    // path.
    EXPECT_EQ(r.OpenFile("/tmp"), Resources::Status::unreadable);
}

TEST(AppendedResourcesTest, UpdatesAddReplaceAndRemoveInPlaceKeepingTheImageAndMode) {
    PlatformTestFolder folder;
    const std::string path = folder.File("show");
    WriteAppendedFile(path, kAppendedImage);
    // An unusual mode, so that a file newly created with default permissions could not match it by
    // chance.
    ASSERT_EQ(::chmod(path.c_str(), 0751), 0);

    ASSERT_TRUE(Resources::Update(path, path, {Resources::Put("_", "_", AppendedBytesOf("packed player")),
                                               Resources::Put("_", "___", AppendedBytesOf("record one"))}));
    // Kept resources stay in their order, a replaced one keeps its place.
    ASSERT_TRUE(Resources::Update(path, path, {Resources::Put("_", "___", AppendedBytesOf("record two, longer")),
                                               Resources::Put("_", "__", AppendedBytesOf("presentation")),
                                               Resources::Remove("_", "_"), Resources::Remove("_", "missing")}));
    Resources r;
    ASSERT_EQ(r.OpenFile(path), Resources::Status::ok);
    // The first update left "_" then "___". The second replaces "___" where it stands, adds "__"
    // at the end and drops "_", which leaves "___", "__". Removing the name "missing" does not
    // make the update fail.
    ASSERT_EQ(r.GetResources().size(), 2u);
    EXPECT_EQ(r.GetResources()[0].name, "___");
    EXPECT_EQ(r.GetResources()[1].name, "__");
    Bytes out;
    ASSERT_TRUE(r.Read("_", "___", out));
    EXPECT_EQ(out, AppendedBytesOf("record two, longer"));
    EXPECT_FALSE(r.Read("_", "_", out));
    Bytes whole = ReadAppendedFile(path);
    EXPECT_EQ(r.GetImageSize(), kAppendedImage.size());
    EXPECT_TRUE(std::equal(kAppendedImage.begin(), kAppendedImage.end(), whole.begin()));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask keeps the permission bits and drops the file type that st_mode also holds.
    EXPECT_EQ(st.st_mode & 07777, 0751u);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"show"});  // no new file left beside it

    // Removing the last resource gives back an image with an empty directory.
    ASSERT_TRUE(Resources::Update(path, path, {Resources::Remove("_", "__"), Resources::Remove("_", "___")}));
    // The status is ok and not none: an emptied set still has its footer, so the file is longer
    // than the bare image by exactly kFooterSize.
    ASSERT_EQ(r.OpenFile(path), Resources::Status::ok);
    EXPECT_TRUE(r.GetResources().empty());
    EXPECT_EQ(fs::file_size(path), kAppendedImage.size() + Resources::kFooterSize);
}

// The update is a new file renamed over the old one: a reader that has the old file open
// (the running program reading itself) keeps reading the old contents whole.
TEST(AppendedResourcesTest, AReaderOfTheOldFileIsNotDisturbedByAnUpdate) {
    PlatformTestFolder folder;
    const std::string path = folder.File("show");
    WriteAppendedFile(path, ComposeAppended(kAppendedImage, {Resources::Put("_", "___", Bytes(5000, 1))}));
    Resources before;
    ASSERT_EQ(before.OpenFile(path), Resources::Status::ok);
    ASSERT_TRUE(Resources::Update(path, path, {Resources::Put("_", "___", Bytes(10, 2))}));
    Bytes out;
    // The bytes are asked for only after the update. Old and new records differ in length and in
    // fill, so one cannot pass for the other.
    ASSERT_TRUE(before.Read("_", "___", out));
    EXPECT_EQ(out, Bytes(5000, 1));
    Resources after;
    ASSERT_EQ(after.OpenFile(path), Resources::Status::ok);
    ASSERT_TRUE(after.Read("_", "___", out));
    EXPECT_EQ(out, Bytes(10, 2));
}

TEST(AppendedResourcesTest, AnExecutableWithResourcesWrittenToANewFileStillRuns) {
    PlatformTestFolder folder;
    const std::string program = fs::exists("/bin/true") ? "/bin/true" : "/usr/bin/true";
    const std::string target = folder.File("true with resources");
    // Source and target differ here, so the system's program is only read and the result is a new
    // file.
    ASSERT_TRUE(Resources::Update(program, target, {Resources::Put("_", "_", Bytes(100000, 7))}));
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_NE(st.st_mode & 0100, 0u);  // the source's mode: still executable
    pid_t pid = fork();
    if (pid == 0) {
        // execl returns only when it fails. The child then leaves through _exit, which skips the
        // test program's own exit handlers, and 99 tells the parent that the program never
        // started.
        execl(target.c_str(), target.c_str(), static_cast<char*>(nullptr));
        _exit(99);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    Resources r;
    ASSERT_EQ(r.OpenFile(target), Resources::Status::ok);
    // The image ends where the original program ended, so none of the added 100000 bytes are
    // counted in it.
    EXPECT_EQ(r.GetImageSize(), fs::file_size(program));
}

// Positions in a composed file, for damaging it on purpose.
struct AppendedLayout {
    size_t footer;     // where the footer starts
    size_t directory;  // where the directory starts
};

// Expects an intact composed file of at least kFooterSize bytes. The footer is the last
// kFooterSize bytes, and the directory's position is the 8-byte number 24 bytes into it.
AppendedLayout LayoutOf(const Bytes& file) {
    AppendedLayout layout;
    layout.footer = file.size() - Resources::kFooterSize;
    uint64_t dir = 0;
    std::memcpy(&dir, file.data() + layout.footer + 24, 8);
    layout.directory = size_t(dir);
    return layout;
}

// The Poke helpers copy bytes, so the position needs no alignment, but it must leave room for the
// whole value inside the vector.
void Poke32(Bytes& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }
void Poke64(Bytes& b, size_t at, uint64_t v) { std::memcpy(b.data() + at, &v, 8); }
void Poke16(Bytes& b, size_t at, uint16_t v) { std::memcpy(b.data() + at, &v, 2); }

TEST(AppendedResourcesTest, EveryDamagedFooterOrDirectoryValueIsRefused) {
    // Two resources: "_"/"__" (10 bytes) then "_"/"___" (20 bytes). Directory entries:
    // 2+1 type, 2+2 name, 8 offset, 8 size = 23 bytes, then 2+1, 2+3, 8, 8 = 24.
    const Bytes good = ComposeAppended(kAppendedImage, {Resources::Put("_", "__", Bytes(10, 1)),
                                                        Resources::Put("_", "___", Bytes(20, 2))});
    const AppendedLayout at = LayoutOf(good);
    // In the first entry 2+1 bytes of type and 2+2 of name come before the offset, hence 7, and
    // the 8-byte offset puts the size at 15.
    const size_t firstOffset = at.directory + 7, firstSize = at.directory + 15;
    // The second entry starts at 23 and its name length follows 2+1 bytes of type, so it lies at
    // 26 and the name's first character at 28.
    const size_t secondNameLength = at.directory + 23 + 3;
    // Each case spoils one value. The directory is 23+24 = 47 bytes long, so 46 is one short. The
    // wrapping resource size is 2^64-9: added to the offset in 64 bits it gives the offset minus
    // 9, which would pass a check that merely compares the sum with the file's size.
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
    } cases[] = {
        {"another version", [&](Bytes& b) { Poke32(b, at.footer + 8, 2); }},
        {"count beyond the bound", [&](Bytes& b) { Poke32(b, at.footer + 12, Resources::kMaxResources + 1); }},
        {"count beyond the directory", [&](Bytes& b) { Poke32(b, at.footer + 12, 3); }},
        {"count short of the directory", [&](Bytes& b) { Poke32(b, at.footer + 12, 1); }},
        {"image beyond the directory", [&](Bytes& b) { Poke64(b, at.footer + 16, at.directory + 1); }},
        {"image past the first resource", [&](Bytes& b) { Poke64(b, at.footer + 16, kAppendedImage.size() + 1); }},
        {"directory beyond the end", [&](Bytes& b) { Poke64(b, at.footer + 24, uint64_t(1) << 62); }},
        {"directory size wrapping", [&](Bytes& b) { Poke64(b, at.footer + 32, ~uint64_t(0)); }},
        {"directory size short", [&](Bytes& b) { Poke64(b, at.footer + 32, 46); }},
        {"resource starting in the image", [&](Bytes& b) { Poke64(b, firstOffset, 0); }},
        {"resource size beyond the end", [&](Bytes& b) { Poke64(b, firstSize, 1u << 20); }},
        {"resource size wrapping", [&](Bytes& b) { Poke64(b, firstSize, ~uint64_t(0) - 8); }},
        {"resource offset beyond the end", [&](Bytes& b) { Poke64(b, firstOffset, uint64_t(1) << 40); }},
        {"name length beyond the directory", [&](Bytes& b) { Poke16(b, secondNameLength, 0xFFFF); }},
        {"empty name", [&](Bytes& b) { Poke16(b, secondNameLength, 0); }},
        {"control character in a name", [&](Bytes& b) { b[secondNameLength + 2] = 0; }},
    };
    Resources r;
    // The undamaged file must open first; otherwise the refusals below would prove nothing.
    ASSERT_EQ(r.OpenBytes(good.data(), good.size()), Resources::Status::ok);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case, so that damage does not pile up and a refusal belongs to the
        // one value changed.
        Bytes bad = good;
        c.damage(bad);
        EXPECT_EQ(r.OpenBytes(bad.data(), bad.size()), Resources::Status::damaged);
        // On the first case r still holds the two good resources, so a refused open must also drop
        // what an earlier one found.
        EXPECT_TRUE(r.GetResources().empty());
    }
    // Two resources of one name (names ignore case).
    Bytes twice = ComposeAppended(kAppendedImage, {Resources::Put("_", "ab", {}), Resources::Put("_", "AC", {})});
    ASSERT_EQ(r.OpenBytes(twice.data(), twice.size()), Resources::Status::ok);
    const size_t directory = LayoutOf(twice).directory;
    // The first entry takes 23 bytes, then come 2+1 for the type, 2 for the name length and the
    // "A", which puts the "C" at 29. Turning it into "B" gives "AB", the same name as "ab". The
    // pair is made by hand because putting "AB" after "ab" would replace it.
    ASSERT_EQ(twice[directory + 29], 'C');
    twice[directory + 29] = 'B';
    EXPECT_EQ(r.OpenBytes(twice.data(), twice.size()), Resources::Status::damaged);
}

TEST(AppendedResourcesTest, ADamagedFileIsNeverUpdated) {
    PlatformTestFolder folder;
    const std::string path = folder.File("show");
    Bytes bad = ComposeAppended(kAppendedImage, {Resources::Put("_", "___", Bytes(10, 1))});
    Poke32(bad, bad.size() - Resources::kFooterSize + 8, 9);  // unknown version
    WriteAppendedFile(path, bad);
    VQFileException error;
    EXPECT_FALSE(Resources::Update(path, path, {Resources::Put("_", "___", Bytes(3, 3))}, &error));
    EXPECT_EQ(error.m_cause, VQFileException::invalidFile);
    // Refusing is not enough: the damaged file must keep every byte it had.
    EXPECT_EQ(ReadAppendedFile(path), bad);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"show"});
    // Names that cannot be stored are refused before anything is written.
    WriteAppendedFile(path, kAppendedImage);
    EXPECT_FALSE(Resources::Update(path, path, {Resources::Put("", "x", {})}));
    EXPECT_FALSE(Resources::Update(path, path, {Resources::Put("_", std::string(256, 'n'), {})}));
    EXPECT_EQ(ReadAppendedFile(path), kAppendedImage);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"show"});
}

TEST(AppendedResourcesTest, ATruncatedFileNeverOpensWithItsResources) {
    const Bytes good = ComposeAppended(kAppendedImage, {Resources::Put("_", "__", Bytes(64, 1)),
                                                        Resources::Put("_", "___", Bytes(64, 2))});
    Resources r;
    // Tries every length from one byte short of the whole down to a single byte. Whether a cut
    // file counts as plain or as damaged is left open; it must just not open as ok.
    for (size_t cut = 1; cut < good.size(); ++cut) {
        auto status = r.OpenBytes(good.data(), good.size() - cut);
        ASSERT_NE(status, Resources::Status::ok) << cut;
    }
    // A file cut on disk is refused the same way.
    PlatformTestFolder folder;
    WriteAppendedFile(folder.File("cut"), Bytes(good.begin(), good.end() - 1));
    // With one byte gone the last kFooterSize bytes start one byte before the real footer, so no
    // footer is recognised and the file counts as a plain one.
    EXPECT_EQ(r.OpenFile(folder.File("cut")), Resources::Status::none);
}

// Random puts and removes, each applied by rewriting the previous file, checked step by
// step against a plain map of what the set should hold.
TEST(AppendedResourcesTest, RandomUpdatesAgreeWithTheModel) {
    // The fixed seed gives the same series on every run, so a failing step can be repeated.
    std::mt19937 random(20261215);
    const char* const names[] = {"_", "__", "___", "a", "B", "b"};  // "B" and "b" are one name
    auto folded = [](std::string name) {
        // The cast matters because tolower is undefined for negative values, which a plain char
        // can hold.
        for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
        return name;
    };
    std::map<std::string, Bytes> model;
    Bytes file = kAppendedImage;
    for (int step = 0; step < 300; ++step) {
        std::vector<Resources::Change> changes;
        const int count = 1 + int(random() % 3);
        // One to three changes go into a single Compose and may name the same resource twice. The
        // model takes them in order, so the later one has to win: a put of "B" followed by a
        // remove of "b" leaves nothing.
        for (int i = 0; i < count; ++i) {
            std::string name = names[random() % std::size(names)];
            // About one change in three is a removal, often of a name that is not there, which
            // must do no harm.
            if (random() % 3 == 0) {
                changes.push_back(Resources::Remove("_", name));
                model.erase(folded(name));
            } else {
                // 0 to 39 bytes of one value, so empty resources come up as well.
                Bytes bytes(random() % 40, uint8_t(random()));
                changes.push_back(Resources::Put("_", name, bytes));
                model[folded(name)] = bytes;
            }
        }
        Resources source;
        // The first step starts from the bare image, which opens as none, and later steps from a
        // composed file, which opens as ok; only damaged would be wrong.
        ASSERT_NE(source.OpenBytes(file.data(), file.size()), Resources::Status::damaged);
        Bytes next;
        ASSERT_TRUE(source.Compose(changes, [&](const void* data, size_t size) {
            next.insert(next.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
            return true;
        }));
        // The source was opened on the bytes in file, so the result is gathered in next and file
        // is replaced only when Compose has finished.
        file = std::move(next);
        Resources r;
        ASSERT_EQ(r.OpenBytes(file.data(), file.size()), Resources::Status::ok) << step;
        // Equal counts together with every model entry being found below mean that nothing extra
        // is left in the file.
        ASSERT_EQ(r.GetResources().size(), model.size()) << step;
        for (const auto& [name, bytes] : model) {
            Bytes out;
            ASSERT_TRUE(r.Read("_", name, out)) << step << " " << name;
            ASSERT_EQ(out, bytes) << step << " " << name;
        }
        // Each round starts from the previous output, so this would grow if an old directory or
        // footer were ever taken for part of the image.
        ASSERT_EQ(r.GetImageSize(), kAppendedImage.size());
    }
}

}  // namespace
