#include "studio/shell/app/VQOneTimeNotices.h"

namespace VQOneTimeNotices {

uint32_t AdoptStoredFlags(uint32_t stored, bool savedWithSplit) {
    if (!savedWithSplit && !IsShown(stored, kAutoSave)) return Suppress(stored, kVideoTutorials);
    return stored;
}

}  // namespace VQOneTimeNotices
