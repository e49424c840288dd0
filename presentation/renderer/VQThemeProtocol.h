#pragma once
// The names by which the presentation engine and a theme movie call each other: the
// stage's instances, the actions the engine calls on actors, the natives and members
// the theme uses, the argument members of actions and the theme's player symbols.
// Every part of the engine that talks to a theme takes its names from here.

#include <cstddef>

namespace VQThemeNames {

// ---- the stage ----
inline constexpr const char16_t* kBaseMovie = u"__VQBaseMovie__";                  // the root sprite
inline constexpr const char16_t* kPresentationSymbol = u"__VQPresentationMovieClip";  // its sprite
inline constexpr const char16_t* kPresentationClip = u"mPresentationMovieClip";       // its instance
inline constexpr const char16_t* kActorNameFormat = u"VQA%d";        // actor (instance id) or preview (depth)
inline constexpr const char16_t* kSoundActorNameFormat = u"VQSA%d";  // sound actor (instance id)
inline constexpr const char16_t* kVersion = u"$version";

// ---- analysing a theme function ----
inline constexpr const char16_t* kAnalyzing = u"__VQAnalyzing__";     // the analysis argument's value
inline constexpr const char16_t* kActionName = u"__VQActionName__";   // its member: the function's name

// ---- calls of the engine on the presentation clip ----
inline constexpr const char16_t* kSequenceCallback = u"VQSequenceCallback";
inline constexpr const char16_t* kCreateActorInstance = u"VQCreateActorInstance";
inline constexpr const char16_t* kCreateSoundActorInstance = u"VQCreateSoundActorInstance";

// ---- actions the engine calls on actors ----
inline constexpr const char16_t* kAddActor = u"VQAddActor";
inline constexpr const char16_t* kRemoveActor = u"VQRemoveActor";
inline constexpr const char16_t* kPreview = u"VQPreview";  // also a member of the action arguments
inline constexpr const char16_t* kExchange = u"VQExchange";
inline constexpr const char16_t* kAddContent = u"VQAddContent";
inline constexpr const char16_t* kRemoveContent = u"VQRemoveContent";
inline constexpr const char16_t* kTransformActor = u"VQTransformActor";  // also the native tween
inline constexpr const char16_t* kAddSound = u"VQAddSound";
inline constexpr const char16_t* kRemoveSound = u"VQRemoveSound";
inline constexpr const char16_t* kSoundVolume = u"VQSoundVolume";  // also an argument member
inline constexpr const char16_t* kSoundPan = u"VQSoundPan";        // also an argument member
inline constexpr const char16_t* kSoundTransform = u"VQSoundTransform";
inline constexpr const char16_t* kNotifyBeginTextEditing = u"VQNotifyBeginTextEditing";
inline constexpr const char16_t* kNotifyBeginDragMedia = u"VQNotifyBeginDragMedia";
inline constexpr const char16_t* kAttachMovie = u"attachMovie";

// ---- natives the theme calls ----
inline constexpr const char16_t* kCallSequenceCallback = u"VQCallSequenceCallback";
inline constexpr const char16_t* kAddActorInterval = u"VQAddActorInterval";
inline constexpr const char16_t* kExecuteAddActor = u"VQExecuteAddActor";
inline constexpr const char16_t* kSetTextProperties = u"VQSetTextProperties";
inline constexpr const char16_t* kTransformActorLoop = u"VQTransformActorLoop";
inline constexpr const char16_t* kTransformActorStop = u"VQTransformActorStop";
inline constexpr const char16_t* kFindActionVariables = u"VQFindActionVariables";
inline constexpr const char16_t* kIsPlayingPresentation = u"IsPlayingPresentation";
inline constexpr const char16_t* kIgnoreMouseClick = u"VQIgnoreMouseClick";

// ---- handlers of a clip running a native transform ----
inline constexpr const char16_t* kOnTransformStart = u"OnTransformStart";
inline constexpr const char16_t* kOnTransformInterval = u"OnTransformInterval";
inline constexpr const char16_t* kOnTransformStop = u"OnTransformStop";

// ---- script classes the engine defines ----
inline constexpr const char16_t* kMovieClipClass = u"__VQMovieClip";
inline constexpr const char16_t* kActorClass = u"__VQActor";
inline constexpr const char16_t* kSoundClass = u"__VQSound";
inline constexpr const char16_t* kMathClass = u"__VQMath";
inline constexpr const char16_t* kPointClass = u"__VQPresentationPoint";

// ---- symbols the theme provides ----
inline constexpr const char16_t* kSoundActorSymbol = u"VQSoundActor";
inline constexpr const char16_t* kSWFPlayerSymbol = u"_VQSWFPlayer";
inline constexpr const char16_t* kMediaPlayerSymbol = u"_VQMediaPlayer";
inline constexpr const char16_t* kImageActorSymbol = u"_VQImageActor";

// ---- members on actors ----
inline constexpr const char16_t* kActor = u"VQActor";  // true on every actor; a sound actor's child
inline constexpr const char16_t* kUniqueInstanceID = u"mUniqueInstanceID";
inline constexpr const char16_t* kSequenceIntervalID = u"mSequenceIntervalID";
inline constexpr const char16_t* kSequenceActionVariables = u"mSequenceActionVariables";
inline constexpr const char16_t* kSequenceActionName = u"mSequenceActionName";
inline constexpr const char16_t* kParentActor = u"mParentActor";
inline constexpr const char16_t* kDoSequenceCallback = u"mDoSequenceCallback";
inline constexpr const char16_t* kContentBounds = u"mContentBounds";
inline constexpr const char16_t* kSoundActor = u"mSoundActor";

// ---- members of the action arguments ----
inline constexpr const char16_t* kActionID = u"mActionID";
inline constexpr const char16_t* kActorInstanceID = u"mActorInstanceID";
inline constexpr const char16_t* kSoundName = u"VQSoundName";  // also the text field in a sound actor
inline constexpr const char16_t* kSoundLoops = u"VQSoundLoops";
inline constexpr const char16_t* kSoundTransformLL = u"VQSoundTransformLL";
inline constexpr const char16_t* kSoundTransformLR = u"VQSoundTransformLR";
inline constexpr const char16_t* kSoundTransformRR = u"VQSoundTransformRR";
inline constexpr const char16_t* kSoundTransformRL = u"VQSoundTransformRL";
inline constexpr const char16_t* kSoundEffectDuration = u"VQSoundEffectDuration";
inline constexpr const char16_t* kTransformName = u"VQTransformName";
inline constexpr const char16_t* kTransformDuration = u"VQTransformDuration";
inline constexpr const char16_t* kTransformAlpha = u"VQTransformAlpha";
inline constexpr const char16_t* kTransformEase = u"VQTransformEase";
inline constexpr const char16_t* kTransformEquation = u"VQTransformEquation";
inline constexpr const char16_t* kTransformRotation = u"VQTransformRotation";
inline constexpr const char16_t* kTransformScaleX = u"VQTransformScaleX";
inline constexpr const char16_t* kTransformScaleY = u"VQTransformScaleY";
inline constexpr const char16_t* kTransformVarA = u"VQTransformVarA";
inline constexpr const char16_t* kTransformVarB = u"VQTransformVarB";
inline constexpr const char16_t* kTransformX = u"VQTransformX";
inline constexpr const char16_t* kTransformY = u"VQTransformY";
inline constexpr const char16_t* kTransformPivotX = u"VQTransformPivotX";
inline constexpr const char16_t* kTransformPivotY = u"VQTransformPivotY";
inline constexpr const char16_t* kTransformColor = u"VQTransformColor";
inline constexpr const char16_t* kMediaWidth = u"VQMediaWidth";
inline constexpr const char16_t* kMediaHeight = u"VQMediaHeight";
inline constexpr const char16_t* kMediaXMin = u"VQMediaXMin";
inline constexpr const char16_t* kMediaYMin = u"VQMediaYMin";
inline constexpr const char16_t* kMediaXMax = u"VQMediaXMax";
inline constexpr const char16_t* kMediaYMax = u"VQMediaYMax";
inline constexpr const char16_t* kText = u"mText";

// The actions a theme's actor symbol may define, in the order the asset model analyses them.
inline constexpr const char16_t* kAnalysedActions[] = {kAddActor, kExchange, kAddContent,
                                                       kRemoveContent, kPreview, kRemoveActor};
inline constexpr std::size_t kAnalysedActionCount = sizeof(kAnalysedActions) / sizeof(kAnalysedActions[0]);

}  // namespace VQThemeNames
