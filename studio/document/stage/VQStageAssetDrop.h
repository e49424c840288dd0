#pragma once
// VQStageAssetDrop: a theme asset dragged from the galleries onto the stage. While the drag
// is over the stage a preview instance of the asset follows the pointer in the player,
// and the content container of an actor under the pointer becomes the drop target
// (outlined by the window). The drop adds the dragged design element as a new actor of
// the current scene where it was let go ("Add Actor: %s"), or a sound behind the rest
// ("Add Sound: %s"), or puts an image or SWF movie into the container under the pointer
// ("Replace Content: %s", "Exchange Content: %s"); an image, video or SWF movie is carried by the theme's player actor
// for its kind ("_VQImageActor", "_VQMediaPlayer", "_VQSWFPlayer"), which names the media
// in its "mLibraryMediaName" data. The payload is only ever read through its drag token.
//
// Points are view pixels from the stage's top-left, as the editor's. Effects: 0 none, 1
// copy.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "foundation/geometry/VQPoint.h"
#include "foundation/geometry/VQRect.h"

class VQCAsset;
class VQPlayerDisplayObject;
class VQPlayerMovieClip;
class VQStageEditor;

class VQStageAssetDrop {
public:
    static constexpr uint32_t kEffectNone = 0;
    static constexpr uint32_t kEffectCopy = 1;

    explicit VQStageAssetDrop(VQStageEditor& editor);
    ~VQStageAssetDrop();
    VQStageAssetDrop(const VQStageAssetDrop&) = delete;
    VQStageAssetDrop& operator=(const VQStageAssetDrop&) = delete;

    // Whether a drop can land on the current scene: never on an act's own first entry.
    bool CanDropOnCurrentScene() const;

    uint32_t OnDragEnter(std::string_view format, const void* data, size_t size, const VQPoint& point);
    uint32_t OnDragOver(const VQPoint& point);
    void OnDragLeave();
    uint32_t OnDrop(const VQPoint& point);

    // A preview follows the pointer (the stage's picture is held still meanwhile).
    bool IsDragging() const { return m_preview != nullptr; }
    // The content container under the pointer: its stage rectangle in view pixels, empty
    // for none.
    const VQRect& GetContentTargetRect() const { return m_targetRect; }
    VQCAsset* GetDraggedAsset() const { return m_dragged; }
    VQCAsset* GetWrappedAsset() const { return m_wrapped; }

private:
    uint32_t HitTestDropTarget(const VQPoint& point);
    void RemovePreview();
    void EndMediaDrag();
    void Clear();
    // The new actor (or sound) of the drop; false when nothing was added.
    bool AddActor(const VQPoint& point);
    bool AddSound();
    // Media let go over an actor's container goes into it: the record of this scene
    // ("Replace Content: %s"), else a new exchange action of the actor ("Exchange Content:
    // %s"), else the record of an earlier scene. False when no record takes it.
    bool PutIntoContainer(VQCAsset* media);
    // The content container a hit inside the actor lies in: the nearest clip from the hit
    // up that the actor's design element names as a container's target (media the actor
    // attached into a placeholder belongs to it); the hit itself when none is.
    VQPlayerDisplayObject* ContainerAround(VQPlayerDisplayObject* hit, VQPlayerDisplayObject* actor) const;
    // The design element that made the actor, else null.
    class VQCAssetDesignElement* ElementOfActor(int32_t actorId) const;
    // The actor's design element when it can exchange its content, else null.
    class VQCAssetDesignElement* DesignElementOf(int32_t actorId) const;

    VQStageEditor& m_editor;
    VQCAsset* m_dragged = nullptr;  // held
    VQCAsset* m_wrapped = nullptr;  // held
    VQPlayerMovieClip* m_preview = nullptr;
    int32_t m_previewId = -1;
    VQPlayerDisplayObject* m_target = nullptr;
    VQRect m_targetRect = VQRect(0, 0, 0, 0);
    bool m_dragMedia = false;
};
