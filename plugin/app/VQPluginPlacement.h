#pragma once
// Where the editor frame opens: the place it had when the last editing run ended, kept
// in the plug-in's "Settings", as long as that place still lies on the screen.

#include <optional>

#include "foundation/geometry/VQRect.h"
#include "foundation/text/VQString.h"

class VQSettingsStore;

namespace VQPluginPlacement {

inline constexpr const char16_t* kLeft = u"PlacementLeft";
inline constexpr const char16_t* kTop = u"PlacementTop";
inline constexpr const char16_t* kRight = u"PlacementRight";
inline constexpr const char16_t* kBottom = u"PlacementBottom";

// The stored outer rectangle under key (the plug-in's "Settings"); none when there is none.
std::optional<VQRect> Read(const VQSettingsStore& store, const VQString& key);
void Write(VQSettingsStore& store, const VQString& key, const VQRect& place);
// The stored place within the work area; none when they do not overlap (a place on a
// monitor that is gone) or the stored one has no size.
std::optional<VQRect> Fit(const VQRect& stored, const VQRect& workArea);

}  // namespace VQPluginPlacement
