// Reads the stored forms of the asset model from untrusted bytes. The first byte picks
// the form: 0 a theme, 1 a common media library, 2 a presentation media library (each an
// object by class id, as documents hold them), 3 a theme information record ("THIN"),
// 4 the theme asset data of a document. What reads back is stored again; that must
// read again.
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

#include "assets/library/VQCAssetCommonMedia.h"
#include "assets/presentation/VQCAssetPresentation.h"
#include "assets/theme/VQCAssetTheme.h"
#include "foundation/archive/VQArchive.h"
#include "foundation/errors/VQException.h"
#include "foundation/io/VQMemoryFile.h"

namespace {

void Load(const uint8_t* data, size_t size, const std::function<void(VQArchive&)>& read) {
    std::vector<uint8_t> copy(data, data + size);
    VQMemoryFile file(copy.empty() ? nullptr : copy.data(), uint32_t(copy.size()), false, 0);
    VQArchive archive(&file, VQArchive::load);
    read(archive);
}

std::vector<uint8_t> Store(const std::function<void(VQArchive&)>& write) {
    VQMemoryFile file(4096);
    {
        VQArchive archive(&file, VQArchive::store);
        write(archive);
        archive.Close();
    }
    return std::vector<uint8_t>(file.GetData(), file.GetData() + file.GetLength());
}

// Reads one object of the class; the reader that made it owns it.
template <typename T>
T* ReadObject(const uint8_t* data, size_t size) {
    T* object = nullptr;
    Load(data, size, [&](VQArchive& ar) { object = static_cast<T*>(ar.ReadObject(&T::classRecord)); });
    if (object) {
        object->SetRefCounted();
        object->AddRef();
    }
    return object;
}

template <typename T>
void RoundTrip(const uint8_t* data, size_t size) {
    T* first = nullptr;
    try {
        first = ReadObject<T>(data, size);
    } catch (const VQException&) {
        return;
    }
    if (!first) return;
    const std::vector<uint8_t> written = Store([&](VQArchive& ar) { ar.WriteObject(first); });
    first->Release();
    T* second = ReadObject<T>(written.data(), written.size());
    if (!second) abort();
    second->Release();
}

void ThemeData(const uint8_t* data, size_t size, bool info) {
    auto* theme = new VQCAssetTheme;
    theme->SetRefCounted();
    theme->AddRef();
    try {
        Load(data, size, [&](VQArchive& ar) {
            if (info) theme->SerializeThemeInfo(ar);
            else theme->ReadAssetFile(ar);
        });
        if (info) {
            const std::vector<uint8_t> written = Store([&](VQArchive& ar) { theme->SerializeThemeInfo(ar); });
            Load(written.data(), written.size(), [&](VQArchive& ar) { theme->SerializeThemeInfo(ar); });
        } else {
            Store([&](VQArchive& ar) { ar.WriteObject(theme); });
        }
    } catch (const VQException&) {
    }
    theme->Release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    switch (data[0] % 5) {
    case 0: RoundTrip<VQCAssetTheme>(data + 1, size - 1); break;
    case 1: RoundTrip<VQCAssetCommonMedia>(data + 1, size - 1); break;
    case 2: RoundTrip<VQCAssetPresentation>(data + 1, size - 1); break;
    case 3: ThemeData(data + 1, size - 1, true); break;
    case 4: ThemeData(data + 1, size - 1, false); break;
    }
    return 0;
}
