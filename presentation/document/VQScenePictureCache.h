#pragma once
// The scene pictures a save and every publish store ("__VQPP-<id>", drawn at the preview
// base size), kept encoded from one to the next so that only the scenes that changed are
// drawn and encoded again.
//
// A picture is kept under its point's id with a digest of what the stage shows there:
// the stored bytes of every action that concerns an actor on that stage, from the scene
// where the actor came on to this one, with the actor's depth, and the digest of what the
// whole show shares (the theme's dictionary, the stage size, the background colour).
// A digest is made from the model itself, so an edit, its undo and its redo all find the
// right picture, however they reached the model. What the digest cannot see (the theme's
// definitions changed in place, the theme's assets taken again) forgets every picture.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "swf/core/VQRenderDefinition.h"

class VQMemoryDIB;
class VQPresentationPlaybackPoint;
class VQUniqueID;

class VQScenePictureCache {
public:
    // A point of the chain with the digest of its picture.
    struct PointDigest {
        VQPresentationPlaybackPoint* point;
        uint64_t digest;
    };

    VQScenePictureCache() = default;
    VQScenePictureCache(const VQScenePictureCache&) = delete;
    VQScenePictureCache& operator=(const VQScenePictureCache&) = delete;
    ~VQScenePictureCache() = default;

    // The digest of every point of the chain from head (the order of ForEach), each seeded
    // with shared.
    static std::vector<PointDigest> DigestChain(VQPresentationPlaybackPoint* head, uint64_t shared);
    // FNV-1a over the bytes, continuing from seed.
    static uint64_t Digest(const void* bytes, size_t size, uint64_t seed);
    // The picture encoded as a bitmap definition of no dictionary, as the dictionary's
    // image symbols encode it; null for an empty picture.
    static std::unique_ptr<VQRenderDefinition> Encode(const VQMemoryDIB& picture);

    // The encoded picture kept for the point under the digest, or null.
    const VQRenderDefinition* Find(const VQUniqueID& id, uint64_t digest) const;
    // Keeps the encoded picture in place of any other.
    void Keep(const VQUniqueID& id, uint64_t digest, std::unique_ptr<VQRenderDefinition> picture);
    // Forgets the pictures of points no longer in the chain.
    void KeepOnly(const std::vector<PointDigest>& chain);
    // Forgets every picture.
    void Clear() { m_pictures.clear(); }
    size_t GetCount() const { return m_pictures.size(); }

    // How many pictures the last export drew (the others were kept).
    int GetDrawnCount() const { return m_drawn; }
    void SetDrawnCount(int drawn) { m_drawn = drawn; }

private:
    struct Entry {
        uint64_t digest = 0;
        std::unique_ptr<VQRenderDefinition> picture;
    };
    static std::string KeyOf(const VQUniqueID& id);

    std::unordered_map<std::string, Entry> m_pictures;
    int m_drawn = 0;
};
