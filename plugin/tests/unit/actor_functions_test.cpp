/*
 * The registered functions are called by name through a linked test host, and their effect is read
 * back through other functions or from the actor record. In each call, returned tells whether the
 * function succeeded as a call, and result holds the value it wrote, or kUnwritten. The record
 * belongs to one application object shared by all tests, so the fixture resets it before and after
 * each of them. For VQEditActor, a FakeEditor set as the seam takes the place of the real editor
 * and changes the record as its outcome says.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "foundation/storage/VQStreamFile.h"
#include "plugin/app/VQCorvantidePluginApp.h"
#include "plugin/blob/VQMemoryStorage.h"
#include "plugin/host/VQActorEditorSeam.h"
#include "plugin/host/VQPluginFunctions.h"
#include "plugin/testhost/VQPluginTestHost.h"
#include "plugin/tests/unit/linked_host.h"

namespace {

// The seed is the only byte of the stream, so blobs made from different seeds differ and a test
// can tell which one is held.
std::vector<uint8_t> MakeBlob(uint8_t seed) {
    VQMemoryStorage storage;
    EXPECT_TRUE(storage.OpenNew(65536, VQStorage::kOpenCreate));
    {
        // The inner scope destroys the stream file before the storage it writes to is finished and
        // detached.
        VQStreamFile file;
        EXPECT_TRUE(file.Open(&storage, u"VQVersion", VQStorage::kStreamWrite));
        file.Write(&seed, 1);
        file.Close();
    }
    storage.FinishImage();
    std::vector<uint8_t> blob = storage.DetachImage();
    storage.Close();
    return blob;
}

class ActorFunctionTest : public ::testing::Test {
protected:
    void SetUp() override {
        VQCorvantidePluginApp::Get().Reset();
        m_host.InitWith(&LinkedInit);
    }
    // The editor set by a test lives on that test's stack and is gone by now, so the seam is
    // cleared before a later call could reach it.
    void TearDown() override {
        VQSetActorEditorSeam(nullptr);
        VQCorvantidePluginApp::Get().Reset();
    }
    // A result that does not convert leaves n at 0 and fails the expectation, so a real size of 0
    // is not confused with it.
    int32_t DataSize() {
        int32_t n = 0;
        EXPECT_TRUE(VQPluginTestHost::AsInteger(m_host.Invoke(u"VQGetActorDataSize", {}).result, n));
        return n;
    }
    std::vector<uint8_t> Data() {
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(m_host.AsBytes(m_host.Invoke(u"VQGetActorData", {}).result, bytes));
        return bytes;
    }
    // The count travels apart from the bytes, which lets a test claim more or fewer bytes than it
    // hands over.
    VQPluginTestHost::Call SetData(std::vector<uint8_t> bytes, int32_t count) {
        return m_host.Invoke(u"VQSetActorData", {m_host.Bytes(std::move(bytes)), VQPluginTestHost::Integer(count)});
    }
    VQPluginTestHost m_host;
};

// Stands in for the editor: records the run and ends it as told.
class FakeEditor : public VQActorEditorSeam {
public:
    // The blob is noted before the outcome changes it. The record comes by reference, so a saved
    // or cleared blob is what VQGetActorData answers afterwards; an outcome other than these two
    // leaves it alone.
    Outcome RunEditor(PluginActorRecord& record) override {
        ++runs;
        blobSeen = record.blob;
        if (outcome == Outcome::kSavedAndClosed) record.blob = saved;
        if (outcome == Outcome::kClosed) record.blob.clear();
        return outcome;
    }
    void ReturnToHost() override { ++returns; }
    Outcome outcome = Outcome::kClosed;
    std::vector<uint8_t> saved, blobSeen;
    int runs = 0, returns = 0;
};

}  // namespace

TEST_F(ActorFunctionTest, NamesAndTestFilesRoundTrip) {
    EXPECT_EQ(1, m_host.Invoke(u"VQSetActorName", {m_host.String(u"Actor \u00e9")}).returned);
    std::u16string text;
    ASSERT_TRUE(m_host.AsString(m_host.Invoke(u"VQGetActorName", {}).result, text));
    EXPECT_EQ(u"Actor \u00e9", text);

    VQPluginTestHost::Call set = m_host.Invoke(
        u"VQSetActorTestFile",
        {m_host.String(u"/work/Actor.swf"), VQPluginTestHost::Integer(550), VQPluginTestHost::Integer(400)});
    EXPECT_EQ(1, set.returned);
    // This setter succeeds without writing a result, unlike VQSetActorData, which answers true or
    // false.
    EXPECT_EQ(VQPluginTestHost::kUnwritten, set.result);
    ASSERT_TRUE(m_host.AsString(m_host.Invoke(u"VQGetActorTestFile", {}).result, text));
    EXPECT_EQ(u"/work/Actor.swf", text);
    // The stage size is read from the record, since VQGetActorTestFile gives back only the path.
    EXPECT_EQ(550, VQCorvantidePluginApp::Get().GetActorRecord().stageWidth);
    EXPECT_EQ(400, VQCorvantidePluginApp::Get().GetActorRecord().stageHeight);

    ASSERT_TRUE(m_host.AsString(m_host.Invoke(u"VQGetClassPath", {}).result, text));
    // Only the end of the path is compared; the folder in front of it may differ between machines.
    EXPECT_TRUE(text.ends_with(u"Corvantide/Classes"));
    ASSERT_TRUE(m_host.AsString(m_host.Invoke(u"VQGetExampleMediaPath", {}).result, text));
    EXPECT_TRUE(text.ends_with(u"Corvantide/VQLogo.png"));
}

TEST_F(ActorFunctionTest, BlobsRoundTrip) {
    EXPECT_EQ(0, DataSize());
    EXPECT_TRUE(Data().empty());
    const std::vector<uint8_t> blob = MakeBlob(1);
    VQPluginTestHost::Call set = SetData(blob, int32_t(blob.size()));
    EXPECT_EQ(1, set.returned);
    EXPECT_EQ(VQ_HOST_TRUE, set.result);
    EXPECT_EQ(int32_t(blob.size()), DataSize());
    EXPECT_EQ(blob, Data());

    // Count 0 clears the blob.
    EXPECT_EQ(VQ_HOST_TRUE, SetData({}, 0).result);
    EXPECT_EQ(0, DataSize());
    EXPECT_TRUE(Data().empty());
}

// Each refusal keeps the held blob: a failed hand-over loses nothing.
TEST_F(ActorFunctionTest, BadCountsAndBlobsAreRefused) {
    const std::vector<uint8_t> blob = MakeBlob(1);
    ASSERT_EQ(VQ_HOST_TRUE, SetData(blob, int32_t(blob.size())).result);
    // A different seed makes these bytes differ from the held blob, so a refused call that stored
    // them anyway would show in Data().
    const std::vector<uint8_t> other = MakeBlob(2);
    std::vector<uint8_t> forged = other;
    // Flipping the lowest bit moves the length by one either way: 300 becomes 301, and 301 becomes
    // 300.
    forged[32] ^= 1;  // length word off by one
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int32_t count;
    } cases[] = {
        {"count -1", other, -1},
        {"count past the bytes", other, int32_t(other.size()) + 1},
        {"count short of the length word", other, int32_t(other.size()) - 1},
        {"length word not the size", forged, int32_t(forged.size())},
        {"cut header", std::vector<uint8_t>(other.begin(), other.begin() + 20), 20},
    };
    for (Case& c : cases) {
        VQPluginTestHost::Call call = SetData(c.bytes, c.count);
        EXPECT_EQ(1, call.returned) << c.what;
        EXPECT_EQ(VQ_HOST_FALSE, call.result) << c.what;
        EXPECT_EQ(blob, Data()) << c.what;
    }
    // A count that is no number: false, blob kept.
    VQPluginTestHost::Call call = m_host.Invoke(u"VQSetActorData", {m_host.Bytes(other), m_host.String(u"n")});
    EXPECT_EQ(VQ_HOST_FALSE, call.result);
    EXPECT_EQ(blob, Data());
}

TEST_F(ActorFunctionTest, TooFewArgumentsFail) {
    // Each count is one less than the function registers, such as 4 of the 5 arguments of
    // VQCreateMediaContainer.
    const std::pair<const char16_t*, size_t> cases[] = {
        {u"VQEditActor", 1},        {u"VQSetActorTestFile", 2},     {u"VQSetActorData", 1},
        {u"VQCreateActorClass", 1}, {u"VQCreateMediaContainer", 4}, {u"VQCreateTextContainer", 4}};
    for (const auto& [name, count] : cases) {
        std::vector<VQHostValue> arguments(count, VQPluginTestHost::Integer(0));
        VQPluginTestHost::Call call = m_host.Invoke(name, arguments);
        // Missing arguments fail the call itself and leave the result unwritten, whereas a bad
        // value in a full list returns 1 with false.
        EXPECT_EQ(0, call.returned) << VQString(name).ToUtf8();
        EXPECT_EQ(VQPluginTestHost::kUnwritten, call.result) << VQString(name).ToUtf8();
    }
}

TEST_F(ActorFunctionTest, EditActorWithCountMinusOneGivesTheHostItsWindowBack) {
    // Set beforehand, so the last check proves that a count of -1 clears the flag.
    VQCorvantidePluginApp::Get().GetActorRecord().loadFailed = true;
    FakeEditor editor;
    // The first pass has no editor and must still succeed; the second has one, hence a single
    // ReturnToHost and no run. The casts give both list elements the same type.
    for (VQActorEditorSeam* seam :
         {static_cast<VQActorEditorSeam*>(nullptr), static_cast<VQActorEditorSeam*>(&editor)}) {
        VQSetActorEditorSeam(seam);
        VQPluginTestHost::Call call = m_host.Invoke(u"VQEditActor", {m_host.Bytes({}), VQPluginTestHost::Integer(-1)});
        EXPECT_EQ(1, call.returned);
        EXPECT_EQ(VQ_HOST_TRUE, call.result);
    }
    EXPECT_EQ(0, editor.runs);
    EXPECT_EQ(1, editor.returns);
    EXPECT_FALSE(VQCorvantidePluginApp::Get().GetActorRecord().loadFailed);
}

TEST_F(ActorFunctionTest, EditActorHandsTheBlobToTheEditor) {
    const std::vector<uint8_t> blob = MakeBlob(1);
    // Without an editor the run cannot open: the host hears of the failure.
    EXPECT_EQ(
        0,
        m_host.Invoke(u"VQEditActor", {m_host.Bytes(blob), VQPluginTestHost::Integer(int32_t(blob.size()))}).returned);

    FakeEditor editor;
    VQSetActorEditorSeam(&editor);
    editor.outcome = VQActorEditorSeam::Outcome::kSavedAndClosed;
    editor.saved = MakeBlob(3);
    VQPluginTestHost::Call call =
        m_host.Invoke(u"VQEditActor", {m_host.Bytes(blob), VQPluginTestHost::Integer(int32_t(blob.size()))});
    EXPECT_EQ(1, call.returned);
    EXPECT_EQ(VQ_HOST_TRUE, call.result);
    // The editor gets blob 1 and leaves blob 3, so these two checks cover the way in and the way
    // back separately.
    EXPECT_EQ(blob, editor.blobSeen);
    EXPECT_EQ(editor.saved, Data());

    // Count 0 drops the held blob; closing without saving gives false and no blob.
    editor.outcome = VQActorEditorSeam::Outcome::kClosed;
    call = m_host.Invoke(u"VQEditActor", {m_host.Bytes({}), VQPluginTestHost::Integer(0)});
    EXPECT_EQ(1, call.returned);
    EXPECT_EQ(VQ_HOST_FALSE, call.result);
    EXPECT_TRUE(editor.blobSeen.empty());
    EXPECT_EQ(0, DataSize());
}

TEST_F(ActorFunctionTest, ARefusedBlobForTheEditorShowsAsALoadFailure) {
    FakeEditor editor;
    VQSetActorEditorSeam(&editor);
    std::vector<uint8_t> forged = MakeBlob(1);
    // Byte 43 is the top byte of the image size at offset 40, so the claim becomes at least
    // 0x7F000000 bytes, about 2 GB.
    forged[43] = 0x7F;  // an image size the data cannot reach
    VQPluginTestHost::Call call =
        m_host.Invoke(u"VQEditActor", {m_host.Bytes(forged), VQPluginTestHost::Integer(int32_t(forged.size()))});
    EXPECT_EQ(1, call.returned);
    // The refusal does not stop the editor: it runs once, with an empty blob.
    EXPECT_EQ(1, editor.runs);
    EXPECT_TRUE(editor.blobSeen.empty());
    // The size is -1 and not 0, so the host can tell a failed load from an actor without data.
    EXPECT_EQ(-1, DataSize());
    EXPECT_EQ(VQ_HOST_INTEGER(-1), 0xFFFFFFFFu);
}

// The version texts come from the build, and the settings live under the Designer's key.
TEST_F(ActorFunctionTest, SettingsKeysFollowTheBuildVersion) {
    std::string product = VQCorvantidePluginApp::kProductVersion;
    // The major version is the text before the first dot: "12.3" gives "12", and a version without
    // a dot is taken whole.
    std::string major = product.substr(0, product.find('.'));
    EXPECT_EQ(VQString::FromUtf8("Software\\Velquar\\Corvantide\\" + major + "\\Designer\\Plugin\\"),
              VQCorvantidePluginApp::GetPluginKey());
    std::string file = VQCorvantidePluginApp::kFileVersion;
    EXPECT_EQ(VQString::FromUtf8(file.substr(file.size() - 3)), VQCorvantidePluginApp::GetBuild());
}
