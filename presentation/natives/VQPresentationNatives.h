#pragma once
// The presentation's movie clip and Sound natives: the transform tween of extended clips
// ("VQTransformActor", "VQTransformActorLoop", "VQTransformActorStop"), the theme-movie
// protocol ("VQAddActorInterval", "VQExecuteAddActor", "VQCallSequenceCallback",
// "VQSetTextProperties", "VQSequenceCallback", "VQCreateActorInstance",
// "VQCreateSoundActorInstance", "VQFindActionVariables", "IsPlayingPresentation",
// "VQIgnoreMouseClick"), the classes "__VQMovieClip" and "__VQActor", and the sound
// tween of extended Sound objects ("VQTween", "VQTweenLoop", "VQTweenStop").
//
// The presentation renderer installs them when it is constructed and makes every sprite a
// VQRenderActionMovieClipEx; it answers the natives' questions to the presentation by
// deriving from VQPresentationNativesHost. On a player that is no host the natives work
// on the clips and sounds alone and tell no presentation anything.

#include <cstdint>

class VQActionTextHandleTable;
class VQRenderActionMovieClipEx;
class VQRenderActionObject;
class VQRenderer;

class VQPresentationNativesHost {
public:
    virtual ~VQPresentationNativesHost() = default;
    // "VQAddActorInterval": the clip asks for its actor to be added.
    virtual void OnAddActorInterval(VQRenderActionMovieClipEx* clip, const VQRenderActionObject& arguments,
                                    const VQRenderActionObject& preview) = 0;
    // The "__VQActor" constructor and "VQExecuteAddActor": an actor exists.
    virtual void OnActorConstructed(VQRenderActionMovieClipEx* clip) = 0;
    // "VQSequenceCallback" on the presentation's clip: an action of the clip ended.
    virtual void OnSequenceCallback(VQRenderActionObject* clip, const VQRenderActionObject& info) = 0;
    // Whether a show plays.
    virtual bool IsPlayingPresentation() const = 0;
    // The next mouse click (mouse-up) is not a click of the show.
    virtual void IgnoreNextMouseClick() = 0;
    // The presentation's root clip (sound actors are made on it), or null.
    virtual VQRenderActionMovieClipEx* GetPresentationClip() = 0;
    // The live text data of the presentation by handle, or null.
    virtual const VQActionTextHandleTable* GetTextHandles() const = 0;
};

// Installs the natives on the player's MovieClip and Sound prototypes and the classes
// "__VQMovieClip" and "__VQActor" on its global object. Call once, after the script
// extensions (VQInstallScriptExtensions), which make new Sound() an extended Sound.
void VQInstallPresentationNatives(VQRenderer& player);

// The host of a player: the player itself when it derives from the host, else null.
VQPresentationNativesHost* VQGetPresentationNativesHost(VQRenderer* player);
