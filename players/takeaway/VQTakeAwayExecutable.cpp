/*
 * Prepares both appended parts in memory, the record image and the packed program, then hands them
 * to a single Update call that reads the launcher and writes the target.
 */
#include "players/takeaway/VQTakeAwayExecutable.h"

#include "platform/resources/VQAppendedResources.h"
#include "players/launcher/VQPackedProgram.h"
#include "players/launcher/VQTakeAwayResources.h"
#include "players/takeaway/VQTakeAwayRecord.h"

bool VQWriteTakeAwayExecutable(const std::string& launcherPath, const std::vector<uint8_t>& programImage,
                               const VQTakeAwayRecord& record, const std::string& targetPath,
                               VQFileException* error) {
    std::vector<uint8_t> recordImage;
    std::vector<uint8_t> packed = VQPackedProgram::Pack(programImage);
    // A published take-away's record ends with the Studio's trailer.
    if (VQTakeAwayImage::Write(record, recordImage, VQTakeAwayImage::Trailer::kEmptyIdList) !=
            VQTakeAwayImage::Result::ok ||
        packed.empty()) {
        // Either part can fail, a record that cannot be written or a packer that returns no bytes,
        // and both end here before the target is touched.
        if (error) *error = VQFileException(VQFileException::invalidFile, 0, VQString::FromUtf8(targetPath));
        return false;
    }
    // Source and target are separate paths here, unlike a write-back, which updates the executable
    // in place.
    return VQAppendedResources::Update(
        launcherPath, targetPath,
        {VQAppendedResources::Put(VQTakeAwayResources::kType, VQTakeAwayResources::kRecordName, std::move(recordImage)),
         VQAppendedResources::Put(VQTakeAwayResources::kType, VQTakeAwayResources::kProgramName, std::move(packed))},
        error, VQReplacementMode::kNewFile);
}
