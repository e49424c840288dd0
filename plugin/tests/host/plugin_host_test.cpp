// The plug-in as its host meets it: the shared library loaded with dlopen, its one
// export called with slot tables of several sizes, the registered functions called by
// name.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/tests/allocation_probe.h"
#include "plugin/testhost/VQPluginTestHost.h"

namespace {

const std::vector<std::pair<std::u16string, uint32_t>> kExpected = {
    {u"VQEditActor", 2},           {u"VQGetActorTestFile", 0}, {u"VQSetActorTestFile", 3},
    {u"VQGetActorName", 0},        {u"VQSetActorName", 1},     {u"VQSetActorData", 2},
    {u"VQGetActorData", 0},        {u"VQGetActorDataSize", 0}, {u"VQGetClassPath", 0},
    {u"VQGetExampleMediaPath", 0}, {u"VQCreateActorClass", 2}, {u"VQCreateMediaContainer", 5},
    {u"VQCreateTextContainer", 5},
};

// A blob as the plug-in writes one (the image need not be a storage for the host).
std::vector<uint8_t> Blob(const std::vector<uint8_t>& image) {
    uLongf compressed = compressBound(uLong(image.size()));
    std::vector<uint8_t> blob(48 + compressed, 0);
    EXPECT_EQ(Z_OK, compress(blob.data() + 44, &compressed, image.data(), uLong(image.size())));
    blob.resize(48 + compressed);
    const uint8_t marker[10] = {'V', 0, 'Q', 0, 'Z', 0, 'S', 0, 0, 0};
    std::memcpy(blob.data(), marker, 10);
    auto put = [&](size_t at, uint32_t v) { std::memcpy(blob.data() + at, &v, 4); };
    put(32, uint32_t(blob.size()));
    put(36, uint32_t(compressed));
    put(40, uint32_t(image.size()));
    return blob;
}

class PluginHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(m_host.Load(VQ_PLUGIN_LIBRARY, error)) << error;
    }
    int32_t DataSize() {
        int32_t n = 0;
        EXPECT_TRUE(VQPluginTestHost::AsInteger(m_host.Invoke(u"VQGetActorDataSize", {}).result, n));
        return n;
    }
    VQPluginTestHost m_host;
};

}  // namespace

TEST_F(PluginHostTest, ThirteenFunctionsRegisterInOrder) {
    m_host.Init();
    std::vector<std::pair<std::u16string, uint32_t>> got;
    for (const auto& entry : m_host.GetRegistrations()) got.emplace_back(entry.name, entry.argumentCount);
    EXPECT_EQ(kExpected, got);
}

// A slot is 8 bytes: a table of 16 bytes is slots 0 and 1; slots past 18 are never
// copied (the host fills them with its define function, which would register twice).
TEST_F(PluginHostTest, TablesCutToKSlotsSkipTheConversionsTheyLack) {
    m_host.Init(24);
    EXPECT_EQ(13u, m_host.GetRegistrations().size());

    m_host.Init(1);
    EXPECT_TRUE(m_host.GetRegistrations().empty());

    m_host.Init(2);
    ASSERT_EQ(13u, m_host.GetRegistrations().size());
    // No string slots: the name is set empty, and the result is never written.
    EXPECT_EQ(1, m_host.Invoke(u"VQSetActorName", {m_host.String(u"Kept?")}).returned);
    VQPluginTestHost::Call get = m_host.Invoke(u"VQGetActorName", {});
    EXPECT_EQ(1, get.returned);
    EXPECT_EQ(VQPluginTestHost::kUnwritten, get.result);
    // No integer slot: the count does not convert, so nothing is stored.
    VQPluginTestHost::Call set =
        m_host.Invoke(u"VQSetActorData", {m_host.Bytes(Blob({1, 2, 3})), VQPluginTestHost::Integer(0)});
    EXPECT_EQ(1, set.returned);
    EXPECT_EQ(VQ_HOST_FALSE, set.result);

    // Slots 0 to 4: strings read, but none written back.
    m_host.Init(5);
    EXPECT_EQ(1, m_host.Invoke(u"VQSetActorName", {m_host.String(u"Actor")}).returned);
    EXPECT_EQ(VQPluginTestHost::kUnwritten, m_host.Invoke(u"VQGetActorName", {}).result);
    m_host.Init(9);
    std::u16string name;
    ASSERT_TRUE(m_host.AsString(m_host.Invoke(u"VQGetActorName", {}).result, name));
    EXPECT_EQ(u"Actor", name);
    // Without slot 9 the blob is not handed back.
    EXPECT_EQ(VQPluginTestHost::kUnwritten, m_host.Invoke(u"VQGetActorData", {}).result);
}

TEST_F(PluginHostTest, BlobsRoundTripThroughTheHost) {
    m_host.Init();
    std::vector<uint8_t> image(20000);
    for (size_t i = 0; i < image.size(); ++i) image[i] = uint8_t(i * 31);
    const std::vector<uint8_t> blob = Blob(image);
    VQPluginTestHost::Call set =
        m_host.Invoke(u"VQSetActorData", {m_host.Bytes(blob), VQPluginTestHost::Integer(int32_t(blob.size()))});
    EXPECT_EQ(VQ_HOST_TRUE, set.result);
    EXPECT_EQ(int32_t(blob.size()), DataSize());
    std::vector<uint8_t> back;
    ASSERT_TRUE(m_host.AsBytes(m_host.Invoke(u"VQGetActorData", {}).result, back));
    EXPECT_EQ(blob, back);
    EXPECT_EQ(VQ_HOST_TRUE, m_host.Invoke(u"VQSetActorData", {m_host.Bytes({}), VQPluginTestHost::Integer(0)}).result);
    EXPECT_EQ(0, DataSize());
}

// Forged blobs are refused at the door: no read past the bytes (sanitizer build), no
// allocation for what the header claims.
TEST_F(PluginHostTest, ForgedBlobsAreRefused) {
    m_host.Init();
    m_host.Invoke(u"VQSetActorData", {m_host.Bytes({}), VQPluginTestHost::Integer(0)});
    const std::vector<uint8_t> good = Blob(std::vector<uint8_t>(5000, 7));
    auto forge = [&](size_t at, uint32_t value) {
        std::vector<uint8_t> b = good;
        std::memcpy(b.data() + at, &value, 4);
        return b;
    };
    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"length word past the end", forge(32, uint32_t(good.size()) + 64)},
        {"compressed size past the end", forge(36, uint32_t(good.size()))},
        {"inflated size of 4 GiB", forge(40, 0xFFFFFFFFu)},
        {"cut header", std::vector<uint8_t>(good.begin(), good.begin() + 40)},
    };
    for (const auto& [what, bytes] : cases) {
        VQHostValue value = m_host.Bytes(bytes);
        // The count the header claims, and the count of the bytes.
        for (int32_t count : {int32_t(good.size()) + 64, int32_t(bytes.size())}) {
            VQPluginTestHost::Call call;
            size_t largest = allocation_probe::LargestDuring([&] {
                call = m_host.Invoke(u"VQSetActorData", {value, VQPluginTestHost::Integer(count)});
            });
            EXPECT_EQ(VQ_HOST_FALSE, call.result) << what << " " << count;
            EXPECT_LT(largest, size_t(1) << 20) << what;
        }
        EXPECT_EQ(0, DataSize()) << what;
    }
}

TEST_F(PluginHostTest, EditActorWithCountMinusOneOpensNothing) {
    m_host.Init();
    VQPluginTestHost::Call call = m_host.Invoke(u"VQEditActor", {m_host.Bytes({}), VQPluginTestHost::Integer(-1)});
    EXPECT_EQ(1, call.returned);
    EXPECT_EQ(VQ_HOST_TRUE, call.result);
    EXPECT_EQ(0, m_host.Invoke(u"VQEditActor", {m_host.Bytes({})}).returned);
}

// Without a display the editor cannot open: VQEditActor answers 0 at once (it never
// waits for a window), and the blob handed in is held as the host gave it.
TEST_F(PluginHostTest, EditActorWithoutDisplayFailsAtOnce) {
    const char* display = std::getenv("DISPLAY");
    const std::string saved = display ? display : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    m_host.Init();
    const std::vector<uint8_t> blob = Blob(std::vector<uint8_t>(600, 7));
    m_host.Invoke(u"VQSetActorName", {m_host.String(u"Actor")});
    VQPluginTestHost::Call call =
        m_host.Invoke(u"VQEditActor", {m_host.Bytes(blob), VQPluginTestHost::Integer(int32_t(blob.size()))});
    if (display) setenv("DISPLAY", saved.c_str(), 1);
    EXPECT_EQ(0, call.returned);
    EXPECT_EQ(int32_t(blob.size()), DataSize());
}

// Loading runs nothing of the plug-in: a settings file that any read would copy aside as
// damaged stays untouched through load, init, calls and unload.
TEST_F(PluginHostTest, LoadingReadsNoSettings) {
    m_host.Unload();
    namespace fs = std::filesystem;
    const fs::path config = fs::path(::testing::TempDir()) / ("vq_plugin_config_" + std::to_string(::getpid()));
    fs::create_directories(config / "velquar");
    std::ofstream(config / "velquar" / "corvantide-settings") << "not a settings file\n";
    const char* old = std::getenv("XDG_CONFIG_HOME");
    std::string saved = old ? old : "";
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    std::string error;
    ASSERT_TRUE(m_host.Load(VQ_PLUGIN_LIBRARY, error)) << error;
    m_host.Init();
    m_host.Invoke(u"VQSetActorName", {m_host.String(u"A")});
    m_host.Invoke(u"VQGetActorDataSize", {});
    m_host.Unload();
    EXPECT_FALSE(fs::exists(config / "velquar" / "corvantide-settings.damaged"));
    if (old) ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else ::unsetenv("XDG_CONFIG_HOME");
    fs::remove_all(config);
}
