#pragma once
// VQCAssetContentContainer: one content slot of an actor, found by the analysis of its
// design element: an editable text field the author types a scene's text into (a text
// container) or a named clip that shows an imported picture or movie (a media
// container). Its name is the slot's dotted path below the actor instance. When the
// author places the actor, each container gives the point action one data record that
// the presentation fills and plays.

#include <cstdint>
#include <memory>

#include "assets/core/VQCAsset.h"
#include "player/text/VQRenderActionTextFormatBlockList.h"

class VQPlayerMovieClip;
class VQPresentation;
class VQPresentationPointAction;

class VQCAssetContentContainer : public VQCAsset {
    VQ_DECLARE_CLASS(VQCAssetContentContainer)
public:
    static constexpr int32_t kClassId = VQAssetClassId::kContentContainer;
    static constexpr uint32_t kVersion = 1;
    static constexpr int32_t kChangeKind = 7300;

    enum Kind : int32_t { kKindNone = 0, kKindNoData = 1, kKindText = 2, kKindMedia = 3 };
    // What a clip is to the analysis: not a slot, not a slot but with slots below it, a
    // text slot or a media slot.
    enum Slot : int32_t { kNotSlot = 0, kLookDeeper = 1, kTextSlot = 2, kMediaSlot = 3 };

    // What the classification of a slot clip found.
    struct SlotData {
        int32_t depth = 0;
        VQRect bounds;
        VQRect contentRect;
        VQString targetName;
        VQString mediaName;
        VQRenderActionTextFormatBlockList textFormat;
        int32_t maximumPointSize = -1;
    };

    VQCAssetContentContainer();

    int32_t GetKind() const { return m_kind; }
    uint32_t GetReservedWord() const { return m_reserved; }
    const VQRect& GetContentRect() const { return m_contentRect; }
    const VQRect& GetBounds() const { return m_bounds; }
    const VQString& GetTargetName() const { return m_targetName; }
    const VQString& GetMediaName() const { return m_mediaName; }
    const VQRenderActionTextFormatBlockList& GetTextFormat() const { return m_textFormat; }

    // Records the old kind (7300) when it differs, stores and notifies it, and sets the
    // kind text that goes with it.
    void SetKind(int32_t kind);
    void SetContainerData(const VQString& name, int32_t kind, const SlotData& data);

    // Classifies a clip from its direct children (see Slot).
    static int32_t ClassifyContainerClip(VQPlayerMovieClip* clip, SlotData& out);

    // The containers of an actor instance, made under the element's containers folder.
    static void CreateContentContainers(VQCAsset* element, VQPlayerMovieClip* instance);
    // Drops the containers whose slot is gone or changed, refreshes the others, and makes
    // those of new slots (a slot whose kind changed gets its new container here too).
    static void UpdateContentContainers(VQPlayerMovieClip* instance, VQCAsset* element);
    // The data records of a placed actor's slots, added to the point action unless the
    // current point (with layout set: the current layout) already has one of that name.
    static void CreateContainerActionData(bool layout, VQPlayerMovieClip* instance, int32_t actorId,
                                          VQPresentationPointAction* action, VQPresentation* presentation);

    // ---- virtual operations ----
    void ApplyUndo(VQUndoData* entry) override;
    void Serialize(VQArchive& archive) override;
    void AddActionData(VQActionDataList* list, const VQString& actionName) override;
    void UpdateActionData(VQActionDataList* list, VQPresentationPoint* point, bool onlyExisting) override;

private:
    // The data record of this container as a new counted object (null for kinds other
    // than text and media); the caller owns the reference.
    class VQActionData* NewActionData() const;

    uint32_t m_reserved = 0;
    int32_t m_kind = kKindNone;
    VQRect m_contentRect;
    VQString m_mediaName;
    VQRenderActionTextFormatBlockList m_textFormat;
    VQRect m_bounds;
    VQString m_targetName;
};
