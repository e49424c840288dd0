#pragma once
// VQTakeAwayMoviePlayer: the movie player of a take-away window. A plain player that
// knows the window it plays for (the natives it gives the take-away movie find their
// window through it, never through a value the movie could forge), and the script
// objects through which the movie sees the take-away's playback points.
//
// A point's script object is of the class "__VQPresentationPoint": "mPointID" holds the
// point's id as text, "mNext" and "mPrev" read the point's links (undefined at either
// end). The objects live in a table of this player keyed both ways; a value from a
// script is a point only when the table holds it.

#include <unordered_map>

#include "player/core/VQRenderer.h"
#include "script/value/VQRenderActionObject.h"

class VQPresentationPlaybackPoint;
class VQTakeAwayWindowModel;

class VQTakeAwayMoviePlayer : public VQRenderer {
public:
    VQTakeAwayMoviePlayer(VQTakeAwayWindowModel& window, int64_t timeBase);
    ~VQTakeAwayMoviePlayer() override;

    VQTakeAwayWindowModel& GetWindow() const { return m_window; }
    // The player a script context runs on, when it is a take-away player.
    static VQTakeAwayMoviePlayer* From(VQActionPlayer* player);

    // ---- the points ----
    // Defines "__VQPresentationPoint" on the global object (once) and answers its prototype.
    VQRenderActionObject* DefinePointClass();
    // Gives every point of the tree from head (next lines and branches) a script object.
    void AttachPoints(VQPresentationPlaybackPoint* head);
    // Drops the script objects of every point of the tree from head.
    void DetachPoints(VQPresentationPlaybackPoint* head);
    // The point's script object (undefined when it has none).
    VQRenderActionObject ObjectOf(const VQPresentationPlaybackPoint* point) const;
    // The point a script value stands for, or null.
    VQPresentationPlaybackPoint* PointOf(VQRenderActionObject* value) const;

private:
    VQTakeAwayWindowModel& m_window;
    VQRenderActionObject m_pointPrototype;  // held
    std::unordered_map<const VQPresentationPlaybackPoint*, VQRenderActionObject> m_objects;
    std::unordered_map<const VQRenderActionObject*, VQPresentationPlaybackPoint*> m_points;
};
