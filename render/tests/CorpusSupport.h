#pragma once
// The corpus's movies for the render tests: every test.swf below the corpus folder, and
// the definitions each one loads into a fresh dictionary.

#include <algorithm>
#include <filesystem>
#include <functional>
#include <vector>

#include "swf/core/VQRenderDictionary.h"
#include "swf/movie/VQRenderSWFFilter.h"
#include "swf/timeline/VQRenderSpriteDef.h"

// Empty without a corpus.
inline std::vector<std::filesystem::path> CorpusMovies() {
    std::vector<std::filesystem::path> movies;
    const std::filesystem::path root(VQ_CORPUS_DIR);
    if (!std::filesystem::exists(root)) return movies;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.is_regular_file() && entry.path().extension() == ".swf") movies.push_back(entry.path());
    }
    std::sort(movies.begin(), movies.end());
    return movies;
}

// Loads the movie and visits every definition of its dictionary.
inline void ForEachCorpusDefinition(const std::filesystem::path& movie,
                                    const std::function<void(VQRenderDefinition*)>& visit) {
    auto* dictionary = new VQRenderDictionary;
    dictionary->SetRefCounted();
    dictionary->AddRef();
    auto* root = new VQRenderSpriteDef(-1, 0, dictionary);
    root->SetRefCounted();
    dictionary->SetDefinition(-1, root);
    auto* filter = new VQRenderSWFFilter;  // the filter deletes itself when it finishes
    filter->LoadFile(VQString::FromUtf8(movie.string()), 1, nullptr, dictionary, root, true);
    dictionary->ForEachDefinition([&](int32_t, VQRenderDefinition* definition) { visit(definition); });
    dictionary->Release();
}
