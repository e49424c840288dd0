#pragma once
// VQRenderActionMovieClipEx: every sprite instance of a presentation. A movie clip that
// theme scripts drive with the presentation's clip natives (VQPresentationNatives.h);
// it keeps the records of its running transform tweens in a table of its own, keyed by
// the transform's name (compared ignoring ASCII case), so that no script member can
// overwrite, forge or read a record. A clip runs one or two transforms at a time, so the
// table is a short chain of records (each holding its key) searched in order.
//
// The engine-side operations on extended clips (calling theme functions, finding child
// clips, reading the actor instance id) are here too.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "player/display/VQPlayerMovieClip.h"

class VQActionInterval;
class VQTransformRecord;

class VQRenderActionMovieClipEx : public VQPlayerMovieClip {
public:
    // A clip for a sprite placement (the presentation's clip factory).
    static VQRenderActionMovieClipEx* Create(VQRenderer* player, VQRenderActionButton* parent,
                                             const VQRenderPlaceObject& placement, VQRenderDictionary* dictionary);
    // A clip without parent or definition (the allocator of "__VQMovieClip" and "__VQActor").
    static VQRenderActionMovieClipEx* CreateDetached(VQRenderer* player);
    ~VQRenderActionMovieClipEx() override;
    void Clear() override;
    void VisitReferences(VQActionReferenceVisitor& visitor) override;

    // The extended clip a value refers to, or null.
    static VQRenderActionMovieClipEx* From(VQRenderActionObject* value);

    // ---- transform records (VQTransformTween.cpp) ----
    // The record of the running transform of that name, or null. A name that shares the
    // buffer of a record's key (the key the step timer passes) is found without reading
    // the key's characters.
    VQTransformRecord* FindTransform(const VQString& name) const;
    // Stores a record under its name (one of that name must not be running): sets the
    // record's key and serial.
    void AddTransform(const VQString& name, std::unique_ptr<VQTransformRecord> record);
    // Takes the record of that name out of the table; null when there is none.
    std::unique_ptr<VQTransformRecord> TakeTransform(const VQString& name);
    size_t GetTransformCount() const;
    // Asks for the memory the step that a timer calls on its object reads first, in two
    // stages a timer apart (a VQIntervalPrefetch): the clip and its table's head, then
    // the first record. Reads only memory asked for before; an object that is no extended
    // clip of this very class is left alone.
    static void PrefetchTransformStep(const VQActionInterval& interval, int stage);

    // ---- engine-side operations ----
    // When the clip's member name is a script function: calls it with (analysis argument,
    // flag) and gives the analysis argument (a new heap string "__VQAnalyzing__" with
    // "mActionID" = -1 and "__VQActionName__" = name) as a held value; undefined and no
    // call otherwise.
    VQRenderActionObject CallThemeFunction(const VQString& name, bool flag);
    // When the member name is a script function, calls it with the one argument value;
    // gives value in any case.
    VQRenderActionObject CallClipFunction(const VQString& name, const VQRenderActionObject& value);
    // The extended clip at the end of a dotted member path from this clip, or null; extra
    // (when given) receives the last display object the path reached.
    VQRenderActionMovieClipEx* FindChildClip(const VQString& path, VQPlayerDisplayObject** extra = nullptr);
    // "mUniqueInstanceID" as an integer; -1 when it is missing or not a finite number.
    int32_t GetUniqueInstanceId();

    // The named leaves below a clip, depth first: a child counts when it is a movie clip
    // that was named (not automatically) and whose sprite has a linkage name; a leaf is
    // such a clip without such children. GetFirstNamedChild gives the first leaf below
    // clip (the clip itself when no child counts); GetNextNamedChild the leaf after
    // previous, null after the last one, when previous is clip or null, or when previous
    // is not below clip. Either gives null where the leaf is not an extended clip.
    static VQRenderActionMovieClipEx* GetFirstNamedChild(VQPlayerMovieClip* clip);
    static VQRenderActionMovieClipEx* GetNextNamedChild(VQPlayerMovieClip* clip, VQPlayerDisplayObject* previous);

protected:
    explicit VQRenderActionMovieClipEx(VQRenderer* player);

private:
    // Where m_transforms lies from the clip's start (on the clip's step line).
    static constexpr std::ptrdiff_t TransformsOffset();
    void DropTransforms();
    // The link that holds the record of that name, or the chain's end (a null link).
    std::unique_ptr<VQTransformRecord>* FindTransformLink(const VQString& name);

    // Keyed by the name folded to lower case (ASCII letters only); each name once, in
    // the order they were stored.
    std::unique_ptr<VQTransformRecord> m_transforms;
    uint64_t m_transformSerial = 0;
};
