#pragma once
// What the Studio's presentation classes use of an asset: the asset model lies above the
// presentation engine, so its assets reach these classes through this interface, which
// the asset model's classes implement (and tests answer with small fakes).
//
// The asset is a counted model object (references, listeners, name) reached through
// GetAssetObject; an action keeps it with one reference and listens to it.

#include <cstdint>

#include "foundation/text/VQString.h"

class VQActionDataList;
class VQArchive;
class VQNamedUndoObject;
class VQRenderActionObject;

class VQPresentationAsset {
public:
    // The kinds of asset the presentation tells apart (the asset model's class ids).
    static constexpr int32_t kKindTheme = 10000;
    static constexpr int32_t kKindDesignElement = 10004;
    static constexpr int32_t kKindSequenceAction = 10010;
    static constexpr int32_t kKindSound = 10011;

    virtual ~VQPresentationAsset() = default;

    // The asset as a model object: AddRef and Release, listeners, the change sender.
    virtual VQNamedUndoObject& GetAssetObject() = 0;
    // Whether the asset is of that class or derives from it.
    virtual bool IsAssetKind(int32_t classId) const = 0;
    // The name unique within its library, under which an action stores the asset.
    virtual VQString GetUniqueAssetName() const = 0;
    // The asset's element for an action name (a design element's sequence action of that
    // name), or null.
    virtual VQPresentationAsset* FindActionElement(const VQString& actionName) = 0;
    // Above 0 for assets that have a timeline.
    virtual int32_t GetTimelineCount() const = 0;
    // Recursive search of the asset tree below this asset by name; null when none.
    virtual VQPresentationAsset* FindAssetByName(const VQString& name) = 0;
    // Binds an action's data list to the element for the action name.
    virtual void BindActionData(VQActionDataList& list, const VQString& actionName) = 0;
    // Starts a sequence on the actor with the action's data.
    virtual void StartSequence(VQActionDataList& list, VQPresentationAsset* sequence, bool loop) = 0;
    // The asset itself or its nearest ancestor that is a theme; null when none.
    virtual VQPresentationAsset* GetThemeAsset() = 0;
    // A theme's asset library, where actions find their assets again; null otherwise.
    virtual VQPresentationAsset* GetThemeLibrary() = 0;
    // The asset's duration in milliseconds (a sequence action's, a sound's; 0 for others).
    virtual int32_t GetDuration() const = 0;
    // A sequence action's loop count (0 for others).
    virtual uint8_t GetSequenceLoopCount() const = 0;
    // Fills an action's property variables from a design element's descriptor element.
    virtual void BuildPropertyVariables(VQPresentationAsset* element, VQRenderActionObject& variables,
                                        uint32_t flags) = 0;
};

// The theme of the library an archive is loading for, taken from the archive's context
// object. The asset model installs the resolver; without one, loaded actions keep no
// asset (their stored asset name stays).
using VQPresentationAssetResolver = VQPresentationAsset* (*)(VQArchive& archive);
VQPresentationAssetResolver VQSetPresentationAssetResolver(VQPresentationAssetResolver resolver);
VQPresentationAsset* VQResolveArchiveTheme(VQArchive& archive);
