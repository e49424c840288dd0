#pragma once
// The publish dictionary: what a published presentation carries instead of its theme's
// whole movie. A new dictionary (publishing flag set, root sprite -1 with one frame)
// holds
//   - for a SWF: the player movie (resource 389) and the presentation's scene classes;
//   - a picture of every playback point ("__VQPP-<id>", rendered at the preview base
//     size, the stage fitted into 256 x 256);
//   - a copy, under new ids, of every theme definition the presentation uses and of all
//     they depend on;
//   - for the players' outputs: the sound actor and the scene picker of the theme
//     ("VQSoundActor", "VQPresentationPointPicker") with their dependencies, used or not;
//   - for a SWF: the engine's class prefixes shortened.
//
// Building renders the previews with the presentation's renderer, whose view rectangle
// is set to the preview base size meanwhile and restored afterwards; the theme's
// dictionary is marked and its marks cleared again. The presentation keeps each scene's
// picture encoded (VQScenePictureCache) and draws only the scenes that changed since the
// last build; the playback points keep no picture. The presentation and the theme are
// otherwise left as they were.

#include <cstdint>
#include <functional>

#include "foundation/text/VQString.h"

class VQPresentation;
class VQPresentationRenderer;
class VQRenderDictionary;

// What a publish reads: the presentation, the dictionary of its theme, the renderer that
// draws its scenes (it shows the presentation on the theme's movie) and the theme's frame
// rate (8.8).
struct VQPublishContext {
    VQPresentation* presentation = nullptr;
    VQRenderDictionary* themeDictionary = nullptr;
    VQPresentationRenderer* renderer = nullptr;
    int32_t frameRate = 0;
    // The take-away layout (0 to 4) the presentation chose.
    int32_t takeAwayLayout = 1;
    // Told the text of each long step (the status bar's progress text); may be empty.
    std::function<void(const VQString&)> progress;
};

namespace VQPublishDictionary {

// The theme actors the players' outputs always carry.
inline constexpr const char16_t* kSoundActorName = u"VQSoundActor";
inline constexpr const char16_t* kPointPickerName = u"VQPresentationPointPicker";
// The progress text while the scene pictures are rendered.
inline constexpr const char16_t* kAddingSnapshotsText = u"Adding Snapshots...";

// The publish dictionary (one reference for the caller), or null with the reason in
// problem: no presentation or theme, the player movie cannot be read, or the scene code
// cannot be generated.
VQRenderDictionary* Build(const VQPublishContext& context, bool forSwf, VQString* problem = nullptr);

}  // namespace VQPublishDictionary
