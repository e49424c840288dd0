#pragma once
// VQStageContainerData: where the content of an actor's container lives. A container's
// data record carries the name of the clip it fills (the placeholder's instance name, as
// the content container's target name), so media dropped on that clip finds its record by
// that name among the actor's actions: first in the current scene, else in the scenes
// the show passes through on its way here, nearest first.

#include <cstdint>

class VQActionData;
class VQPresentation;
class VQPresentationPlaybackPoint;
class VQPresentationPoint;
class VQPresentationPointAction;
class VQPresentationPointActionList;
class VQString;

class VQStageContainerData {
public:
    // The actor's record named name in one action, or null.
    static VQActionData* InAction(VQPresentationPointAction* action, const VQString& name);
    // The first of the actor's actions in the list that holds the record (newest first).
    static VQActionData* InActions(VQPresentationPointActionList* actions, int32_t actorId, const VQString& name,
                                   VQPresentationPointAction** outAction);
    // The current scene only.
    static VQActionData* InCurrentScene(const VQPresentation& presentation, int32_t actorId, const VQString& name,
                                        VQPresentationPointAction** outAction);
    // The scenes before the current one on the path that leads to it, nearest first; the
    // scene that holds the record goes to outScene.
    static VQActionData* InEarlierScenes(const VQPresentation& presentation, int32_t actorId, const VQString& name,
                                         VQPresentationPointAction** outAction, VQPresentationPoint** outScene);
};
