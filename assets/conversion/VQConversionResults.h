#pragma once
// What the sound and video sources share around a conversion: starting it for an
// import, moving its finished definitions into the library, and telling the author of
// a conversion that failed after the import had gone on.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "assets/conversion/VQConversionHandOver.h"
#include "assets/conversion/VQMediaConversion.h"
#include "foundation/text/VQString.h"

class VQRenderDefinition;
class VQRenderDictionary;

// Begins the conversion with the hand-over's time-out and cancel query. True when the
// worker is parked in its first report (the caller reads the converter and resumes
// it); otherwise the conversion is gone: destroyed when it ended, or kept by the
// hand-over until its worker, told to stop, has ended.
template <typename Conversion>
bool VQBeginConversion(std::unique_ptr<Conversion>& conversion, VQConversionHandOver& handOver) {
    switch (conversion->Begin(handOver.GetFirstReportTimeout(), handOver.GetCancelQuery())) {
    case VQMediaConversion::StartResult::reported:
        return true;
    case VQMediaConversion::StartResult::ended:
        conversion.reset();
        return false;
    case VQMediaConversion::StartResult::timedOut:
    case VQMediaConversion::StartResult::cancelled:
        break;
    }
    handOver.Retire(std::move(conversion));
    return false;
}

// One finished definition and the id it takes in the library.
struct VQConvertedDefinition {
    VQRenderDefinition* definition;
    int32_t targetId;
};

// Moves the finished definitions out of the converter's dictionary into the library's
// under their target ids, replacing what those ids hold; references between them
// follow the new ids. Not recorded for undo: the definitions the import recorded keep
// their ids and names.
void VQMoveConvertedDefinitions(const std::vector<VQConvertedDefinition>& moves, VQRenderDictionary* library);

// The message of a conversion that failed after its import went on: the file name and
// the converter's reason.
VQString VQConversionFailureText(const VQString& fileName, const std::string& reason);

// The icon of a conversion's failure: a warning (the import itself went on).
inline constexpr VQMessageIcon kConversionMessageIcon = VQMessageIcon::kExclamation;
