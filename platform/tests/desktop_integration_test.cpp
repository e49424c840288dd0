/*
 * Checks how desktop programs are registered for one user, how the desktop databases are refreshed
 * and how the documents folder is found. Tests pass temporary folders in directly or through
 * environment variables, call the function, then read the resulting files back as text and search
 * them for whole lines or fragments. The environment belongs to the whole process, so tests that
 * change it must not run side by side in threads of one process. Each of them declares its folders
 * before the DesktopEnvironment, so the old values are back before the folders are removed.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/tests/platform_test_folder.h"
#include "platform/desktop/VQDesktopIntegration.h"
#include "platform/files/VQUserFolders.h"

namespace {

namespace fs = std::filesystem;

// Sets environment variables for one test and puts the old values back.
class DesktopEnvironment {
public:
    // The old value is copied before setenv runs, because the text getenv points to may change
    // with it. The name is kept as a bare pointer, so callers must pass one that outlives this
    // object; the tests pass string literals. Setting one name twice is allowed and records two
    // entries.
    void Set(const char* name, const std::string& value) {
        const char* old = std::getenv(name);
        m_saved.push_back({name, old ? old : "", old != nullptr});
        setenv(name, value.c_str(), 1);
    }
    // Undoing runs backwards so that a name set twice ends at its first value. With PATH set to
    // the tools folder and then to the data folder, the second entry puts the tools folder back
    // and the first then restores the original. Forwards, the tools folder would stay in PATH.
    ~DesktopEnvironment() {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->had) setenv(it->name, it->value.c_str(), 1);
            else unsetenv(it->name);
        }
    }

private:
    // The flag separates a variable that was unset from one that was set to an empty text; both
    // are saved with an empty value, but only the first must be removed again.
    struct Saved {
        const char* name;
        std::string value;
        bool had;
    };
    std::vector<Saved> m_saved;
};

// A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
// search in the caller and not as an exception.
std::string ReadDesktopText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Lists paths relative to the folder, so expectations need no temporary names. Folders are left
// out: an empty result means no files, not an untouched folder. Iteration order is unspecified,
// hence the sort.
std::vector<std::string> FilesUnder(const std::string& folder) {
    std::vector<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (!e.is_directory()) files.push_back(fs::relative(e.path(), folder));
    std::sort(files.begin(), files.end());
    return files;
}

TEST(DesktopIntegrationTest, RegisteringWritesTheEntryAndTheTypeIntoTheUsersDataFolderOnly) {
    PlatformTestFolder data, home;
    DesktopEnvironment env;
    env.Set("XDG_DATA_HOME", data.Path());
    env.Set("HOME", home.Path());
    ASSERT_TRUE(VQRegisterDesktopProgram(VQViewerDesktopProgram("/opt/corvantide/corvantide-viewer")));
    ASSERT_TRUE(VQRegisterDesktopProgram(VQProjectorDesktopProgram("/opt/corvantide/corvantide-projector")));
    // The comparison is of the full list, so a stray temporary file or an extra entry would fail
    // here as well as a missing one.
    EXPECT_EQ(FilesUnder(data.Path()),
              (std::vector<std::string>{"applications/corvantide-projector.desktop", "applications/corvantide-viewer.desktop",
                                        "mime/packages/corvantide-projector.xml", "mime/packages/corvantide-viewer.xml"}));
    EXPECT_TRUE(FilesUnder(home.Path()).empty());

    const std::string entry = ReadDesktopText(data.Path() + "/applications/corvantide-viewer.desktop");
    // Searching backwards from position 0 can only match at the very start, so this demands that
    // the header is the first line.
    EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u);
    // The newlines on both sides of the searched text make it match a complete line and not part
    // of a longer one.
    EXPECT_NE(entry.find("\nType=Application\n"), std::string::npos);
    EXPECT_NE(entry.find("\nExec=\"/opt/corvantide/corvantide-viewer\" %f\n"), std::string::npos);
    EXPECT_NE(entry.find("\nMimeType=application/x-corvantide-viewer-file;\n"), std::string::npos);
    const std::string mime = ReadDesktopText(data.Path() + "/mime/packages/corvantide-viewer.xml");
    EXPECT_NE(mime.find("<mime-type type=\"application/x-corvantide-viewer-file\">"), std::string::npos);
    EXPECT_NE(mime.find("<glob pattern=\"*.vqcv\"/>"), std::string::npos);
    // The magic: FF FE FF 04, then "vqcv" in UTF-16LE as two big-endian words.
    EXPECT_NE(mime.find("offset=\"0\" value=\"0xfffeff04\""), std::string::npos);
    // In UTF-16LE 'v' is 76 00 and 'q' is 71 00; read as one big-endian word these four bytes are
    // 0x76007100. The next word holds 'c' and 'v', 63 00 76 00.
    EXPECT_NE(mime.find("offset=\"4\" value=\"0x76007100\""), std::string::npos);
    EXPECT_NE(mime.find("offset=\"8\" value=\"0x63007600\""), std::string::npos);
    const std::string projectorMime = ReadDesktopText(data.Path() + "/mime/packages/corvantide-projector.xml");
    EXPECT_NE(projectorMime.find("<glob pattern=\"*.vqce\"/>"), std::string::npos);
    // The Projector's extension differs in its last letter, so its second word ends in 'e', 65 00,
    // where the Viewer's has 76 00.
    EXPECT_NE(projectorMime.find("offset=\"8\" value=\"0x63006500\""), std::string::npos);

    // Registering again replaces the files in place.
    ASSERT_TRUE(VQRegisterDesktopProgram(VQViewerDesktopProgram("/usr/bin/corvantide-viewer")));
    EXPECT_NE(ReadDesktopText(data.Path() + "/applications/corvantide-viewer.desktop").find("Exec=\"/usr/bin/corvantide-viewer\""),
              std::string::npos);
    EXPECT_EQ(FilesUnder(data.Path()).size(), 4u);
}

TEST(DesktopIntegrationTest, WithoutXdgDataHomeTheFilesGoUnderLocalShare) {
    PlatformTestFolder home;
    DesktopEnvironment env;
    // An empty XDG_DATA_HOME has to count as unset; taken literally it would give paths starting
    // at the root.
    env.Set("XDG_DATA_HOME", "");
    env.Set("HOME", home.Path());
    ASSERT_TRUE(VQRegisterDesktopProgram(VQViewerDesktopProgram("/opt/v")));
    EXPECT_TRUE(fs::exists(home.Path() + "/.local/share/applications/corvantide-viewer.desktop"));
    struct stat st {};
    ASSERT_EQ(::stat((home.Path() + "/.local/share/mime").c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(st.st_mode & 0777, 0700u);  // folders made for the user alone
}

// Exec arguments are quoted; inside the quotes '"', '`', '$' and '\' are escaped, '%' is
// doubled, and the whole value's backslashes are doubled once more.
TEST(DesktopIntegrationTest, ProgramPathsAreQuotedForTheExecLine) {
    // The expected texts are C++ literals, so each backslash in the file appears twice here. For
    // /opt/$HOME/v, quoting gives \$HOME and the second doubling \\$HOME, written with four
    // backslashes. A single backslash in a path becomes two, then four, written with eight.
    struct Case {
        std::string path;
        std::string exec;
    } cases[] = {
        {"/opt/a b/viewer", "Exec=\"/opt/a b/viewer\" %f"},
        {"/opt/$HOME/v", "Exec=\"/opt/\\\\$HOME/v\" %f"},
        {"/opt/say \"hi\"/v", "Exec=\"/opt/say \\\\\"hi\\\\\"/v\" %f"},
        {"/opt/`id`/v", "Exec=\"/opt/\\\\`id\\\\`/v\" %f"},
        {"/opt/back\\slash/v", "Exec=\"/opt/back\\\\\\\\slash/v\" %f"},
        {"/opt/100%/v", "Exec=\"/opt/100%%/v\" %f"},
        {"/opt/semi;colon&/v", "Exec=\"/opt/semi;colon&/v\" %f"},
    };
    for (const Case& c : cases) {
        std::string entry;
        ASSERT_TRUE(VQFormatDesktopEntry(VQViewerDesktopProgram(c.path), entry)) << c.path;
        // The closing newline also proves that nothing follows the %f.
        EXPECT_NE(entry.find("\n" + c.exec + "\n"), std::string::npos) << entry;
    }
}

TEST(DesktopIntegrationTest, PathsThatCannotBeWrittenAreRefusedAndNothingIsWritten) {
    PlatformTestFolder data;
    // The exception object is made anew for each path, so a cause left by an earlier refusal
    // cannot satisfy the check.
    for (const std::string path : {"relative/viewer", "", "/opt/new\nline", "/opt/tab\tv"}) {
        VQFileException error;
        EXPECT_FALSE(VQRegisterDesktopProgram(VQViewerDesktopProgram(path), data.Path(), &error));
        EXPECT_EQ(error.m_cause, VQFileException::badPath);
    }
    // The path is acceptable here, so the refusal has to come from the id, whose "../" would step
    // out of a folder if used in a file name.
    VQDesktopProgram odd = VQViewerDesktopProgram("/opt/v");
    odd.id = "../escape";
    EXPECT_FALSE(VQRegisterDesktopProgram(odd, data.Path()));
    EXPECT_TRUE(FilesUnder(data.Path()).empty());
}

// The databases are refreshed by running the tools directly with their folder as one
// argument, so a data folder with spaces and shell characters reaches them whole.
TEST(DesktopIntegrationTest, RefreshingRunsTheToolsWithoutAShell) {
    PlatformTestFolder tools, data;
    const std::string folder = data.Path() + "/my data $(x)";
    const std::string log = tools.Path() + "/log";
    for (const char* tool : {"update-mime-database", "update-desktop-database"}) {
        const std::string script = tools.Path() + "/" + tool;
        std::ofstream(script) << "#!/bin/sh\nprintf '%s|%s\\n' \"${0##*/}\" \"$*\" >> '" << log << "'\n";
        ::chmod(script.c_str(), 0755);
    }
    DesktopEnvironment env;
    env.Set("PATH", tools.Path());
    EXPECT_TRUE(VQRefreshDesktopDatabases(folder));
    // The log is read straight after the call, so the refresh must have waited for both tools.
    // Their order, MIME database first, is part of the expectation.
    EXPECT_EQ(ReadDesktopText(log), "update-mime-database|" + folder + "/mime\nupdate-desktop-database|" + folder +
                                        "/applications\n");
    // Tools that are not installed are skipped.
    env.Set("PATH", data.Path());
    // The data folder holds neither tool, and the refresh still counts as a success.
    EXPECT_TRUE(VQRefreshDesktopDatabases(folder));
}

// The shared-mime-info tool itself reads the type: its glob and magic land in the
// folder's databases.
TEST(DesktopIntegrationTest, TheMimeToolAcceptsTheType) {
    if (::access("/usr/bin/update-mime-database", X_OK) != 0) GTEST_SKIP() << "update-mime-database is not installed";
    PlatformTestFolder data;
    ASSERT_TRUE(VQRegisterDesktopProgram(VQViewerDesktopProgram("/opt/v"), data.Path()));
    ASSERT_TRUE(VQRefreshDesktopDatabases(data.Path()));
    // In globs2 the type and its pattern are separated by a colon, after a leading weight that the
    // search leaves out.
    EXPECT_NE(ReadDesktopText(data.Path() + "/mime/globs2").find("application/x-corvantide-viewer-file:*.vqcv"),
              std::string::npos);
    const std::string magic = ReadDesktopText(data.Path() + "/mime/magic");
    EXPECT_NE(magic.find("[60:application/x-corvantide-viewer-file]"), std::string::npos);
    // The compiled magic file holds raw bytes, not the hexadecimal text of the XML.
    EXPECT_NE(magic.find(std::string("\xff\xfe\xff\x04", 4)), std::string::npos);
}

}  // namespace

namespace {

// The Studio's documents are storage files: known by their extension alone, and the
// entry sits in the office menus.
TEST(DesktopIntegrationTest, TheStudioRegistersItsDocumentsByExtension) {
    // This test only formats into strings, so it needs neither a folder nor a changed environment.
    const VQDesktopProgram studio = VQStudioDesktopProgram("/opt/corvantide/corvantide-studio");
    std::string entry, mime;
    ASSERT_TRUE(VQFormatDesktopEntry(studio, entry));
    ASSERT_TRUE(VQFormatMimeTypeXml(studio, mime));
    EXPECT_NE(entry.find("Categories=Office;Presentation;\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("MimeType=application/x-corvantide-studio-document;\n"), std::string::npos) << entry;
    EXPECT_NE(mime.find("<glob pattern=\"*.vqcs\"/>"), std::string::npos) << mime;
    EXPECT_EQ(mime.find("<magic"), std::string::npos) << mime;
    // Compared with the accepted "Office;Presentation;", these are empty, lack the closing
    // semicolon, begin with one, contain an empty item, or contain a space.
    for (const char* bad : {"", "Office", ";Office;", "Office;;X;", "Office; X;"}) {
        // Only the categories differ from the program accepted above, so a refusal can come from
        // nothing else.
        VQDesktopProgram odd = studio;
        odd.categories = bad;
        EXPECT_FALSE(VQFormatDesktopEntry(odd, entry)) << bad;
    }
}

}  // namespace

// The user's documents folder: the one "user-dirs.dirs" names, else ~/Documents, else home.
TEST(DesktopIntegrationTest, TheDocumentsFolderIsTheOneTheUserNamedElseDocumentsElseHome) {
    PlatformTestFolder config, home;
    DesktopEnvironment env;
    env.Set("XDG_CONFIG_HOME", config.Path());
    env.Set("HOME", home.Path());
    // The configuration folder is still empty and home has no Documents folder, so both earlier
    // choices drop out.
    EXPECT_EQ(VQUserDocumentsFolder(), home.Path());
    fs::create_directories(home.Path() + "/Documents");
    EXPECT_EQ(VQUserDocumentsFolder(), home.Path() + "/Documents");
    fs::create_directories(home.Path() + "/Dokumente");
    // Each call truncates and rewrites the file, and the stream is closed before the lookup. The
    // changing answers therefore also require that the file is read again on each lookup.
    const auto named = [&](const std::string& line) {
        std::ofstream(config.Path() + "/user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                          << "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                                          << line << "\n";
        return VQUserDocumentsFolder();
    };
    EXPECT_EQ(named("XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\""), home.Path() + "/Dokumente");
    // An absolute path without $HOME is accepted too.
    EXPECT_EQ(named("XDG_DOCUMENTS_DIR=\"" + home.Path() + "/Dokumente\""), home.Path() + "/Dokumente");
    // A folder that is gone, the folder turned off ("$HOME/") or a line it cannot read:
    // ~/Documents serves.
    EXPECT_EQ(named("XDG_DOCUMENTS_DIR=\"$HOME/Gone\""), home.Path() + "/Documents");
    // "$HOME/" names a folder that exists, so existence alone must not decide: home itself is not
    // taken while ~/Documents is there.
    EXPECT_EQ(named("XDG_DOCUMENTS_DIR=\"$HOME/\""), home.Path() + "/Documents");
    EXPECT_EQ(named("XDG_DOCUMENTS_DIR=Dokumente"), home.Path() + "/Documents");
}
