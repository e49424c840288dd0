#pragma once
// VQPresentationSection: an act, an ordered list of scenes (VQPresentationPoint), kept
// by a presentation in name order, with a preview strip of its first three scenes.

#include <cstdint>

#include "foundation/change/VQChangeListener.h"
#include "foundation/image/VQMemoryDIB.h"
#include "foundation/image/VQPreviewObject.h"
#include "foundation/uniqueid/VQUniqueID.h"
#include "foundation/undo/VQNamedUndoObject.h"

class VQActionData;
class VQMapDWordToDWord;
class VQMapStringToDWord;
class VQPresentation;
class VQPresentationPoint;
class VQPresentationPointAction;
class VQPresentationPointList;
class VQRenderDictionary;
class VQPresentationSection;

// Renders one scene of an act into a picture: the strip calls it for each of the first
// three scenes. The presentation renderer supplies it; false leaves the slot empty.
class VQPresentationStripRenderer {
public:
    virtual ~VQPresentationStripRenderer() = default;
    virtual bool RenderScene(VQPresentationSection& act, VQPresentationPoint& scene, VQMemoryDIB& out) = 0;
};

class VQPresentationSection : public VQNamedUndoObject, public VQChangeListener, public VQPreviewObject {
    VQ_DECLARE_CLASS(VQPresentationSection)
public:
    static constexpr int32_t kClassId = 1101;
    // Change codes.
    static constexpr int32_t kChangePointAdded = 6401;
    static constexpr int32_t kChangePointRemoved = 6402;
    static constexpr int32_t kChangePointChanged = 6404;
    static constexpr int32_t kChangeStrip = 6407;
    static constexpr int32_t kPropertyIgnored = 6400;
    // Scenes shown in the preview strip.
    static constexpr int kStripScenes = 3;

    VQPresentationSection();
    VQPresentationSection(VQPresentation* presentation, const char16_t* name);
    // Name, value, user word and presentation; the scenes are not copied.
    VQPresentationSection(const VQPresentationSection& other);
    VQPresentationSection& operator=(const VQPresentationSection&) = delete;
    ~VQPresentationSection() override;

    // A new reference-counted scene appended to the act; sends 6401.
    virtual VQPresentationPoint* AddNewPoint();
    // A copy whose scenes are duplicates of this act's (each joined by the owner's
    // listener when one is given, and by the copy's); the strips are not copied.
    virtual VQPresentationSection* Duplicate(VQChangeListener* owner);

    VQPresentation* GetPresentation() const { return m_presentation; }
    void SetPresentation(VQPresentation* presentation) { m_presentation = presentation; }
    int32_t GetUserWord() const { return m_userWord; }
    void SetUserWord(int32_t word) { m_userWord = word; }
    const VQUniqueID& GetUniqueID() const { return m_uniqueID; }
    VQPresentationPointList* GetPoints() const { return m_points; }
    int GetPointCount() const;
    VQPresentationPoint* GetPointAt(int index) const;

    bool AddPoint(VQPresentationPoint* point);
    // After (before) the reference scene; appended (put at the head) when the reference
    // is not in the act.
    void InsertPointAfter(VQPresentationPoint* reference, VQPresentationPoint* point);
    void InsertPointBefore(VQPresentationPoint* reference, VQPresentationPoint* point);
    // Removes the scene; returns the scene to show afterwards (see the .cpp).
    VQPresentationPoint* RemovePoint(VQPresentationPoint* point);

    VQPresentationPoint* FindPointByIdText(const VQString& text) const;
    VQPresentationPointAction* FindActorActionByName(int32_t actorId, const char16_t* actionName) const;
    VQActionData* FindActionData(int32_t actorId, const char16_t* dataName, VQPresentationPointAction** outAction,
                                 const char16_t* actionName, VQPresentationPoint** outPoint) const;
    // New ids for every scene, and every action renumbers its actor through the map.
    void RemapActors(VQPresentation* presentation, VQMapDWordToDWord& idMap);
    void MarkDefinitions(VQRenderDictionary* dictionary, VQRenderDictionary* target);
    void TallyActions(VQMapStringToDWord& counts) const;
    void OffsetActions(int32_t dx, int32_t dy);

    // The act preview strip and its faded copy.
    const VQMemoryDIB& GetStripImage() const { return m_stripImage; }
    const VQMemoryDIB& GetFadedStripImage() const { return m_fadedStripImage; }
    // Redraws the strip from the first three scenes; with a changed scene, only when
    // the strip is missing or the scene is one of the three. Sends 6407.
    bool RenderStrip(VQPresentationStripRenderer& renderer, VQPresentationPoint* changed);
    // Redraws the strip when the actor is 0 or -1 or some scene adds the actor.
    bool UpdateStripForActor(VQPresentationStripRenderer& renderer, int32_t actorId);
    // Whether a scene of the act adds the actor ("VQAddActor"); true for 0 and -1.
    bool AddsActor(int32_t actorId) const;
    void FreeStrips();

    // After renaming, an act of a presentation moves to its place in the act list.
    void SetName(const char16_t* text) override;
    void ApplyUndo(VQUndoData* entry) override;
    void Serialize(VQArchive& archive) override;
    void OnChange(VQChangeObject* sender, int code, void* parameter) override;

protected:
    // Gives a new copy (of this class or a subclass) a reference and clones of this act's
    // scenes, each with the owner's listener when one is given; returns the copy.
    VQPresentationSection* FillDuplicate(VQPresentationSection* copy, VQChangeListener* owner);

private:
    void MakeFadedStrip();

    int32_t m_userWord = 0;
    VQPresentationPointList* m_points = nullptr;
    VQPresentation* m_presentation = nullptr;
    VQMemoryDIB m_stripImage;
    VQMemoryDIB m_fadedStripImage;
    VQUniqueID m_uniqueID;
};
