#pragma once
// What the show tells the theme author while a theme plays (the Designer's output pane):
// the protocol between the presentation and the theme's actors. Each report goes through
// the process-wide sink only while its switch is on and a receiver is registered, so a
// show with no receiver (the Studio, the players) pays nothing and plays the same.

class VQPlayerDisplayObject;
class VQPlayerMovieClip;
class VQPresentationPlaybackPoint;
class VQRenderActionObject;
class VQString;

namespace VQPresentationReports {

// The symbol name of a display object (empty for anything else, or an object of no symbol).
VQString SymbolNameOf(VQRenderActionObject* object);

// "VQSequenceCallback" was given something other than a movie clip as the calling actor.
void InvalidActor(VQRenderActionObject* object);
// "VQSequenceCallback" was given no action-variables object.
void MissingVariables(VQPlayerMovieClip* clip);
// An action of the current scene reported as finished (already: it had been before).
void ActionReported(const VQString& actionName, VQPlayerMovieClip* clip, bool already);
// No running action of the current scene owns the reported action-variables object.
void MismatchedVariables(VQPlayerMovieClip* clip);
// The last outstanding action of the point finished: said only for a point of an act.
void SceneCompleted(const VQPresentationPlaybackPoint* point);
// A theme action's target path reached nothing.
void ElementNotFound(const VQString& targetPath, const VQString& elementName, const VQString& actionName);

// The stage's drop target while theme content is dragged over it changed from shown to
// now (either null): a new container is named, and leaving every container is said once.
void ContentTargetChanged(const VQPlayerDisplayObject* shown, const VQPlayerDisplayObject* now);

}  // namespace VQPresentationReports
