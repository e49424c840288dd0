/*
 * Class files are read, created and extended on disk, and the bytes written back are compared. The
 * first tests use VQClassFileLines directly, to show that breaks and encodings of the input come
 * out in one form. The later ones call the registered functions through the linked host:
 * VQCreateActorClass has to write the file first, since the container functions add their lines to
 * the marked blocks of an existing one. Every test works in its own temporary folder, made and
 * removed by the fixture.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "plugin/app/VQCorvantidePluginApp.h"
#include "plugin/classfile/VQClassFileLines.h"
#include "plugin/host/VQPluginFunctions.h"
#include "plugin/testhost/VQPluginTestHost.h"
#include "plugin/tests/unit/linked_host.h"

namespace {

namespace fs = std::filesystem;

enum class Encoding { kUtf8, kUtf8Bom, kUtf16le };

// The UTF-16 branch writes the mark FF FE and then each unit with its low byte first, so the euro
// sign, U+20AC, becomes AC 20. The UTF-8 forms differ only in the three mark bytes in front.
std::string Encode(const std::u16string& text, Encoding encoding) {
    std::string out;
    if (encoding == Encoding::kUtf16le) {
        out = "\xFF\xFE";
        for (char16_t c : text) {
            out.push_back(char(c & 0xFF));
            out.push_back(char(c >> 8));
        }
        return out;
    }
    if (encoding == Encoding::kUtf8Bom) out = "\xEF\xBB\xBF";
    return out + VQString(std::u16string_view(text)).ToUtf8();
}

// Binary mode keeps CR LF as it stands in the file, which the comparisons of breaks depend on.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream closes at the end of the statement, so the bytes are in the file before the
// caller loads it.
void WriteFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

class ClassFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side out of each other's folder.
        m_dir = fs::path(::testing::TempDir()) / ("vq_classfile_" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    fs::path m_dir;
};

}  // namespace

// Every line break of the author's file is one break, whatever its kind and encoding,
// and the file comes back as UTF-8 without a mark with CR LF breaks.
TEST_F(ClassFileTest, EveryLineBreakIsKeptInEveryEncoding) {
    struct Case {
        const char* what;
        std::u16string text;  // with "\n" standing for the break under test
        std::string golden;   // the file written back
    };
    const Case cases[] = {
        {"blank lines", u"class A\n\n\tvar x;\n\n\n}\n", "class A\r\n\r\n\tvar x;\r\n\r\n\r\n}\r\n"},
        {"no final break", u"a\nb", "a\r\nb\r\n"},
        {"leading break", u"\nfirst", "\r\nfirst\r\n"},
        {"non-ASCII", u"// caf\u00e9 \u20ac\n\nx", "// caf\xC3\xA9 \xE2\x82\xAC\r\n\r\nx\r\n"},
    };
    const std::pair<const char*, std::u16string> breaks[] = {{"LF", u"\n"}, {"CR LF", u"\r\n"}, {"CR", u"\r"}};
    const std::pair<const char*, Encoding> encodings[] = {
        {"UTF-8", Encoding::kUtf8}, {"UTF-8 with a mark", Encoding::kUtf8Bom}, {"UTF-16LE", Encoding::kUtf16le}};
    for (const Case& c : cases) {
        // Each text runs through three breaks and three encodings, and all nine forms must give
        // the same golden bytes.
        for (const auto& [breakName, lineBreak] : breaks) {
            for (const auto& [encodingName, encoding] : encodings) {
                std::u16string text;
                // Only the placeholder is swapped: with CR LF, "a\nb" becomes "a\r\nb".
                for (char16_t ch : c.text) text += ch == u'\n' ? lineBreak : std::u16string(1, ch);
                const fs::path path = m_dir / "A.as";
                WriteFile(path, Encode(text, encoding));
                VQClassFileLines lines;
                ASSERT_TRUE(lines.LoadFromFile(path.string()));
                // Saving goes over the file just loaded. A last line without a break gains one,
                // and a file that ends in a break gets no second.
                ASSERT_TRUE(lines.SaveToFile(path.string()));
                EXPECT_EQ(c.golden, ReadFile(path)) << c.what << ", " << breakName << ", " << encodingName;
            }
        }
    }
}

TEST_F(ClassFileTest, MixedBreaksEachCountOnce) {
    VQClassFileLines lines;
    // Six breaks close six lines, and no empty seventh line follows the last break.
    lines.ParseUtf16Text(u"a\r\n\nb\r\rc\n\r");
    std::vector<std::u16string> got;
    for (const VQString& line : lines.GetLines()) got.emplace_back(line.View());
    // CR LF, LF | CR, CR | LF, CR: "\n\r" is two breaks, "\r\n" one.
    EXPECT_EQ((std::vector<std::u16string>{u"a", u"", u"b", u"", u"c", u""}), got);
}

TEST_F(ClassFileTest, MissingOrEmptyFilesDoNotLoad) {
    VQClassFileLines lines;
    EXPECT_FALSE(lines.LoadFromFile((m_dir / "none.as").string()));
    WriteFile(m_dir / "empty.as", "");
    EXPECT_FALSE(lines.LoadFromFile((m_dir / "empty.as").string()));
    // A folder exists but has no text to load, so it is refused like the missing file.
    EXPECT_FALSE(lines.LoadFromFile(m_dir.string()));
}

// ---- the registered functions, through the host's conversions ----

namespace {

class ClassFileFunctionTest : public ClassFileTest {
protected:
    void SetUp() override {
        // The base fixture creates m_dir, which this override would otherwise skip; its TearDown
        // is inherited and still removes the folder.
        ClassFileTest::SetUp();
        m_host.InitWith(&LinkedInit);
    }
    VQPluginTestHost::Call Create(const fs::path& path, const std::u16string& name) {
        return m_host.Invoke(u"VQCreateActorClass", {m_host.String(path.u16string()), m_host.String(name)});
    }
    // A parent is given with its dot, as in "mHolder.", and an empty one puts the container
    // directly in the class. The third argument is the same "x" in each call made through here.
    VQPluginTestHost::Call Container(const char16_t* function, const fs::path& path, const std::u16string& member,
                                     const std::u16string& parent, bool doNotSave = false) {
        return m_host.Invoke(function, {m_host.String(path.u16string()), m_host.String(member), m_host.String(u"x"),
                                        m_host.String(parent), VQPluginTestHost::Boolean(doNotSave)});
    }
    // Splits at CR LF only. A lone LF stays inside its line, and text after the last break is
    // dropped: "a\r\nb" gives just "a".
    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> lines;
        size_t start = 0;
        for (size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2)
            lines.push_back(text.substr(start, at - start));
        return lines;
    }
    VQPluginTestHost m_host;
};

}  // namespace

TEST_F(ClassFileFunctionTest, ANewClassFileComesFromTheTemplate) {
    const fs::path path = m_dir / "Foo.as";
    VQPluginTestHost::Call call = Create(path, u"Foo");
    ASSERT_EQ(1, call.returned);
    EXPECT_EQ(VQ_HOST_TRUE, call.result);
    const std::string text = ReadFile(path);
    // Guards the substr further down, where size() - 3 would wrap round on a shorter text.
    ASSERT_GE(text.size(), 3u);
    EXPECT_NE("\xEF\xBB\xBF", text.substr(0, 3));
    const std::vector<std::string> lines = Lines(text);
    ASSERT_EQ(100u, lines.size());
    EXPECT_EQ("class Foo extends __VQActor", lines[0]);
    // Every line ends in CR LF: nothing is left after the last break, and no lone LF.
    EXPECT_EQ("}\r\n", text.substr(text.size() - 3));
    // One hundred LF in all, as many as there are CR LF lines, leaves no room for a lone one.
    EXPECT_EQ(100, std::count(text.begin(), text.end(), '\n'));
    for (const char* marker :
         {"// VQC_VARIABLES", "// VQC_INIT_VARIABLES", "// VQC_CALL_PROPERTY_METHODS", "// VQC_PROPERTY_METHODS"}) {
        int opening = 0, closing = 0;
        for (const std::string& line : lines) {
            // The leading slashes are part of the search, so "// VQC_VARIABLES" does not also
            // match the line of "// VQC_INIT_VARIABLES".
            if (line.find(marker) == std::string::npos) continue;
            // The opening line of a block ends in the class name and the closing one does not. The
            // length is tested first because size() - 4 would wrap on a short line.
            if (line.size() >= 4 && line.substr(line.size() - 4) == " Foo") ++opening;
            else ++closing;
        }
        EXPECT_EQ(1, opening) << marker;
        EXPECT_EQ(1, closing) << marker;
    }
    EXPECT_EQ(std::string::npos, text.find("##class_name##"));
}

TEST_F(ClassFileFunctionTest, ContainersAddTheirLinesOnce) {
    const fs::path path = m_dir / "Foo.as";
    ASSERT_EQ(VQ_HOST_TRUE, Create(path, u"Foo").result);
    VQPluginTestHost::Call media = Container(u"VQCreateMediaContainer", path, u"Logo", u"");
    EXPECT_EQ(1, media.returned);
    EXPECT_EQ(VQ_HOST_TRUE, media.result);
    std::string text = ReadFile(path);
    EXPECT_NE(std::string::npos, text.find("\tvar mLogo:MovieClip;\r\n"));
    EXPECT_NE(std::string::npos, text.find("\tvar mLogoContent:String;\r\n"));
    EXPECT_NE(std::string::npos,
              text.find("\t\tthis.mLogo.mContainer.attachMovie ( this.mLogoContent, \"mLogoContent\", 1 );\r\n"));
    // The 100 template lines grow to 112; the first 2 added are the declarations looked for above.
    EXPECT_EQ(100u + 2 + 1 + 1 + 8, Lines(text).size());
    // The same member again: refused, nothing added.
    EXPECT_EQ(VQ_HOST_FALSE, Container(u"VQCreateMediaContainer", path, u"Logo", u"").result);
    EXPECT_EQ(text, ReadFile(path));

    // Two text containers in one holder: the second holder line is refused.
    EXPECT_EQ(VQ_HOST_TRUE, Container(u"VQCreateTextContainer", path, u"Title", u"mHolder.").result);
    // False does not mean an untouched file here: mHolder is already declared, yet the other lines
    // for Name are written, as the checks below show. A repeated member, in contrast, adds
    // nothing.
    EXPECT_EQ(VQ_HOST_FALSE, Container(u"VQCreateTextContainer", path, u"Name", u"mHolder.").result);
    text = ReadFile(path);
    EXPECT_NE(std::string::npos, text.find("\t\tthis.mHolder.mName.mName.autoSize = \"center\";\r\n"));
    EXPECT_NE(std::string::npos, text.find("\t\t\tthis.mHolder.mName.mName.text = this.mNameContent;\r\n"));
}

TEST_F(ClassFileFunctionTest, TheDoNotSaveFlagLeavesTheFile) {
    const fs::path path = m_dir / "Foo.as";
    ASSERT_EQ(VQ_HOST_TRUE, Create(path, u"Foo").result);
    const std::string before = ReadFile(path);
    // The answer is still true, since the lines could be added; only the write is left out.
    EXPECT_EQ(VQ_HOST_TRUE, Container(u"VQCreateMediaContainer", path, u"Logo", u"", true).result);
    EXPECT_EQ(before, ReadFile(path));
}

TEST_F(ClassFileFunctionTest, FailuresAreReported) {
    // Too few arguments: the host hears of the failure, nothing is written.
    EXPECT_EQ(0, m_host.Invoke(u"VQCreateActorClass", {m_host.String((m_dir / "A.as").u16string())}).returned);
    EXPECT_EQ(0, m_host
                     .Invoke(u"VQCreateMediaContainer",
                             {m_host.String(u"a"), m_host.String(u"b"), m_host.String(u"c"), m_host.String(u"d")})
                     .returned);
    EXPECT_EQ(0, m_host.Invoke(u"VQCreateTextContainer", {}).returned);
    EXPECT_FALSE(fs::exists(m_dir / "A.as"));
    // An unreadable class file: false, and nothing is created.
    VQPluginTestHost::Call call = Container(u"VQCreateTextContainer", m_dir / "missing.as", u"T", u"");
    // A file that cannot be read is an answer of false, not a failed call as with too few
    // arguments.
    EXPECT_EQ(1, call.returned);
    EXPECT_EQ(VQ_HOST_FALSE, call.result);
    EXPECT_FALSE(fs::exists(m_dir / "missing.as"));
    // A folder that does not exist: the class cannot be written.
    EXPECT_EQ(VQ_HOST_FALSE, Create(m_dir / "no" / "Foo.as", u"Foo").result);
}

// Names go into ActionScript code: a name that is not an identifier (a dotted path of
// them for a class, and for a container's parent with a dot after it) answers false and
// writes nothing. A line break with a marker in a member's name used to add a marker
// line, so the next container's declarations went outside the real block.
TEST_F(ClassFileFunctionTest, NamesThatAreNotIdentifiersAreRefusedAndWriteNothing) {
    struct Case {
        std::u16string name;
        bool valid;
    };
    // A reserved word is refused as any part of a dotted name, not only as the whole. The last
    // name gives its length of 4, because a plain literal would end at the NUL and pass as "Foo".
    const Case classes[] = {
        {u"Foo", true},
        {u"com.example.Foo", true},
        {u"_a$1", true},
        {u"$", true},
        {u"", false},
        {u"../Logo", false},
        {u"Q\"m", false},
        {u"Foo\r\n// VQC_VARIABLES", false},
        {u"Foo extends X {}", false},
        {u"1Foo", false},
        {u"class", false},
        {u"com.class.Foo", false},
        {u"a..b", false},
        {u".Foo", false},
        {u"Foo.", false},
        {u"Caf\u00e9", false},
        {std::u16string(u"Foo\0", 4), false},
    };
    for (const Case& c : classes) {
        const fs::path path = m_dir / "C.as";
        // Removes what a valid name before this one wrote, so that the exists check speaks for
        // this call alone.
        fs::remove(path);
        const VQPluginTestHost::Call call = Create(path, c.name);
        // A refused name is still a call that succeeded; the refusal is in the result.
        ASSERT_EQ(1, call.returned);
        EXPECT_EQ(c.valid ? VQ_HOST_TRUE : VQ_HOST_FALSE, call.result) << VQString(c.name).ToUtf8();
        EXPECT_EQ(c.valid, fs::exists(path)) << VQString(c.name).ToUtf8();
    }

    const fs::path path = m_dir / "Foo.as";
    ASSERT_EQ(VQ_HOST_TRUE, Create(path, u"Foo").result);
    // A member is a single identifier, so "a.b" is refused here although a class name may have
    // dots.
    const Case members[] = {
        {u"../Logo", false},
        {u"Q\"m", false},
        {u"X\r\n// VQC_VARIABLES", false},
        {u"X\n\t// VQC_PROPERTY_METHODS", false},
        {u"a.b", false},
        {u"", false},
        {u"Lo go", false},
        {u"2nd", false},
        {u"var", false},
    };
    // A parent is split at its dots, and each part must be an identifier: "mHolder.." has an empty
    // part, and "this." names a reserved word.
    const Case parents[] = {
        {u"Q\"m.", false}, {u"../", false},       {u"mHolder.\r\n// VQC_VARIABLES", false},
        {u".", false},     {u"mHolder..", false}, {u"this.", false},
    };
    // Every refused call is compared with this text, so a partial write shows at the name that
    // caused it.
    const std::string before = ReadFile(path);
    for (const char16_t* function : {u"VQCreateMediaContainer", u"VQCreateTextContainer"}) {
        for (const Case& c : members) {
            const VQPluginTestHost::Call call = Container(function, path, c.name, u"");
            ASSERT_EQ(1, call.returned);
            EXPECT_EQ(VQ_HOST_FALSE, call.result) << VQString(c.name).ToUtf8();
            EXPECT_EQ(before, ReadFile(path)) << VQString(c.name).ToUtf8();
        }
        // The member name is valid in this loop, which leaves the parent as the only reason for a
        // refusal.
        for (const Case& c : parents) {
            EXPECT_EQ(VQ_HOST_FALSE, Container(function, path, u"Logo", c.name).result) << VQString(c.name).ToUtf8();
            EXPECT_EQ(before, ReadFile(path)) << VQString(c.name).ToUtf8();
        }
    }

    // Valid names still go in, inside their blocks: each marker still opens and closes once.
    EXPECT_EQ(VQ_HOST_TRUE, Container(u"VQCreateMediaContainer", path, u"Logo_2", u"").result);
    EXPECT_EQ(VQ_HOST_TRUE, Container(u"VQCreateTextContainer", path, u"$Title", u"mHolder.mInner.").result);
    const std::vector<std::string> lines = Lines(ReadFile(path));
    size_t open = 0, close = 0, holder = 0;
    // The first marker line goes to open and a later one to close: with markers at 5 and 20, open
    // is 5 and close is 20.
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find("// VQC_VARIABLES") == std::string::npos) continue;
        (open == 0 ? open : close) = i;
    }
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == "\tvar mHolder:MovieClip;") holder = i;
    // A missing declaration leaves holder at 0 and fails the first check; a missing closing marker
    // leaves close at 0 and fails the second.
    EXPECT_LT(open, holder);
    EXPECT_LT(holder, close);
}
