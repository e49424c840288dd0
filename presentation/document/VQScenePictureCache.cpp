/*
 * Decides whether a scene's stored picture can be used again by digesting what led to that scene's
 * stage. DigestChain walks the points and their branches, carrying a running digest per actor from
 * point to point, and ActionDigests supplies the part that comes from serialized actions. Find
 * returns a kept picture only when id and digest both match; Keep replaces it and KeepOnly drops
 * points that have left the chain.
 */
#include "presentation/document/VQScenePictureCache.h"

#include <unordered_map>
#include <utility>

#include "foundation/archive/VQArchive.h"
#include "foundation/errors/VQException.h"
#include "foundation/io/VQMemoryFile.h"
#include "foundation/uniqueid/VQUniqueID.h"
#include "presentation/action/VQPresentationPointAction.h"
#include "presentation/playback/VQPresentationPlaybackPoint.h"
#include "presentation/state/VQPresentationState.h"
#include "render/bitmap/VQRenderBitmapDef.h"

namespace {

constexpr uint64_t kDigestSeed = 14695981039346656037ull;

// The bits a run of the action sets and clears again; they change nothing drawn.
constexpr uint32_t kRunStateBits = VQPresentationPointAction::kStateFinished |
                                   VQPresentationPointAction::kStateStarted | VQPresentationPointAction::kStateWaiting;

// Hashes the raw bytes of the value, so it suits plain numbers: a type with padding or pointers
// would give digests that differ for equal content.
template <typename T>
uint64_t MixValue(uint64_t digest, const T& value) {
    return VQScenePictureCache::Digest(&value, sizeof value, digest);
}

// The length goes in first so that neighbouring strings cannot run together: "ab" then "c" digests
// differently from "a" then "bc".
uint64_t MixString(uint64_t digest, const VQString& text) {
    digest = MixValue(digest, text.GetLength());
    return VQScenePictureCache::Digest(text.c_str(), size_t(text.GetLength()) * sizeof(char16_t), digest);
}

// Digests of the stored form of actions, each action serialized once per chain.
class ActionDigests {
public:
    // Results are remembered by address, so an instance must not outlive a change to an action.
    // DigestChain makes a new one for each call.
    uint64_t Of(VQPresentationPointAction* action) {
        auto found = m_known.find(action);
        if (found != m_known.end()) return found->second;
        const uint64_t digest = Make(action);
        m_known.emplace(action, digest);
        return digest;
    }

private:
    uint64_t Make(VQPresentationPointAction* action) {
        const uint32_t flags = action->GetStateFlags();
        // The run marks are cleared for the store and put back below, on the failure path too;
        // otherwise a scene that had been played would digest differently from the same scene
        // unplayed.
        action->SetStateFlags(flags & ~kRunStateBits);
        VQMemoryFile file(256);
        uint64_t digest = kDigestSeed;
        try {
            VQArchive archive(&file, VQArchive::store | VQArchive::noFlushOnDelete, false, 256);
            action->SerializeCompact(archive);
            // Closed before the file's bytes are read, so that what the archive still buffers is
            // included.
            archive.Close();
            digest = VQScenePictureCache::Digest(file.GetData(), size_t(file.GetLength()), digest);
        } catch (const VQException&) {
            // An action that cannot be stored matches no kept picture: it is drawn.
            digest = MixValue(digest, ++m_unstorable);
            digest = MixValue(digest, reinterpret_cast<uintptr_t>(action));
        }
        action->SetStateFlags(flags);
        return digest;
    }

    std::unordered_map<VQPresentationPointAction*, uint64_t> m_known;
    // Makes two failed stores in one chain mix in different numbers.
    uint64_t m_unstorable = 0;
};

// What each actor on the stage went through since it came on: actor id to digest.
using ActorHistory = std::unordered_map<int32_t, uint64_t>;

}  // namespace

// An empty input returns the seed unchanged. Feeding one result in as the next seed equals
// digesting the two byte runs joined together.
uint64_t VQScenePictureCache::Digest(const void* bytes, size_t size, uint64_t seed) {
    const auto* at = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < size; ++i) {
        seed ^= at[i];
        seed *= 1099511628211ull;
    }
    return seed;
}

// Uses an explicit stack of lines instead of recursion. A point with an empty stage gets shared
// itself as its digest.
std::vector<VQScenePictureCache::PointDigest> VQScenePictureCache::DigestChain(VQPresentationPlaybackPoint* head,
                                                                               uint64_t shared) {
    std::vector<PointDigest> digests;
    if (!head) return digests;
    ActionDigests actions;
    // A line starts from the stage of the point it branches from (the chain: an empty one).
    std::vector<std::pair<VQPresentationPlaybackPoint*, ActorHistory>> lines;
    lines.emplace_back(head, ActorHistory());
    while (!lines.empty()) {
        VQPresentationPlaybackPoint* line = lines.back().first;
        ActorHistory history = std::move(lines.back().second);
        lines.pop_back();
        for (VQPresentationPlaybackPoint* p = line; p; p = p->GetNext()) {
            ActorHistory here;
            uint64_t digest = shared;
            const VQPresentationState& state = p->GetState();
            for (VQPosition at = state.mElements.GetHeadPosition(); at;) {
                const VQPresentationElementState* element = state.mElements.GetNext(at);
                const auto before = history.find(element->mActorID);
                // An actor missing from the previous point starts afresh. One carried over
                // continues its digest and mixes depth and names again at each point, so inserting
                // a scene in its stay changes the digests after it.
                uint64_t actor = before == history.end() ? kDigestSeed : before->second;
                actor = MixValue(actor, element->mDepth);
                actor = MixString(actor, element->mAssetName);
                actor = MixString(actor, element->mSymbolName);
                VQPosition position = nullptr;
                for (VQPresentationPointAction* action = element->GetFirstAction(position); action;
                     action = element->GetNextAction(position))
                    actor = MixValue(actor, actions.Of(action));
                here[element->mActorID] = actor;
                digest = MixValue(digest, element->mActorID);
                digest = MixValue(digest, actor);
            }
            digests.push_back({p, digest});
            // ForEach's order: the branches of a line's last point first.
            for (auto it = p->GetBranches().rbegin(); it != p->GetBranches().rend(); ++it)
                lines.emplace_back(*it, here);
            // Moved only after the branches have taken their copies. Replacing the history drops
            // actors that are no longer on the stage.
            history = std::move(here);
        }
    }
    return digests;
}

std::string VQScenePictureCache::KeyOf(const VQUniqueID& id) {
    char bytes[VQUniqueID::kSize];
    id.GetBytes(bytes, int(sizeof bytes));
    // The explicit size keeps zero bytes inside the id from ending the key early.
    return std::string(bytes, sizeof bytes);
}

std::unique_ptr<VQRenderDefinition> VQScenePictureCache::Encode(const VQMemoryDIB& picture) {
    auto encoded = std::make_unique<VQRenderBitmapDef>(0, nullptr, picture, true, false);
    if (encoded->GetTagBody().empty()) return nullptr;
    return encoded;
}

// The cache still owns the result: the pointer ends with Clear, a Keep for the same id, or a
// KeepOnly that drops the point.
const VQRenderDefinition* VQScenePictureCache::Find(const VQUniqueID& id, uint64_t digest) const {
    const auto found = m_pictures.find(KeyOf(id));
    return found != m_pictures.end() && found->second.digest == digest ? found->second.picture.get() : nullptr;
}

void VQScenePictureCache::Keep(const VQUniqueID& id, uint64_t digest, std::unique_ptr<VQRenderDefinition> picture) {
    Entry& entry = m_pictures[KeyOf(id)];
    entry.digest = digest;
    entry.picture = std::move(picture);
}

// Goes by id alone; a picture with an outdated digest stays, but Find will not return it. Entries
// are moved as map nodes, so pointers to surviving pictures remain valid.
void VQScenePictureCache::KeepOnly(const std::vector<PointDigest>& chain) {
    std::unordered_map<std::string, Entry> kept;
    for (const PointDigest& point : chain) {
        auto found = m_pictures.find(KeyOf(point.point->GetId()));
        if (found == m_pictures.end()) continue;
        kept.insert(m_pictures.extract(found));
    }
    m_pictures.swap(kept);
}
