/*
 * Checks the parts of sharing that need no server: the request and reply formats, the upload host
 * rules, the percentage and the account file. Most tests run a table of inputs through one
 * function and print the failing input. The settings tests name a store file that does not exist
 * and set the values themselves, while the account tests work in a temporary folder of their own,
 * so neither depends on the user's real configuration.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/settings/VQSettingsStore.h"
#include "studio/document/publish/sharing/VQShareRequest.h"
#include "studio/document/publish/sharing/VQSharingService.h"
#include "studio/document/publish/sharing/VQSharingUpload.h"

namespace {

TEST(ShareRequestTest, EncodingComplementsUtf8AndUsesUrlSafeBase64) {
    struct Case {
        const char16_t* text;
        const char16_t* encoded;
    };
    const Case cases[] = {
        {u"abc", u"np2c"},  // 9E 9D 9C
        {u"ab", u"np0="},   // padded
        {u"abcdef", u"np2cm5qZ"},
        {u"h\u00E9llo", u"lzxWk5OQ"},  // UTF-8 first
        {u"a:b%s", u"nsWd2ow="},
        {u"a", u""},       // four characters do not fit into three bytes
        {u"\u65E5", u""},  // nor do three UTF-8 bytes of one character
        {u"", u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EncodeShareRequest(VQString(c.text)), VQString(c.encoded)) << VQString(c.text).ToUtf8();
        // An empty expected text means that nothing was encoded, so there is nothing to decode
        // back.
        if (c.encoded[0] != 0) {
            EXPECT_EQ(DecodeShareRequest(VQString(c.encoded)), VQString(c.text));
        }
    }
    // '-' and '_' where standard base64 has '+' and '/' (FB FE FE, the bytes complemented).
    EXPECT_EQ(EncodeShareRequest(VQString(u"\x04\x01\x01")), VQString(u"-_7-"));
}

// Each text breaks a rule: a length that is no multiple of four, the standard alphabet's '+' and
// '/', a character after padding, three padding signs (which leave less than one byte), and
// padding before the last group.
TEST(ShareRequestTest, DecodingRefusesWhatIsNotTheServicesBase64) {
    for (const char16_t* text : {u"np2", u"n+2c", u"np/c", u"np=c", u"n===", u"np==np2c"})
        EXPECT_TRUE(DecodeShareRequest(VQString(text)).IsEmpty()) << VQString(text).ToUtf8();
}

TEST(ShareRequestTest, RequestsJoinTheFieldsAsTyped) {
    VQShareUploadFields fields;
    // The colon and the percent sequences must come through unchanged: the title is neither
    // escaped nor used as a format.
    fields.title = u"Sales: 100%s";
    fields.description = u"Q3 %d";
    fields.widthPixels = 640;
    fields.heightPixels = 480;
    // Expected in decimal: FF8000 is 255 x 65536 + 128 x 256 = 16744448.
    fields.backgroundColour = 0x00FF8000;
    // Above the largest signed 32-bit number, so a size printed as signed would come out negative.
    fields.swfBytes = 4000000000u;
    fields.pngBytes = 12;
    EXPECT_EQ(FormatShareUploadRequest(u"acct", u"0a0b0c0d-0001-0002", fields),
              VQString(u"acct:0a0b0c0d-0001-0002:Sales: 100%s:Q3 %d:640:480:16744448:4000000000:12"));
    // A status request has the same nine fields as an upload request, with both texts empty and
    // the five numbers zero.
    EXPECT_EQ(FormatShareStatusRequest(u"acct", u"id"), VQString(u"acct:id:::0:0:0:0:0"));
}

TEST(ShareRequestTest, ReplyGivesTheFirstAnswerAndTheErrorLines) {
    // The first answer stands in the middle of a line and still counts. The second, which decodes
    // to "ab", must not replace it. The lines after the error marker are collected, with their CR
    // LF endings reduced to LF.
    const std::string body =
        "<html>\r\nfirst VQServerResponse:np2c\r\nVQServerResponse:np0=\r\nVQErrorsResponse:\r\n"
        "Bad title\r\nBad size\n";
    const VQShareReply reply = ParseShareReply(body);
    EXPECT_TRUE(reply.hasLines);
    EXPECT_TRUE(reply.hasAnswer);
    EXPECT_EQ(reply.answer, VQString(u"abc"));
    EXPECT_EQ(reply.errorText, VQString(u"Bad title\nBad size\n"));

    // An empty body and a page without an answer are told apart, because the upload reports them
    // with different messages.
    EXPECT_FALSE(ParseShareReply("").hasLines);
    const VQShareReply noAnswer = ParseShareReply("<html></html>\n");
    EXPECT_TRUE(noAnswer.hasLines);
    EXPECT_FALSE(noAnswer.hasAnswer);
    EXPECT_TRUE(noAnswer.errorText.IsEmpty());
}

// Splitting at the first four colons leaves later ones in the name, so the last field of
// "ftp.example.com:990:user:pw:a:b" is "a:b". An empty port means 990, whereas an empty host,
// password or name is refused. The port must be a whole number from 1 to 65535: 0, 65536 and "2x"
// fail.
TEST(ShareRequestTest, UploadAnswerSplitsAtTheFirstFourColons) {
    struct Case {
        const char* answer;
        VQShareAnswerParse parse;
        uint16_t port;
        const char* password;
        const char* name;
    };
    const Case cases[] = {
        {"ftp.example.com:2121:user:pw:share1", VQShareAnswerParse::kComplete, 2121, "pw", "share1"},
        {"ftp.example.com::user:pw:share1", VQShareAnswerParse::kComplete, 990, "pw", "share1"},
        {"ftp.example.com:990:user:pw:a:b", VQShareAnswerParse::kComplete, 990, "pw", "a:b"},
        {"ftp.example.com:21:user:pw", VQShareAnswerParse::kTooFewFields, 0, "", ""},
        {"true", VQShareAnswerParse::kTooFewFields, 0, "", ""},
        {":21:user:pw:share1", VQShareAnswerParse::kEmptyField, 0, "", ""},
        {"h:21:user::share1", VQShareAnswerParse::kEmptyField, 0, "", ""},
        {"h:21:user:pw:", VQShareAnswerParse::kEmptyField, 0, "", ""},
        {"h:65536:user:pw:n", VQShareAnswerParse::kBadPort, 0, "", ""},
        {"h:0:user:pw:n", VQShareAnswerParse::kBadPort, 0, "", ""},
        {"h:2x:user:pw:n", VQShareAnswerParse::kBadPort, 0, "", ""},
    };
    for (const Case& c : cases) {
        VQShareUploadAnswer answer;
        EXPECT_EQ(ParseShareUploadAnswer(VQString::FromUtf8(c.answer), answer), c.parse) << c.answer;
        // After a failed parse the fields are not compared, so the other columns of those rows are
        // mere fillers.
        if (c.parse != VQShareAnswerParse::kComplete) continue;
        EXPECT_EQ(answer.host, "ftp.example.com");
        EXPECT_EQ(answer.port, c.port) << c.answer;
        EXPECT_EQ(answer.user, "user");
        EXPECT_EQ(answer.password, c.password);
        EXPECT_EQ(answer.name, c.name);
    }
}

TEST(SharingServiceTest, SettingsNameTheServiceAndItsUploadHosts) {
    VQSettingsStore store("/nonexistent/settings");
    const VQString profile = u"Software\\Velquar\\Corvantide\\2011\\Studio";
    const VQString key = u"Software\\Velquar\\Corvantide\\2011\\Studio\\Sharing";
    VQSharingService none = VQSharingService::FromSettings(store, profile);
    EXPECT_FALSE(none.IsUsable());  // nothing is built in
    EXPECT_FALSE(none.IsAllowedUploadHost("localhost"));

    store.SetText(key, u"ServiceUrl", u"https://share.example.com/");
    // Covers the separators (semicolon, comma, blank), capital letters and a leading dot, which is
    // dropped from the entry.
    store.SetText(key, u"UploadHosts", u"Example.com; upload.other.org,.third.net");
    store.SetText(key, u"CAFile", u"/etc/company-ca.pem");
    const VQSharingService service = VQSharingService::FromSettings(store, profile);
    EXPECT_TRUE(service.IsUsable());
    // The slash at the end of the configured address must not be doubled when the path is added.
    EXPECT_EQ(service.RequestUrl(), "https://share.example.com/Customer/ProcessUpload.aspx");
    EXPECT_EQ(service.caFile, "/etc/company-ca.pem");
    struct Case {
        const char* host;
        bool allowed;
    };
    // An entry allows itself and the names below it, where a dot must come before the entry:
    // "a.b.example.com" passes, "badexample.com" does not, although both end in "example.com". The
    // parent of an entry, here "other.org", is not allowed.
    const Case cases[] = {
        {"example.com", true},     {"FTP.EXAMPLE.COM", true},   {"a.b.example.com", true},
        {"badexample.com", false}, {"example.com.evil", false}, {"upload.other.org", true},
        {"other.org", false},      {"x.third.net", true},       {"", false},
        {"example.com.", false},
    };
    for (const Case& c : cases) EXPECT_EQ(service.IsAllowedUploadHost(c.host), c.allowed) << c.host;

    // The service is read from the store again, as the object made above keeps the address it was
    // given.
    store.SetText(key, u"ServiceUrl", u"http://share.example.com");
    EXPECT_FALSE(VQSharingService::FromSettings(store, profile).IsUsable());  // never in clear text
}

// The upload host goes into the FTPS address: only a whole host name (or a listed
// address) may pass, never one whose user, port, path or fragment part names another.
TEST(SharingServiceTest, UploadHostMustBeAPlainNameOnTheListOrBelowOne) {
    VQSharingService service;
    service.uploadHosts = {"localhost", "example.com", "127.0.0.1"};
    struct Case {
        // A std::string, so that a host can hold a zero byte. The row with "localhost\0.evil"
        // passes its length, 9 + 1 + 5 = 15, because a plain literal would end at the zero and
        // leave the allowed "localhost".
        std::string host;
        std::string checked;  // empty: refused
    };
    const Case cases[] = {
        {"localhost", "localhost"},
        {"LocalHost", "localhost"},
        {"ftp.example.com", "ftp.example.com"},
        {"a-1.b2.Example.COM", "a-1.b2.example.com"},
        {"127.0.0.1", "127.0.0.1"},
        // A listed name followed by a path, a fragment or a port; a user before it.
        {"127.0.0.1/x.localhost", ""},
        {"evil.com#.localhost", ""},
        {"evil.com?.localhost", ""},
        {"evil.com\\.localhost", ""},
        {"user@localhost", ""},
        {"user:pw@localhost", ""},
        {"localhost:2121", ""},
        {"[::1]", ""},
        // Not below a listed name: a longer label, another name, an address not listed.
        {"xlocalhost", ""},
        {"badexample.com", ""},
        {"example.com.evil", ""},
        {"127.0.0.2", ""},
        {"10.0.0.1", ""},
        {"x.127.0.0.1", ""},
        // Addresses written any way but the dotted quad.
        {"127.1", ""},
        {"0x7f.0.0.1", ""},
        {"0177.0.0.1", ""},
        {"2130706433", ""},
        {"127.0.0.1.", ""},
        // Escapes, blanks, control and non-ASCII characters.
        {"%6cocalhost", ""},
        {"evil.com%2elocalhost", ""},
        {"local host", ""},
        {"localhost\r\n", ""},
        {std::string("localhost\0.evil", 15), ""},
        {"l\xD0\xBE"
         "calhost",
         ""},
        // Empty labels, hyphens at a label's ends, lengths; a trailing dot is refused.
        {"", ""},
        {".", ""},
        {".localhost", ""},
        {"a..localhost", ""},
        {"localhost.", ""},
        {"-a.localhost", ""},
        {"a-.localhost", ""},
        {std::string(63, 'a') + ".localhost", std::string(63, 'a') + ".localhost"},
        {std::string(64, 'a') + ".localhost", ""},
        {std::string(250, 'a') + ".example.com", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(service.CheckUploadHost(c.host), c.checked) << c.host;
        // Both functions must agree: a host is allowed exactly when the check returns a name for
        // it.
        EXPECT_EQ(service.IsAllowedUploadHost(c.host), !c.checked.empty()) << c.host;
    }
    // A listed address allows only itself; an entry's dots at its ends do not count.
    VQSharingService byAddress;
    byAddress.uploadHosts = {"0.1"};
    EXPECT_EQ(byAddress.CheckUploadHost("127.0.0.1"), "");
    VQSettingsStore store("/nonexistent/settings");
    // The key is the profile given to FromSettings, here "Studio", followed by "\\Sharing".
    store.SetText(u"Studio\\Sharing", u"UploadHosts", u"example.com.");
    EXPECT_EQ(VQSharingService::FromSettings(store, u"Studio").CheckUploadHost("ftp.example.com"), "ftp.example.com");
}

// Besides large sizes, the table fixes the edges: 999 of 1000 rounds down to 99, 5000 of 1000 is
// held at 100, and a total of zero gives 100 without a division.
TEST(SharingUploadTest, PercentageHoldsForLargeUploads) {
    struct Case {
        uint64_t sent;
        uint64_t total;
        int percent;
    };
    const Case cases[] = {
        {0, 1000, 0},
        {999, 1000, 99},
        {1000, 1000, 100},
        {30000000, 60000000, 50},        // 30 MB x 100 wraps in 32 bits
        {3000000000u, 4000000000u, 75},  // beyond int32 either way
        {5000, 1000, 100},
        {0, 0, 100},
    };
    for (const Case& c : cases) EXPECT_EQ(VQSharingUpload::Percent(c.sent, c.total), c.percent) << c.sent;
}

// Gives each test a new folder and removes it with its contents afterwards, so no account file is
// left over for the next test.
class SharingAccountTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, since mkdtemp replaces the X characters in place.
        char pattern[] = "/tmp/vq-sharing-XXXXXX";
        m_folder = mkdtemp(pattern);
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }
    std::string m_folder;
};

// Keeps the permission bits alone. On failure it returns 0xFFFF, which the mask can't produce, so
// a missing file differs from every real mode, including 0.
uint32_t ModeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 0777) : 0xFFFF;
}

TEST_F(SharingAccountTest, AccountIsKeptInAFileOnlyTheUserCanRead) {
    const std::string path = m_folder + "/velquar/corvantide-sharing-account";
    VQSharingAccount account;
    // A character outside ASCII shows that the identifiers keep their text through the file.
    account.uploadId = u"up-\u00E9";
    account.finishId = u"fin";
    account.cancelId = u"can";
    ASSERT_TRUE(account.Save(path));
    EXPECT_EQ(ModeOf(path), 0600u);
    // The folder did not exist before, so Save had to create it, open to its owner alone.
    EXPECT_EQ(ModeOf(m_folder + "/velquar"), 0700u);
    VQSharingAccount read;
    ASSERT_TRUE(read.Load(path));
    EXPECT_TRUE(read.IsComplete());
    EXPECT_EQ(read.uploadId, account.uploadId);
    EXPECT_EQ(read.cancelId, account.cancelId);

    // An older file that others could read does not pass its mode on to the new one.
    ::chmod(path.c_str(), 0644);
    ASSERT_TRUE(account.Save(path));
    EXPECT_EQ(ModeOf(path), 0600u);
    EXPECT_FALSE(read.Load(m_folder + "/missing"));
}

TEST_F(SharingAccountTest, DefaultFileIsUnderTheConfigFolder) {
    const char* old = getenv("XDG_CONFIG_HOME");
    // Copied at once, as the setenv below may invalidate the pointer that getenv returned.
    const std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", m_folder.c_str(), 1);
    EXPECT_EQ(VQSharingAccount::DefaultFilePath(), m_folder + "/velquar/corvantide-sharing-account");
    // Tests the pointer and not the copy, so that a variable that was set but empty is restored as
    // such and an unset one is unset again. Later tests in this process then see the environment
    // as it was.
    if (old) setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
