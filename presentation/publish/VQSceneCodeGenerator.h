#pragma once
// VQSceneCodeGenerator: turns a presentation's playback chain into the ActionScript 2
// classes of a published movie. "__VQPresentationDefinition" replaces the body of the
// theme's stub class ("__Packages.__VQPresentationDefinition"); every playback point
// becomes a class "Scene_" + its id text ('-' turned into '_') extending the theme's
// "__VQPresentationPoint", each in a new frameless sprite with its own DoInitAction in
// frame 1 of the root. Constructing the head scene constructs the whole chain: each
// scene constructor creates its next scene and its branch heads.
//
// A player stops a script nested more than 256 calls deep, so no scene constructor
// builds more than kMaxConstructionDepth nested scenes: a scene deeper than that is
// deferred. Its parent leaves the link null and hangs itself on the deferred class as
// "mPrev"; the definition's constructor, after building the head, builds each deferred
// scene in order, links it in both directions and removes that member again.
//
// What could not be generated is reported to the caller, never left silent; code that
// would overflow a 16-bit field raises the archive exception (see
// VQPresentationDefinition).

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "foundation/text/VQString.h"

class VQPresentation;
class VQPresentationDefinition;
class VQPresentationPlaybackPoint;
class VQRenderDictionary;

// A scene built by the definition's constructor rather than by its parent: slot 0 is the
// parent's "mNext", slot k its k-th branch in "mLayoutList".
struct VQSceneDeferral {
    VQPresentationPlaybackPoint* parent = nullptr;
    VQPresentationPlaybackPoint* point = nullptr;
    int32_t slot = 0;
};
using VQDeferredScenes = std::unordered_set<const VQPresentationPlaybackPoint*>;

class VQSceneCodeGenerator {
public:
    // The deepest nesting of scene constructors one construction makes.
    static constexpr int32_t kMaxConstructionDepth = 100;
    enum Status : int32_t {
        kGenerated = 0,
        kNoChain = 1,          // nothing to publish: the presentation has no playback chain
        kMissingStubClass = 2,  // the definition class has no stub sprite with an init action
        kRootNotSprite = 3,    // the dictionary's root is not a sprite with a first frame
        kIdsExhausted = 4,     // a scene sprite would need an id above 65535
    };
    static constexpr int32_t kMaxCharacterId = 0xFFFF;

    // The whole job, after the playback chain is built: the scene classes, then the
    // definition class into the stub. Answers the problem met: when the scene classes
    // cannot be made the stub is left alone; a missing stub still leaves the scene
    // classes in the movie. An exception (code too large) leaves the dictionary as it was.
    static Status GenerateSceneCode(const VQPresentation& presentation, VQRenderDictionary* dictionary);
    // The same for a chain head and the presentation's option word.
    static Status GenerateSceneCode(VQPresentationPlaybackPoint* head, uint32_t options,
                                    VQRenderDictionary* dictionary);
    // The scene classes of the point, of every point after it and of its branches, each in
    // a new sprite of the dictionary. Classes of a line are made from its end backwards.
    static Status GenerateSceneClass(VQPresentationPlaybackPoint& point, VQRenderDictionary* dictionary);

    // The 35 names every scene class's pool starts with (indices 0 to 34).
    static void AddFixedSceneNames(VQPresentationDefinition& definition);
    // The constant pool of the point's class.
    static void CollectSceneNames(VQPresentationPlaybackPoint& point, VQPresentationDefinition& definition);
    // The scenes the definition's constructor builds, in the order it builds them (a
    // parent always exists before its deferred scene).
    static std::vector<VQSceneDeferral> DeferredScenes(VQPresentationPlaybackPoint& head);
    // The init-action bytes of the definition class and of one scene class.
    static std::vector<uint8_t> WriteDefinitionClass(uint32_t options, const VQString& headClass,
                                                     const std::vector<VQSceneDeferral>& deferrals = {});
    static std::vector<uint8_t> WriteSceneClass(VQPresentationPlaybackPoint& point,
                                                const VQDeferredScenes& deferred = {});

    // "Scene_" and the point id's text with '-' turned into '_'.
    static VQString SceneClassName(const VQPresentationPlaybackPoint& point);
    static VQString PointIdText(const VQPresentationPlaybackPoint& point);
};
