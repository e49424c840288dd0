#pragma once
// Helpers of the tests that import files into a theme and update them: the test
// movies, a theme in a folder, pictures made on the fly, lookups of sources and assets,
// and stored bytes compared with the id counter left out.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "assets/source/VQCAssetSource.h"
#include "assets/tests/asset_test_support.h"
#include "assets/theme/VQCAssetTheme.h"
#include "foundation/undo/VQUndoManager.h"
#include "foundation/undo/VQUndoStack.h"
#include "foundation/undo/containers/VQUndoMapStringToUndoObject.h"

namespace asset_test {

inline std::filesystem::path TestMovie(const char* name) {
    return std::filesystem::path(VQ_ASSET_TEST_MOVIES) / name;
}

// A theme whose file lies in the folder. A test declares its undo history after the
// theme, so that the history goes first, as a document clears its stacks before it
// lets its model go (entries hold assets that still list the theme as a listener).
inline Held<VQCAssetTheme> ThemeIn(const std::filesystem::path& folder) {
    Held<VQCAssetTheme> theme;
    theme->Initialize();
    theme->SetName(u"Imports");
    theme->SetBasePath(Text(folder / "theme.vqct"));
    // The counter then differs from the first source id stored elsewhere in the theme,
    // so that Snapshot finds the counter alone.
    theme->TakeNextSourceId();
    return theme;
}

inline bool Import(VQCAssetTheme& theme, const std::filesystem::path& file, VQCAsset* folder = nullptr,
                   int32_t idRange = 2) {
    return theme.ImportSourceFile(Text(file), idRange, folder, nullptr, false, false);
}

// The source of the theme's own source-files folder of that name.
template <typename T = VQCAssetSource>
T* SourceNamed(VQCAssetTheme& theme, const char16_t* name) {
    return VQDynamicCast<T>(theme.GetOwnSourceFolder()->FindChildByName(name));
}

inline VQCAsset* AssetNamed(VQCAssetTheme& theme, const char16_t* symbol) {
    VQUndoObject* found = nullptr;
    if (!theme.GetNameMap()->Lookup(VQString(symbol), found)) return nullptr;
    return VQDynamicCast<VQCAsset>(static_cast<VQObject*>(found));
}

inline std::string ConvertCommand() {
    for (const char* tool : {"/usr/bin/convert-im6.q16", "/usr/bin/convert"})
        if (std::filesystem::exists(tool)) return tool;
    return "convert";
}

// A gradient picture of that size (ImageMagick); false when it could not be made.
inline bool MakeImportPicture(const std::filesystem::path& file, int width = 24, int height = 16,
                              const char* gradient = "red-blue") {
    const std::string command = ConvertCommand() + " -size " + std::to_string(width) + "x" + std::to_string(height) +
                                " gradient:" + gradient + " '" + file.string() + "' 2>/dev/null";
    return std::system(command.c_str()) == 0 && std::filesystem::exists(file);
}

// The stored theme with its next source id blanked: an import takes an id that undo
// never gives back (so that no id is handed out twice), everything else must return.
inline Bytes Snapshot(VQCAssetTheme& theme) {
    Bytes bytes = StoreObject(&theme);
    const uint32_t counter = theme.GetNextSourceId();
    const uint8_t pattern[4] = {uint8_t(counter), uint8_t(counter >> 8), uint8_t(counter >> 16), uint8_t(counter >> 24)};
    auto at = std::search(bytes.begin(), bytes.end(), std::begin(pattern), std::end(pattern));
    if (at != bytes.end()) std::fill(at, at + 4, uint8_t(0));
    return bytes;
}

// Equal bytes, or where they first differ.
inline ::testing::AssertionResult SameBytes(const Bytes& expected, const Bytes& actual) {
    if (expected == actual) return ::testing::AssertionSuccess();
    size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
    auto failure = ::testing::AssertionFailure();
    failure << "sizes " << expected.size() << " and " << actual.size() << ", first difference at " << at << ":";
    for (size_t i = at; i < at + 8 && i < expected.size() && i < actual.size(); ++i)
        failure << " " << int(expected[i]) << "/" << int(actual[i]);
    return failure;
}

inline int32_t RedoCount() {
    VQUndoStack* redo = VQUndoManager::Get().GetRedoStack();
    return redo ? redo->GetCount() : 0;
}

}  // namespace asset_test
