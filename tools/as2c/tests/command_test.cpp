// The as2c command: the movie is written on success; errors and refusals give status 1
// with the place on standard error and leave no movie; usage errors give status 2.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <sys/wait.h>

#include "swf/core/VQRenderDictionary.h"
#include "swf/movie/VQRenderSWFFilter.h"
#include "tests/As2cTestSupport.h"

namespace {
class As2cCommand : public As2cTest {
protected:
    // Runs as2c with the arguments; the exit status, standard error in `errors`.
    int As2c(const std::string& arguments, std::string* errors = nullptr) {
        // The log is overwritten by each run, so it holds the errors of the latest one only.
        std::string log = Dir() + "/stderr.txt";
        // The line goes through the shell, which splits it at blanks: paths passed in the
        // arguments must not contain any.
        int status = std::system((std::string(VQ_AS2C_PATH) + " " + arguments + " 2> " + log).c_str());
        if (errors) {
            std::ifstream in(log);
            *errors = std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        }
        // system() returns a wait status, not the exit code, so the code has to be taken out of
        // it. The -1 for a run that did not exit normally equals none of the statuses the tests
        // expect.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Out() const { return Dir() + "/out.swf"; }
};

TEST_F(As2cCommand, WritesTheMovieWithItsClassesAndSettings) {
    Write("src/main.as", "var g = new Greeter('x'); trace(g.hello());\n");
    Write("src/Greeter.as", "class Greeter { var n; function Greeter(n) { this.n = n; } "
                            "function hello() { return 'hello ' + n + ' ' + lib.Util.twice(2); } }\n");
    // The first lib is the class path folder given below, the second the package of lib.Util.
    // Greeter needs no class path entry, since it lies beside main.as.
    Write("lib/lib/Util.as", "class lib.Util { static function twice(x:Number):Number { return x * 2; } }\n");
    ASSERT_EQ(As2c("--version 7 --classpath " + Dir() + "/lib --size 320x240 --rate 12.5 -o " + Out() + " " + Dir() +
                   "/src/main.as"),
              0);
    std::ifstream in(Out(), std::ios::binary);
    std::vector<uint8_t> movie((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The header's first 8 bytes hold the signature, the version and the length; this check must
    // come before movie[3], the version, is read.
    ASSERT_GT(movie.size(), 8u);
    EXPECT_EQ(movie[3], 7);
    {
        auto* dictionary = new VQRenderDictionary;
        dictionary->SetRefCounted();
        dictionary->AddRef();
        VQRenderSWFFilter reader;
        EXPECT_TRUE(reader.LoadMemory(movie.data(), uint32_t(movie.size()), -1, nullptr, dictionary, nullptr, false));
        // The frame is measured in twips, 20 to a pixel: 320x240 becomes 6400 by 4800. The rate is
        // in 1/256 frames, so 12.5 becomes 3200, a value that would show a lost fraction.
        EXPECT_EQ(reader.GetFrameRect(), VQRect(0, 0, 320 * 20, 240 * 20));
        EXPECT_EQ(reader.GetFrameRate(), int32_t(12.5 * 256));
        dictionary->Release();
    }
    VQTestPlayer player;
    ASSERT_TRUE(player.LoadMovie(movie.data(), movie.size()));
    player.PlayFrames(1);
    EXPECT_EQ(player.GetTraces().Text(), "hello x 4\n");
}

TEST_F(As2cCommand, CompileErrorsGiveStatusOneAndThePlace) {
    Write("bad.as", "var a = 1;\nvar b = (a + ;\n");
    std::string errors;
    EXPECT_EQ(As2c("-o " + Out() + " " + Dir() + "/bad.as", &errors), 1);
    // The whole of standard error is compared, so nothing else may be printed. In 'var b = (a + ;'
    // the semicolon is the 14th character.
    EXPECT_EQ(errors, Dir() + "/bad.as:2:14: Unexpected ';' encountered.\n");
    EXPECT_FALSE(std::filesystem::exists(Out()));
}

TEST_F(As2cCommand, UnsupportedSourcesAreRefusedWithStatusOne) {
    Write("inline.as", "trace(1);\n@PCode {\n}\n");
    std::string errors;
    EXPECT_EQ(As2c("-o " + Out() + " " + Dir() + "/inline.as", &errors), 1);
    EXPECT_NE(errors.find("inline.as:2:1: Inline action blocks (@PCode) of another tool are not supported."),
              std::string::npos)
        << errors;
}

TEST_F(As2cCommand, UsageErrorsGiveStatusTwo) {
    Write("ok.as", "trace(1);\n");
    // In turn: no output, no source, an unknown version, a width of zero and an unknown option.
    // The source is given without its folder.
    for (const std::string& arguments : {std::string("ok.as"), "-o " + Out(), "--version 99 -o " + Out() + " ok.as",
                                         "--size 0x10 -o " + Out() + " ok.as", std::string("--frobnicate -o x.swf ok.as")})
        EXPECT_EQ(As2c(arguments), 2) << arguments;
    // The command line is well formed here and only the source is absent, which counts as a failed
    // compile, not as wrong usage.
    EXPECT_EQ(As2c("-o " + Out() + " " + Dir() + "/missing.as"), 1);
}
}  // namespace
