// Writes the seed corpus of fuzz_asset_library into the folder given: saved themes,
// libraries with sources of every kind, THIN records and theme asset data, each after
// the byte that picks its form.
#include <climits>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "assets/core/VQAssetStrings.h"
#include "assets/library/VQCAssetCommonMedia.h"
#include "assets/presentation/VQCAssetPresentation.h"
#include "assets/source/VQCAssetSourceBlob.h"
#include "assets/source/VQCAssetSourceImage.h"
#include "assets/source/VQCAssetSourceSWF.h"
#include "assets/theme/VQCAssetTheme.h"
#include "foundation/archive/VQArchive.h"
#include "foundation/io/VQMemoryFile.h"
#include "swf/core/VQRenderDictionary.h"

namespace {

std::vector<uint8_t> Store(const std::function<void(VQArchive&)>& write) {
    VQMemoryFile file(4096);
    {
        VQArchive archive(&file, VQArchive::store);
        write(archive);
        archive.Close();
    }
    return std::vector<uint8_t>(file.GetData(), file.GetData() + file.GetLength());
}

void Save(const std::string& folder, const char* name, uint8_t form, const std::vector<uint8_t>& bytes) {
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out.put(char(form));
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

template <typename T>
void AddSource(VQCAsset* folder, int32_t id, const char16_t* path) {
    auto* source = new T;
    source->SetRefCounted();
    source->AddRef();
    source->SetSourceId(id);
    source->SetName(path);
    source->SetStoredPath(VQString(path));
    folder->AddChild(source);
    source->Release();
}

void AddSources(VQCAsset* folder, uint32_t first) {
    AddSource<VQCAssetSource>(folder, int32_t(first), u".\\raw.bin");
    AddSource<VQCAssetSourceBlob>(folder, int32_t(first + 1), u".\\splash.swf");
    AddSource<VQCAssetSourceImage>(folder, int32_t(first + 2), u".\\pic.png");
    AddSource<VQCAssetSourceSWF>(folder, int32_t(first + 3), u"..\\clip.swf");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: asset_library_seeds FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    auto* theme = new VQCAssetTheme;
    theme->SetRefCounted();
    theme->AddRef();
    theme->Initialize();
    theme->SetName(u"Seed");
    theme->SetDesignerName(VQString(u"Designer"));
    AddSources(theme->GetOwnSourceFolder(), 0x10000000);
    Save(folder, "theme", 0, Store([&](VQArchive& ar) { ar.WriteObject(theme); }));
    Save(folder, "theme_info", 3, Store([&](VQArchive& ar) { theme->SerializeThemeInfo(ar); }));
    Save(folder, "theme_asset_data", 4, Store([&](VQArchive& ar) {
             theme->GetDictionary()->MarkIdRange(INT32_MIN, INT32_MAX);
             theme->GetDictionary()->Serialize(ar);
             ar.WriteU32(theme->GetBackgroundColor());
             ar.WriteU32(theme->GetFrameRate());
         }));
    theme->Release();

    auto* media = new VQCAssetCommonMedia;
    media->SetRefCounted();
    media->AddRef();
    VQCAsset* sources = media->AddFolder(VQAssetType::kSourceFilesFolder, VQAssetText::kSourceFiles);
    AddSources(sources, 0x10000000);
    Save(folder, "common_media", 1, Store([&](VQArchive& ar) { ar.WriteObject(media); }));
    media->Release();

    auto* library = new VQCAssetPresentation;
    library->SetRefCounted();
    library->AddRef();
    AddSources(library->GetSourceFolder(), 0x10000010);
    Save(folder, "presentation_library", 2, Store([&](VQArchive& ar) { ar.WriteObject(library); }));
    library->Release();
    return 0;
}
