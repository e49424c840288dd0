// The public test movies of the corpus: every readable one reads into a dictionary and a
// root timeline, writes back, and reads again with the same tags and bodies (apart from
// the writer's listed forms, see tools/swfinfo/SwfRoundTrip.cpp); its dictionary stored
// in the document form reads back equal.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "swf/tests/MovieFixture.h"
#include "tools/swfinfo/SwfRoundTrip.h"
#include "tools/swfinfo/SwfTagList.h"

namespace {

namespace fs = std::filesystem;

// An absent corpus folder gives an empty list, which makes the caller skip instead of fail.
// Directory iteration has no fixed order, so the paths are sorted to keep reports the same from
// run to run.
std::vector<fs::path> CorpusMovies() {
    std::vector<fs::path> movies;
    std::error_code error;
    fs::path root(VQ_CORPUS_DIR);
    if (!fs::is_directory(root, error)) return movies;
    for (const auto& entry : fs::recursive_directory_iterator(root, error))
        if (entry.is_regular_file() && entry.path().extension() == ".swf") movies.push_back(entry.path());
    std::sort(movies.begin(), movies.end());
    return movies;
}

// Whether the header itself is one the reader must refuse.
bool HeaderIsInvalid(const Bytes& file) {
    // The checks below index up to byte 7, so a shorter file has to be turned away first.
    if (file.size() < 8) return true;
    std::string sig(file.begin(), file.begin() + 3);
    if (sig != "FWS" && sig != "CWS" && sig != "TFW") return true;
    // The top byte is widened before its shift because 0x80 or more shifted by 24 would not fit an
    // int. The 64-bit result keeps the addition below from wrapping for lengths near 0xFFFFFFFF.
    uint64_t length = uint32_t(file[4] | file[5] << 8 | file[6] << 16 | uint32_t(file[7]) << 24);
    // The smallest length accepted is 13: 12 + 8 = 20 is refused, 13 + 8 = 21 passes.
    return length + 8 < 21;
}

// The dictionary through the document form: same ids, tag codes and names, and every
// definition writes the same SWF record as the original.
std::string DocumentRoundTrip(LoadedMovie& movie) {
    Bytes document = WriteBytes([&](VQArchive& a) { movie.dictionary->Serialize(a); }, 0);
    VQRenderDictionary* loaded = new VQRenderDictionary;
    // This function holds its own reference until the Release at the end. Problems are therefore
    // carried in a string rather than returned early, which would leak the dictionary.
    loaded->SetRefCounted();
    loaded->AddRef();
    std::string problem;
    try {
        ReadBytes(document, [&](VQArchive& a) { loaded->Serialize(a); }, 0);
    } catch (const VQException& e) {
        // A read failure becomes text here, so control still reaches the Release.
        problem = std::string("document does not read: ") + e.what();
    }
    // The walk below visits only the original's ids, so a surplus definition in the loaded
    // dictionary shows up only in this count.
    if (problem.empty() && loaded->GetDefinitionCount() != movie.dictionary->GetDefinitionCount())
        problem = "definition count differs";
    // The first problem is kept; once one is set, the remaining visits return without comparing.
    movie.dictionary->ForEachDefinition([&](int32_t id, VQRenderDefinition* d) {
        VQRenderDefinition* other = loaded->GetDefinition(id);
        if (!problem.empty()) return;
        // The null test must come first, since the later operands dereference the looked-up
        // definition.
        if (!other || other->GetTagCode() != d->GetTagCode() || other->GetId() != d->GetId() ||
            WrittenBody(*other) != WrittenBody(*d))
            problem = "definition " + std::to_string(id) + " differs";
    });
    movie.dictionary->ForEachName([&](const VQString& name, int32_t id) {
        if (problem.empty() && loaded->LookupName(name) != id) problem = "name " + name.ToUtf8() + " differs";
    });
    loaded->Release();
    return problem;
}

}  // namespace

// Differences are collected and reported after the loop, so one bad movie does not hide the
// others. Only a file that cannot be read from disk stops the run.
TEST(SwfCorpus, EveryMovieReadsAndWritesBackIntact) {
    std::vector<fs::path> movies = CorpusMovies();
    if (movies.empty()) GTEST_SKIP() << "no corpus at " << VQ_CORPUS_DIR;
    int readable = 0, compressed = 0, plain = 0, truncated = 0;
    std::vector<std::string> failures;
    for (const fs::path& path : movies) {
        Bytes file;
        std::string error;
        ASSERT_TRUE(SwfReadFile(path.string(), file, error)) << error;
        SwfRoundTripResult result = SwfRoundTrip(file);
        std::string name = path.lexically_relative(VQ_CORPUS_DIR).string();
        // The listing and the reader agree on where a movie's data ends inside a tag.
        SwfRawMovie listing = SwfListTags(file);
        // Compared before the readable check, so movies the reader refuses are covered too. A
        // negative value counts as not truncated.
        if (listing.truncatedTag != result.truncatedTag)
            failures.push_back(name + ": the listing cuts at " + std::to_string(listing.truncatedTag) +
                               ", the reader at " + std::to_string(result.truncatedTag));
        if (result.truncatedTag >= 0) ++truncated;
        if (!result.readable) {
            // Refusing a movie is correct only when its header is invalid; any other refusal is a
            // failure.
            if (!HeaderIsInvalid(file)) failures.push_back(name + ": does not read");
            continue;
        }
        ++readable;
        (file[0] == 'C' ? compressed : plain)++;
        for (const std::string& d : result.differences) failures.push_back(name + ": " + d);
        LoadedMovie movie;
        movie.Load(file);
        std::string document = DocumentRoundTrip(movie);
        if (!document.empty()) failures.push_back(name + ": " + document);
    }
    for (const std::string& f : failures) ADD_FAILURE() << f;
    std::printf("corpus: %zu movies, %d readable (%d CWS, %d FWS), %d truncated\n", movies.size(), readable,
                compressed, plain, truncated);
    // These guard the corpus itself: without a movie of each kind, the loop would pass with that
    // path never exercised.
    EXPECT_GT(compressed, 0);
    EXPECT_GT(plain, 0);
    EXPECT_GT(truncated, 0);
}

TEST(SwfCorpus, SwfinfoToolListsAndRoundTrips) {
    fs::path movie = fs::path(VQ_CORPUS_DIR) / "swf" / "swf_length_too_short_no_end" / "test.swf";
    if (!fs::exists(movie)) GTEST_SKIP() << "no corpus movie " << movie;
    std::string tool = VQ_SWFINFO_PATH;
    // Standard error is merged into the output so messages can be searched as well. The result is
    // the raw wait status, good only for comparing with zero.
    auto run = [&](const std::string& args, std::string& out) {
        FILE* pipe = popen((tool + " " + args + " 2>&1").c_str(), "r");
        char buffer[4096];
        size_t n;
        while (pipe && (n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        return pipe ? pclose(pipe) : -1;
    };
    std::string listing, roundTrip, bad;
    EXPECT_EQ(run("'" + movie.string() + "'", listing), 0);
    EXPECT_NE(listing.find("signature FWS version 8"), std::string::npos) << listing;
    EXPECT_NE(listing.find("tagDoAction"), std::string::npos) << listing;
    EXPECT_EQ(run("--roundtrip '" + movie.string() + "'", roundTrip), 0) << roundTrip;
    EXPECT_NE(roundTrip.find("round trip equal"), std::string::npos);
    fs::path notSwf = fs::path(VQ_CORPUS_DIR) / "swf" / "swf_length_zero" / "test.swf";
    if (fs::exists(notSwf)) {
        EXPECT_NE(run("--roundtrip '" + notSwf.string() + "'", bad), 0);
        EXPECT_NE(bad.find("not a readable movie: the declared file length is below 13"), std::string::npos) << bad;
    }
}

TEST(SwfCorpus, SwfinfoReportsTruncationAndRefusesWhatIsNotAFile) {
    // The process id keeps test processes running at the same time out of each other's folder.
    fs::path folder = fs::temp_directory_path() / ("vq_swfinfo_" + std::to_string(getpid()));
    fs::create_directories(folder);
    auto run = [&](const std::string& args, std::string& out) {
        FILE* pipe = popen((std::string(VQ_SWFINFO_PATH) + " " + args + " 2>&1").c_str(), "r");
        char buffer[4096];
        size_t n;
        while (pipe && (n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        int status = pipe ? pclose(pipe) : -1;
        // The exit code is unpacked because this test tells 1 from 2. If the pipe never opened,
        // the status of -1 does not count as a normal exit and -1 is returned.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    // An uncompressed movie whose second tag runs past the data: without the reader's
    // report the round trip said "equal".
    Bytes tags;
    PutTag(tags, 28, {0x01, 0x00});
    PutShowFrame(tags);
    PutEnd(tags);
    Bytes movie = MakeMovie(1, tags);
    // End takes two bytes, so cutting three also removes the second byte of ShowFrame's header.
    // That tag starts at byte 25, the offset expected below.
    movie.resize(movie.size() - 3);
    fs::path cut = folder / "cut.swf";
    {
        FILE* f = std::fopen(cut.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(movie.data(), 1, movie.size(), f);
        std::fclose(f);
    }
    std::string listing, roundTrip, folderOut, missing;
    EXPECT_EQ(run("'" + cut.string() + "'", listing), 1);
    EXPECT_NE(listing.find("truncated: the data ends inside the tag at byte 25"), std::string::npos) << listing;
    EXPECT_EQ(run("--roundtrip '" + cut.string() + "'", roundTrip), 1);
    EXPECT_NE(roundTrip.find("truncated: the data ends inside the tag at byte 25"), std::string::npos) << roundTrip;
    // The newline is part of the search: only a line ending in the bare verdict is ruled out.
    EXPECT_EQ(roundTrip.find("round trip equal\n"), std::string::npos) << roundTrip;
    // A folder and a missing file: a message, not an abort.
    for (const char* mode : {"", "--roundtrip "}) {
        // The helper appends, so text left from the first mode would satisfy the second mode's
        // searches.
        folderOut.clear();
        missing.clear();
        EXPECT_EQ(run(std::string(mode) + "'" + folder.string() + "'", folderOut), 2) << mode;
        EXPECT_NE(folderOut.find("not a regular file"), std::string::npos) << folderOut;
        EXPECT_EQ(run(std::string(mode) + "'" + (folder / "none.swf").string() + "'", missing), 2) << mode;
        EXPECT_NE(missing.find("No such file"), std::string::npos) << missing;
    }
    fs::remove_all(folder);
}
