#pragma once
// The texts of the Designer's reports (WriteOutputMessage formats), each exactly as the
// theme author reads it, with its level and colour beside it where it is used.

#include <cstdint>

namespace VQOutputText {

// Stage editor: level 0, maroon.
inline constexpr const char16_t* kSelectingContainer = u"Selecting Content Container: %s (Instance of %s)\n";
inline constexpr const char16_t* kClearingContainer = u"Clearing Content Container Selection.\n";

// Movie loading: level 0, teal.
inline constexpr const char16_t* kLoadingMovie = u"Loading Movie: %s\n";
inline constexpr const char16_t* kReloadingMovie = u"Reloading Movie: %s\n";
inline constexpr const char16_t* kLoadingMovieAtLevel = u"Loading Movie: %s at level_%u\n";
inline constexpr const char16_t* kReloadingMovieAtLevel = u"Reloading Movie: %s at level_%u\n";
inline constexpr const char16_t* kLoadingEmbeddedMovie = u"Loading Embedded Movie: %s\n";

// ActionScript trace: level 0, blue, one piece of the traced text.
inline constexpr const char16_t* kTracePiece = u"%s\n";

// SWF reading: level 2, warning colour (tag code, body length, tag name).
inline constexpr const char16_t* kUnsupportedTag =
    u"*** WARNING: Unsupported Tag Found:   Tag ID = %u   Tag Length = %u   Tag Name = %s \n";

// Asset library: level 2, warning colour.
inline constexpr const char16_t* kDuplicatesOnImport = u"\n*** WARNING: Duplicate assets ignored during file import:\n";
inline constexpr const char16_t* kDuplicateAsset = u"***          Duplicate asset: \"%s\"\n";
inline constexpr const char16_t* kDuplicatesOnUpdate =
    u"\n*** WARNING: Duplicate assets ignored during asset file update:\n";
inline constexpr const char16_t* kCannotRemoveSource =
    u"\n*** ERROR: Cannot remove source asset \"%s\" due to the following dependencies:\n";
inline constexpr const char16_t* kDependentAsset = u"***          Dependent asset: \"%s\"\n";
inline constexpr const char16_t* kListEnd = u"\n";

// Design-element analysis: level 2 (the two warnings in the warning colour, the two
// errors in the error colour).
inline constexpr const char16_t* kDescriptionNotString =
    u"\n*** WARNING: __VQActor member variable \"VQDescription\" was found but is not a string.\n"
    u"\t\tThe actor description will not be displayed because is in use by another object.\n"
    u"\t\tThe object found is: \"%s\"\n\n";
inline constexpr const char16_t* kDisplayNameNotString =
    u"\n*** WARNING: __VQActor member variable \"VQDisplayName\" was found but is not a string.\n"
    u"\t\tThe actor display name will default to the exported movie clip name for the Actor.\n"
    u"\t\tThe object found is: \"%s\"\n\n";
inline constexpr const char16_t* kSequenceIncomplete =
    u"*** ERROR: Actor Name: \"%s\"  Action Name: \"%s\":\n"
    u"\t\tPresentation Sequence Incomplete - Failed to call \"VQSequenceCallback\"\n";
inline constexpr const char16_t* kMenuPromptInvalid =
    u"*** ERROR: Actor Name: \"%s\"  Action Name: \"%s\":\n"
    u"\t\tMenu command for this action must be of type String and cannot be empty.\n"
    u"\t\t(i.e. lPrototype.%s.%s = new String (\"Menu Prompt String\"); )\n";

// Presentation playback.
inline constexpr const char16_t* kActionComplete = u"Sequence Action Complete: %s (%s)\n";  // 0, maroon
inline constexpr const char16_t* kActionAlreadyComplete =
    u"*** WARNING: VQSequenceCallback called on previously completed action: %s (%s)\n";  // 0, maroon
inline constexpr const char16_t* kSceneComplete =
    u"All Actions for the current scene have completed: Act: \"%s\"  Scene: %d\n";  // 0, green
inline constexpr const char16_t* kInvalidActor =
    u"*** ERROR: VQSequenceCallback called by an invalid Actor: Actor Name: \"%s\"\n";  // 2, error
inline constexpr const char16_t* kNullVariables =
    u"*** WARNING: VQSequenceCallback called with NULL action variables: Actor Name: \"%s\"\n";  // 2, error
inline constexpr const char16_t* kMismatchedVariables =
    u"*** ERROR: VQSequenceCallback called with mismatched action variables.  Action will never complete.\n"
    u"\t\t\tDesign Element: %s\n";  // 2, error
inline constexpr const char16_t* kElementNotFound =
    u"*** ERROR: Element/Container could not be located for target: \"%s\"\n"
    u"\t\t\tElement Name: \"%s\"   Action Name: \"%s\"\n"
    u"\t\t\tThis problem can be caused by an orphaned Actor inside another actor or a situation\n"
    u"\t\t\twhere the actor exposes a container during editing that does not appear during playback.\n\n";  // 2, error
inline constexpr const char16_t* kCallbackNullVariables =
    u"Sequence Action Callback called with NULL action variables.\n";  // 2, warning

// The SWF tag names by code 0..89; other codes have no name.
inline constexpr int kTagNameCount = 90;
const char16_t* TagName(uint32_t code);

}  // namespace VQOutputText
