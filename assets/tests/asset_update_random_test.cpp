// Random chains of what authors do with a theme's media: imports of pictures, sounds
// and movies (some damaged, some kept whole), merges whose names collide, updates from
// changed, removed and damaged files, source removals, saves, reopens and Save As into
// another folder, with steps undone and redone at random. After every action the theme
// is consistent, and every undo and redo gives back the stored bytes of its step.
//
// VQ_ASSET_CHAIN_STEPS sets the number of actions of each chain and VQ_ASSET_CHAIN_SEEDS
// the number of chains (seeds 1 and up), for longer runs than the default.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "assets/conversion/VQConversionHandOver.h"
#include "assets/presentation/VQCAssetPresentation.h"
#include "assets/source/VQCAssetSourceBlob.h"
#include "assets/source/VQCAssetSourceImage.h"
#include "assets/source/VQCAssetSourceSWF.h"
#include "assets/tests/asset_import_support.h"
#include "assets/tests/asset_test_support.h"
#include "assets/theme/VQCAssetTheme.h"
#include "assets/update/VQAssetSourceUpdate.h"
#include "foundation/undo/VQUndoManager.h"
#include "foundation/undo/containers/VQUndoMapDWORDToUndoObject.h"
#include "foundation/undo/containers/VQUndoMapStringToUndoObject.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/timeline/VQRenderFrame.h"
#include "swf/timeline/VQRenderPlaceObject.h"
#include "swf/timeline/VQRenderSpriteDef.h"

using namespace asset_test;
namespace fs = std::filesystem;

namespace {

// The contents files take: movies of colliding names, pictures of several sizes, sounds
// and damaged movies.
struct Contents {
    std::vector<fs::path> movies, pictures, sounds, damaged;
};

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A mono 16-bit wave of a 440 Hz tone at 11025 samples a second, tenths of a second long.
std::string Wave(int tenths) {
    constexpr uint32_t kRate = 11025;
    const uint32_t samples = kRate * uint32_t(tenths) / 10, bytes = samples * 2;
    std::string wave;
    auto put = [&](uint32_t value, int size) {
        for (int i = 0; i < size; ++i) wave.push_back(char(value >> (8 * i)));
    };
    wave += "RIFF";
    put(36 + bytes, 4);
    wave += "WAVEfmt ";
    put(16, 4);
    put(1, 2);  // PCM
    put(1, 2);  // mono
    put(kRate, 4);
    put(kRate * 2, 4);
    put(2, 2);
    put(16, 2);
    wave += "data";
    put(bytes, 4);
    for (uint32_t i = 0; i < samples; ++i)
        put(uint32_t(int16_t(8000 * std::sin(2 * 3.14159265358979 * 440 * double(i) / kRate))), 2);
    return wave;
}

bool MakeContents(const TempFolder& pool, Contents& contents) {
    for (const char* movie : {"media_library.swf", "media_library_v2.swf", "other_library.swf", "other_library_v2.swf"})
        contents.movies.push_back(TestMovie(movie));
    const struct {
        int width, height;
        const char* gradient;
    } pictures[] = {{24, 16, "red-blue"}, {40, 12, "black-white"}, {10, 30, "green-yellow"}};
    for (const auto& p : pictures) {
        const fs::path file = pool.path / ("picture" + std::to_string(contents.pictures.size()) + ".png");
        if (!MakeImportPicture(file, p.width, p.height, p.gradient)) return false;
        contents.pictures.push_back(file);
    }
    for (int tenths : {5, 12})
        contents.sounds.push_back(pool.Write("tone" + std::to_string(tenths) + ".wav", Wave(tenths)));
    // A movie cut short is left out: the reader keeps sprites whose placed shapes were
    // cut off, and the merge resolves those ids to whatever the library holds under them.
    const std::string movie = ReadText(TestMovie("media_library.swf"));
    contents.damaged.push_back(pool.Write("garbage.swf", std::string(movie.size(), 'x')));
    contents.damaged.push_back(pool.Write("text.swf", "not a movie\n"));
    contents.damaged.push_back(pool.Write("empty.swf", ""));
    return true;
}

// The stored theme and presentation library, as the document stores them.
Bytes StoreBoth(VQCAssetTheme& theme, VQCAssetPresentation& presentation) {
    Bytes bytes = Snapshot(theme);
    const Bytes library = StoreObject(&presentation);
    bytes.insert(bytes.end(), library.begin(), library.end());
    return bytes;
}

// Both as they would be stored from the base path given: Save As re-expresses the
// stored paths, which is no step of the history.
Bytes SnapshotFrom(VQCAssetTheme& theme, VQCAssetPresentation& presentation, const VQString& basePath) {
    const VQString current = theme.GetBasePath();
    if (current == basePath) return StoreBoth(theme, presentation);
    theme.SetBasePath(basePath);
    Bytes bytes = StoreBoth(theme, presentation);
    theme.SetBasePath(current);
    return bytes;
}

struct State {
    Bytes bytes;
    VQString basePath;
};

class MediaChain {
public:
    MediaChain(uint32_t seed, const Contents& contents, const fs::path& root)
        : m_random(seed), m_contents(contents), m_root(root) {
        fs::create_directories(root / "media" / "more");
        Open(ThemeIn(root));
    }
    ~MediaChain() { Close(); }

    // One action of a random kind, then the checks.
    void Act(int step) {
        m_step = step;
        const int kind = Pick(100);
        if (kind < 14) Replay(true);
        else if (kind < 24) Replay(false);
        else if (kind < 27) SaveAs();
        else if (kind < 29) Reopen();
        else if (kind < 52) ImportOne();
        else if (kind < 57) ImportDamaged();
        else if (kind < 84) UpdateOne();
        else RemoveOne();
        CheckConsistent();
    }

    // Undoes every step since the last reopen, then redoes them all.
    void UndoAndRedoEverything() {
        while (m_done.size() > 1 && !::testing::Test::HasFatalFailure()) Replay(true);
        while (!m_undone.empty() && !::testing::Test::HasFatalFailure()) Replay(false);
        CheckConsistent();
    }

    int Recorded() const { return m_recorded; }

private:
    int Pick(int count) { return count <= 0 ? 0 : int(m_random() % uint32_t(count)); }
    template <typename T>
    const T& OneOf(const std::vector<T>& items) {
        return items[size_t(Pick(int(items.size())))];
    }
    std::string Trace(const char* what) const { return "step " + std::to_string(m_step) + ": " + what; }

    void Open(Held<VQCAssetTheme> theme, Held<VQCAssetPresentation> presentation = Held<VQCAssetPresentation>()) {
        m_theme.emplace(std::move(theme));
        m_presentation.emplace(std::move(presentation));
        (*m_theme)->SetPresentationLibrary(m_presentation->get());
        m_done = {Current()};
        m_undone.clear();
    }
    // As a document closes: the history first (its entries hold the model), then the model.
    void Close() {
        if (!m_theme) return;
        m_history.history.Clear();
        (*m_theme)->SetPresentationLibrary(nullptr);
        m_presentation.reset();
        m_theme.reset();
    }
    VQCAssetTheme& Theme() { return **m_theme; }
    VQCAssetPresentation& Presentation() { return **m_presentation; }
    State Current() { return {StoreBoth(Theme(), Presentation()), Theme().GetBasePath()}; }
    ::testing::AssertionResult Matches(const State& state) {
        return SameBytes(state.bytes, SnapshotFrom(Theme(), Presentation(), state.basePath));
    }

    // Runs an action that makes at most one step: a step joins the history, anything
    // else must leave the theme as it was.
    void Record(const char* what, bool made, bool expected) {
        SCOPED_TRACE(Trace(what));
        if (made) {
            ++m_recorded;
            m_undone.clear();
            m_done.push_back(Current());
            // Half the steps are taken back and done again at once.
            if (Pick(2) == 0) {
                ASSERT_TRUE(VQUndoLastTransaction());
                EXPECT_TRUE(Matches(m_done[m_done.size() - 2]));
                ASSERT_TRUE(VQRedoLastTransaction());
                EXPECT_TRUE(Matches(m_done.back()));
            }
        } else {
            EXPECT_FALSE(expected) << "the step failed";
            EXPECT_TRUE(Matches(m_done.back()));
            // A failed import or update empties the redo stack.
            if (RedoCount() == 0) m_undone.clear();
        }
    }

    // Takes back the newest step done, or does again the newest step undone.
    void Replay(bool undo) {
        std::vector<State>& from = undo ? m_done : m_undone;
        std::vector<State>& to = undo ? m_undone : m_done;
        if (from.size() < (undo ? 2u : 1u)) return;
        SCOPED_TRACE(Trace(undo ? "undo" : "redo"));
        ASSERT_TRUE(undo ? VQUndoLastTransaction() : VQRedoLastTransaction());
        to.push_back(from.back());
        from.pop_back();
        EXPECT_TRUE(Matches(m_done.back()));
    }

    void SaveAs() {
        const std::string folder = Pick(3) == 0 ? std::string() : "copy" + std::to_string(Pick(3));
        const fs::path file = (folder.empty() ? m_root : m_root / folder) / "theme.vqct";
        fs::create_directories(file.parent_path());
        Theme().SetBasePath(Text(file));
    }

    // The theme and its presentation library stored, loaded into new objects (a new
    // document: no history) and stored again.
    void Reopen() {
        SCOPED_TRACE(Trace("reopen"));
        const VQString basePath = Theme().GetBasePath();
        const Bytes theme = StoreObject(&Theme()), library = StoreObject(&Presentation());
        Held<VQCAssetTheme> loaded(LoadObject<VQCAssetTheme>(theme));
        Held<VQCAssetPresentation> loadedLibrary(LoadObject<VQCAssetPresentation>(library));
        ASSERT_NE(loaded.get(), nullptr);
        ASSERT_NE(loadedLibrary.get(), nullptr);
        loaded->SetBasePath(basePath);
        Close();
        Open(std::move(loaded), std::move(loadedLibrary));
        EXPECT_TRUE(SameBytes(theme, StoreObject(&Theme())));
        EXPECT_TRUE(SameBytes(library, StoreObject(&Presentation())));
    }

    // A file of the workspace, named after its kind and slot.
    fs::path Slot(const char* stem, const char* extension, int slots, bool inner = false) {
        return m_root / "media" / (inner ? "more" : "") / (stem + std::to_string(Pick(slots)) + extension);
    }

    void Place(const fs::path& file, const fs::path& content) {
        fs::copy_file(content, file, fs::copy_options::overwrite_existing);
    }

    bool ImportFile(const fs::path& file, VQCAsset* folder = nullptr) {
        const int32_t range = Pick(2) == 0 ? 0 : 2;
        const bool imported = Import(Theme(), file, folder, range);
        WaitForConversions();
        if (imported) m_files[FindSourceOf(file)] = file;
        return imported;
    }

    int32_t FindSourceOf(const fs::path& file) {
        int32_t id = 0;
        Theme().ForEachLibrarySource([&](VQCAssetSource* source) {
            if (source->GetNativePath() == file.string()) id = source->GetSourceId();
        });
        return id;
    }

    void ImportOne() {
        switch (Pick(4)) {
        case 0: {
            // Two files of one name in two folders are left out: their sources would share
            // an export name, which the import has yet to make unique.
            const bool inner = Pick(2) == 0;
            const fs::path file = Slot(inner ? "photo" : "picture", ".png", 3, inner);
            Place(file, OneOf(m_contents.pictures));
            const bool known = Theme().ContainsSourceFile(Text(file));
            Record("import a picture", ImportFile(file), !known);
            break;
        }
        case 1: {
            const fs::path file = Slot("library", ".swf", 4);
            Place(file, OneOf(m_contents.movies));
            const bool known = Theme().ContainsSourceFile(Text(file));
            Record("merge a movie", ImportFile(file), !known);
            break;
        }
        case 2: {
            const fs::path file = Slot("whole", ".swf", 2, true);
            Place(file, OneOf(m_contents.movies));
            const bool known = Theme().ContainsSourceFile(Text(file));
            const VQCAssetBase::FolderSlot folders[] = {VQCAssetBase::kMovieClipsSlot, VQCAssetBase::kPicturesSlot};
            Record("keep a movie whole", ImportFile(file, Theme().GetFolder(folders[Pick(2)])), !known);
            break;
        }
        default: {
            const fs::path file = Slot("tone", ".wav", 2);
            Place(file, OneOf(m_contents.sounds));
            const bool known = Theme().ContainsSourceFile(Text(file));
            Record("import a sound", ImportFile(file), !known);
        }
        }
    }

    void ImportDamaged() {
        const fs::path file = Slot("damaged", ".swf", 3);
        Place(file, OneOf(m_contents.damaged));
        Record("import a damaged movie", ImportFile(file), false);
    }

    // The sources an update or removal may pick: those of both folders read from files
    // this chain placed (a sound converts on a worker: it is imported and removed only).
    std::vector<VQCAssetSource*> Sources(bool withSounds) {
        std::vector<VQCAssetSource*> sources;
        Theme().ForEachLibrarySource([&](VQCAssetSource* source) {
            const bool sound = !source->IsKindOf(VQ_RUNTIME_CLASS(VQCAssetSourceSWF)) &&
                               !source->IsKindOf(VQ_RUNTIME_CLASS(VQCAssetSourceImage)) &&
                               !source->IsKindOf(VQ_RUNTIME_CLASS(VQCAssetSourceBlob));
            if (withSounds || !sound) sources.push_back(source);
        });
        return sources;
    }

    void UpdateOne() {
        const std::vector<VQCAssetSource*> sources = Sources(false);
        if (sources.empty()) return ImportOne();
        VQCAssetSource* source = OneOf(sources);
        const fs::path file = source->GetNativePath();
        const bool picture = source->IsKindOf(VQ_RUNTIME_CLASS(VQCAssetSourceImage));
        const int change = Pick(10);
        bool readable = true;
        if (change == 0) {
            fs::remove(file);
            readable = false;
        } else if (change == 1) {
            Place(file, OneOf(m_contents.damaged));
            // Anything a movie kept whole holds is its movie.
            readable = source->IsKindOf(VQ_RUNTIME_CLASS(VQCAssetSourceBlob)) &&
                       fs::file_size(file) > 0;
        } else {
            Place(file, picture ? OneOf(m_contents.pictures) : OneOf(m_contents.movies));
        }
        host.messages.clear();
        const bool updated = VQAssetSourceUpdate::UpdateAssetFromSource(true, source, Theme());
        WaitForConversions();
        Record("update a source", updated, readable);
        if (!updated) {
            EXPECT_EQ(host.messages.size(), 1u) << Trace("a failed update says why");
        }
    }

    void RemoveOne() {
        const std::vector<VQCAssetSource*> sources = Sources(true);
        if (sources.empty()) return ImportOne();
        VQCAssetSource* source = OneOf(sources);
        VQStringList dependents;
        source->GetDependentNames(dependents);
        Record("remove a source", VQAssetSourceUpdate::RemoveSource(Theme(), source), dependents.IsEmpty());
    }

    // Sounds convert on a worker: the step ends once their results are in.
    void WaitForConversions() {
        VQConversionHandOver& handOver = VQGetConversionHandOver();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (Theme().IsImporting() && std::chrono::steady_clock::now() < deadline) {
            handOver.WaitForTask(std::chrono::milliseconds(100));
            handOver.Drain();
        }
        handOver.Drain();
    }

    // ---- checks ----

    static bool InTree(const VQCAsset* asset, const VQCAsset* root) {
        for (const VQCAsset* at = asset; at; at = at->GetParent())
            if (at == root) return true;
        return false;
    }

    // What a sprite places is in the dictionary (one level of sprites down).
    bool PlacementsDefined(VQRenderDictionary* dictionary, VQRenderDefinition* definition, int depth = 0) {
        auto* sprite = VQDynamicCast<VQRenderSpriteDef>(definition);
        if (!sprite || depth > 1) return true;
        for (int f = 0; f < sprite->GetFrameCount(); ++f) {
            VQRenderFrame* frame = sprite->GetFrame(f);
            for (int t = 0; frame && t < frame->GetTagCount(); ++t) {
                auto* place = VQDynamicCast<VQRenderPlaceObject>(frame->GetTag(t));
                if (!place || place->GetCharacterId() == VQRenderPlaceObject::kNoCharacter) continue;
                VQRenderDefinition* placed = dictionary->GetDefinition(place->GetCharacterId());
                if (!placed || !PlacementsDefined(dictionary, placed, depth + 1)) return false;
            }
        }
        return true;
    }

    void CheckAsset(VQCAsset* asset) {
        VQCAssetTheme& theme = Theme();
        const std::string name = asset->GetSymbolName().ToUtf8();
        VQUndoObject* named = nullptr;
        EXPECT_TRUE(theme.GetNameMap()->Lookup(asset->GetSymbolName(), named)) << name;
        EXPECT_EQ(named, static_cast<VQUndoObject*>(asset)) << name;
        VQRenderDefinition* definition = theme.GetDictionary()->FindByName(asset->GetSymbolName());
        EXPECT_NE(definition, nullptr) << name << " has no definition";
        EXPECT_TRUE(PlacementsDefined(theme.GetDictionary(), definition)) << name << " places what is gone";
        if (asset->GetType() != VQAssetType::kFont) {
            EXPECT_GE(asset->GetUseCount(), 1) << name;
        }
    }

    void CheckTree(VQCAsset* folder) {
        for (VQUndoObject* element : *folder->GetChildren()) {
            auto* child = static_cast<VQCAsset*>(element);
            EXPECT_EQ(child->GetParent(), folder) << child->GetName().ToUtf8();
            if (VQAssetType::IsNamedMedia(child->GetType())) CheckAsset(child);
            CheckTree(child);
        }
    }

    void CheckConsistent() {
        if (::testing::Test::HasFatalFailure()) return;
        SCOPED_TRACE(Trace("consistency"));
        VQCAssetTheme& theme = Theme();
        // No folder lost.
        for (int slot = 0; slot < VQCAssetBase::kFolderSlotCount; ++slot) {
            if (slot == VQCAssetBase::kUnusedSlot) continue;
            VQCAsset* folder = theme.GetFolder(VQCAssetBase::FolderSlot(slot));
            ASSERT_NE(folder, nullptr) << "folder slot " << slot;
            EXPECT_TRUE(InTree(folder, &theme)) << "folder slot " << slot;
        }
        EXPECT_TRUE(InTree(theme.GetOwnSourceFolder(), &theme));
        EXPECT_TRUE(InTree(Presentation().GetSourceFolder(), &theme));
        EXPECT_TRUE(InTree(Presentation().GetDisplayedFolder(), &theme));
        // Every asset of the tree has its definition, and every name its asset.
        CheckTree(&theme);
        VQString name;
        VQUndoObject* value = nullptr;
        for (VQPosition position = theme.GetNameMap()->GetStartPosition(); position;) {
            theme.GetNameMap()->GetNextAssoc(position, name, value);
            auto* asset = VQDynamicCast<VQCAsset>(static_cast<VQObject*>(value));
            EXPECT_TRUE(asset && InTree(asset, &theme)) << name.ToUtf8() << " names an asset out of the tree";
        }
        // Every source is known by its id, names the file it was read from, and the
        // names it contributes point at assets of the tree.
        theme.ForEachLibrarySource([&](VQCAssetSource* source) {
            const std::string sourceName = source->GetName().ToUtf8();
            VQUndoObject* found = nullptr;
            EXPECT_TRUE(theme.GetIdMap()->Lookup(uint32_t(source->GetSourceId()), found) && found == source)
                << sourceName;
            auto file = m_files.find(source->GetSourceId());
            if (file != m_files.end()) {
                EXPECT_EQ(source->GetNativePath(), file->second.string()) << sourceName;
            }
            VQUndoMapStringToUndoObject* contributed = source->GetContributedNames();
            VQString key;
            VQUndoObject* entry = nullptr;
            for (VQPosition position = contributed->GetStartPosition(); position;) {
                contributed->GetNextAssoc(position, key, entry);
                auto* asset = VQDynamicCast<VQCAsset>(static_cast<VQObject*>(entry));
                if (entry) {
                    EXPECT_TRUE(asset && InTree(asset, &theme)) << sourceName << " keeps " << key.ToUtf8();
                }
            }
        });
    }

public:
    RecordingHost host;

private:
    ActiveHistory m_history;
    std::mt19937 m_random;
    const Contents& m_contents;
    fs::path m_root;
    std::optional<Held<VQCAssetTheme>> m_theme;
    std::optional<Held<VQCAssetPresentation>> m_presentation;
    std::vector<State> m_done;    // the state after each step done since the reopen
    std::vector<State> m_undone;  // the states the redo stack gives back, last first
    std::map<int32_t, fs::path> m_files;
    int m_step = 0;
    int m_recorded = 0;
};

// A whole number from the environment, or the fallback.
int FromEnvironment(const char* name, int fallback) {
    const char* text = std::getenv(name);
    const int value = text ? std::atoi(text) : 0;
    return value > 0 ? value : fallback;
}

}  // namespace

TEST(AssetUpdateRandom, RandomChainsStayConsistentAndUndoToTheirBytes) {
    TempFolder pool("asset-chain-pool");
    Contents contents;
    if (!MakeContents(pool, contents)) GTEST_SKIP() << "ImageMagick's convert is missing";
    const int steps = FromEnvironment("VQ_ASSET_CHAIN_STEPS", 20);
    const int seeds = FromEnvironment("VQ_ASSET_CHAIN_SEEDS", 2);
    for (uint32_t seed = 1; seed <= uint32_t(seeds); ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        TempFolder root("asset-chain");
        MediaChain chain(seed, contents, root.path);
        chain.host.warningFlags = 0;
        for (int step = 0; step < steps && !HasFatalFailure(); ++step) chain.Act(step);
        chain.UndoAndRedoEverything();
        EXPECT_GT(chain.Recorded(), steps / 4);
        if (HasFailure()) break;
    }
}
