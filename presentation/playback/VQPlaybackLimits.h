#pragma once
// What a chain of playback points read in the players' form may hold. Viewer files and
// a player's own appended presentation come from other people: a small file of many
// empty scenes must not take the player's memory. The README gives what a show within
// these bounds takes while it plays.

#include <cstdint>

#include "foundation/errors/VQException.h"

struct VQPlaybackLimits {
    // Playback points of one chain, branches included.
    uint32_t maxPoints = 100000;
    // Point actions of all the chain's points.
    uint32_t maxActions = 400000;
    // Actors on the stage summed over the chain's points: every point keeps a state with
    // an element for each actor on its stage.
    uint32_t maxStagePlaces = 1000000;

    // The bounds the readers apply (the defaults above; tests lower them).
    static VQPlaybackLimits& Current();
};

// A stored chain that goes past a bound: an archive error of format whose detail says
// which bound.
class VQPlaybackLimitException : public VQArchiveException {
public:
    explicit VQPlaybackLimitException(const VQString& detail) : VQArchiveException(badFormat, detail) {}
};
