// Imports untrusted media into a theme as an author's open or drop does. The first byte
// picks what the rest is: 0 a movie merged into the theme, 1 a movie kept whole in a
// folder, 2 a picture, 3 a sound. The import classifies a movie's symbols (running their
// scripts), chooses clips' best frames, draws previews and analyses actors; a sound
// converts on the worker. What was imported is stored, undone and redone. Every input
// must end in an import or a refusal, never in a crash, a hang or a leak.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "assets/conversion/VQConversionHandOver.h"
#include "assets/library/VQCAssetBase.h"
#include "assets/source/VQCAssetSource.h"
#include "assets/theme/VQCAssetTheme.h"
#include "foundation/archive/VQArchive.h"
#include "foundation/errors/VQException.h"
#include "foundation/io/VQMemoryFile.h"
#include "foundation/undo/VQUndoHistory.h"
#include "foundation/undo/VQUndoManager.h"

namespace {

namespace fs = std::filesystem;

const char* const kFileNames[] = {"input.swf", "whole.swf", "input.png", "input.wav"};
// How long a sound's conversion may take before the input is given up.
constexpr std::chrono::seconds kConversionWait{10};

// The run's own folder, removed when the run ends.
struct RunFolder {
    fs::path path = fs::temp_directory_path() / ("vq-asset-import-fuzz-" + std::to_string(::getpid()));
    RunFolder() { fs::create_directories(path); }
    ~RunFolder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

const fs::path& Folder() {
    static const RunFolder folder;
    return folder.path;
}

void Store(VQCAssetTheme& theme) {
    VQMemoryFile file(4096);
    VQArchive archive(&file, VQArchive::store);
    archive.WriteObject(&theme);
    archive.Close();
}

// Hands the sound's conversion results over until it is done.
void FinishConversions(VQCAssetTheme& theme) {
    const auto deadline = std::chrono::steady_clock::now() + kConversionWait;
    auto importing = [&] {
        bool busy = false;
        VQCAssetBase::ForEachSource(theme.GetOwnSourceFolder(),
                                    [&](VQCAssetSource* source) { busy |= source->IsImporting(); });
        return busy;
    };
    while (importing() && std::chrono::steady_clock::now() < deadline) {
        VQGetConversionHandOver().WaitForTask(std::chrono::milliseconds(20));
        VQGetConversionHandOver().Drain();
    }
    VQGetConversionHandOver().Drain();
}

void ImportOnce(uint8_t kind, const uint8_t* data, size_t size) {
    const fs::path file = Folder() / kFileNames[kind];
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    VQUndoHistory history;
    history.Activate();
    auto* theme = new VQCAssetTheme;
    theme->SetRefCounted();
    theme->AddRef();
    theme->Initialize();
    theme->SetBasePath(VQString::FromUtf8((Folder() / "theme.vqct").string()));
    VQCAsset* folder = kind == 1 ? theme->GetFolder(VQCAssetBase::kMovieClipsSlot) : nullptr;
    const bool imported =
        theme->ImportSourceFile(VQString::FromUtf8(file.string()), 2, folder, nullptr, false, false);
    FinishConversions(*theme);
    if (imported) {
        try {
            Store(*theme);
        } catch (const VQException&) {
        }
        VQUndoLastTransaction();
        VQRedoLastTransaction();
        VQUndoLastTransaction();
    }
    history.Deactivate();
    theme->Release();
    std::error_code ignored;
    fs::remove(file, ignored);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    ImportOnce(uint8_t(data[0] % 4), data + 1, size - 1);
    return 0;
}
