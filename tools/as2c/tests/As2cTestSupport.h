#pragma once
// Helpers for the compiler tests: a temporary class path, compiling a script with the
// classes it uses, playing the movie on the stand-in player, and the disassembly of
// action bytes for readable comparisons.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "VQAs2Compiler.h"
#include "VQAs2MovieWriter.h"
#include "script/testing/VQActionDisassembler.h"
#include "script/testing/VQTestPlayer.h"

class As2cTest : public ::testing::Test {
public:
    static std::string Listing(const std::vector<uint8_t>& bytes) {
        return VQDisassembleActions(bytes.data(), int(bytes.size()));
    }

protected:
    As2cTest() {
        static std::atomic<int> counter{0};
        m_dir = std::filesystem::temp_directory_path() /
                ("as2c_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::create_directories(m_dir);
    }
    ~As2cTest() override { std::filesystem::remove_all(m_dir); }

    // Writes a source file (a class "a.b.C" goes to a/b/C.as) into the class path.
    void Write(const std::string& relative, const std::string& text) {
        std::filesystem::path path = m_dir / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    std::string Dir() const { return m_dir.string(); }

    // The movie of a script and the classes it uses; empty with `error` set on failure.
    std::vector<uint8_t> Movie(const std::string& script, int version = 8, std::string* error = nullptr) {
        VQAs2Compiler compiler(version, {Dir()});
        try {
            std::vector<uint8_t> frame = compiler.CompileScriptText((m_dir / "main.as").string(), script);
            VQAs2MovieSettings settings;
            settings.version = version;
            return VQAs2BuildMovie(settings, compiler.CompileClasses(), frame);
        } catch (const VQAs2Error& e) {
            std::string message = compiler.Describe(e);
            if (error) *error = message;
            else ADD_FAILURE() << message;
            return {};
        }
    }

    // What the compiled script traces, one line each; "<error>" when it does not compile.
    std::string Run(const std::string& script, int version = 8, int frames = 1) {
        std::vector<uint8_t> movie = Movie(script, version);
        if (movie.empty()) return "<error>";
        VQTestPlayer player;
        if (!player.LoadMovie(movie.data(), movie.size())) return "<unreadable>";
        player.PlayFrames(frames);
        for (const std::string& report : player.GetTraces().reports) ADD_FAILURE() << "engine: " << report;
        return player.GetTraces().Text();
    }

    // The compile error of a script, with its place relative to the class path ("" when
    // it compiles).
    std::string Error(const std::string& script, int version = 8) {
        std::string error;
        Movie(script, version, &error);
        std::string prefix = Dir() + "/";
        size_t at;
        while ((at = error.find(prefix)) != std::string::npos) error.erase(at, prefix.size());
        return error;
    }

    // The action block of a script alone.
    std::vector<uint8_t> Script(const std::string& script, int version = 8) {
        VQAs2Compiler compiler(version, {Dir()});
        try {
            return compiler.CompileScriptText("main.as", script);
        } catch (const VQAs2Error& e) {
            ADD_FAILURE() << compiler.Describe(e);
            return {};
        }
    }

    // The init actions of one class (by full name) that a script uses.
    std::vector<uint8_t> ClassActions(const std::string& script, const std::string& name, int version = 8) {
        VQAs2Compiler compiler(version, {Dir()});
        try {
            compiler.CompileScriptText("main.as", script);
            for (const VQAs2ClassBlock& block : compiler.CompileClasses())
                if (block.fullName == name) return block.actions;
        } catch (const VQAs2Error& e) {
            ADD_FAILURE() << compiler.Describe(e);
        }
        return {};
    }

private:
    std::filesystem::path m_dir;
};
