/*
 * Decides from the file name where a take-away's record lives, as a whole record file or as a
 * resource inside an executable, and reads it through VQTakeAwayImage. Open sets the flags by
 * which WriteBack later picks the matching way to rewrite the same path, so Open has to come
 * first. Between the two calls the record may be moved out with TakeRecord, which is why WriteBack
 * is given the record to write.
 */
#include "players/takeaway/VQTakeAwayDocument.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <strings.h>

#include "foundation/io/VQFileAccess.h"
#include "platform/files/VQReplacementFile.h"
#include "platform/resources/VQAppendedResources.h"
#include "players/launcher/VQTakeAwayResources.h"

namespace {

std::string TakeAwayFileName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool VQTakeAwayDocument::IsRecordFilePath(const std::string& path) {
    const std::string name = TakeAwayFileName(path);
    // The dot is sought in the file name alone, so "a.vqce/show" is not a record file although its
    // folder ends that way.
    const size_t dot = name.find_last_of('.');
    return dot != std::string::npos && strcasecmp(name.c_str() + dot + 1, "vqce") == 0;
}

VQString VQTakeAwayDocument::TitleOf(const std::string& path) {
    std::string name = TakeAwayFileName(path);
    // Only the last suffix goes: "/x/talk.v2.vqce" gives "talk.v2", and a file named just ".vqce"
    // gives an empty title.
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) name.resize(dot);
    return VQString::FromUtf8(name);
}

VQTakeAwayDocument::OpenResult VQTakeAwayDocument::Open(const std::string& path) {
    // All state is reset before anything is read, so a failed Open leaves nothing of an earlier
    // document behind for WriteBack to act on.
    m_path = path;
    m_title = TitleOf(path);
    m_embedded = false;
    m_recordFile = false;
    m_takeAway = false;
    m_readResult = VQTakeAwayImage::Result::ok;
    m_record.reset();

    std::vector<uint8_t> image;
    if (IsRecordFilePath(path)) {
        // A record file is its .vqce image whole; its size bounds what it can hold.
        if (!VQReadRegularFile(path, VQTakeAwayImage::kMaxRawSize + 64, image)) return OpenResult::unreadable;
        m_recordFile = true;
    } else {
        VQAppendedResources executable;
        const VQAppendedResources::Status status = executable.OpenFile(path);
        // A status of none is let through to the lookup below, so that a file with nothing
        // appended ends as noRecord and not as unreadable.
        if (status != VQAppendedResources::Status::ok && status != VQAppendedResources::Status::none)
            return OpenResult::unreadable;
        const VQAppendedResources::Resource* resource =
            executable.Find(VQTakeAwayResources::kType, VQTakeAwayResources::kRecordName);
        if (!resource) return OpenResult::noRecord;
        m_embedded = true;
        if (!executable.Read(*resource, image, VQTakeAwayImage::kMaxRawSize + 64)) {
            m_takeAway = true;
            m_readResult = VQTakeAwayImage::Result::badSizes;
            return OpenResult::damaged;
        }
    }
    // Set before the image is parsed, so a damaged record still counts as a take-away and
    // WriteBack can put a new record in its place.
    m_takeAway = true;
    VQTakeAwayRecord record;
    m_readResult = VQTakeAwayImage::Read(image.data(), image.size(), record);
    if (m_readResult != VQTakeAwayImage::Result::ok) return OpenResult::damaged;
    m_record.emplace(std::move(record));
    return OpenResult::opened;
}

std::optional<VQTakeAwayRecord> VQTakeAwayDocument::TakeRecord() {
    std::optional<VQTakeAwayRecord> out = std::move(m_record);
    // A moved-from optional still holds a value, an emptied record; the reset makes GetRecord
    // return null from here on.
    m_record.reset();
    return out;
}

VQTakeAwayDocument::SaveResult VQTakeAwayDocument::WriteBack(const VQTakeAwayRecord* record,
                                                             VQFileException* error) {
    if (!WritesBack()) return SaveResult::notNeeded;
    std::vector<uint8_t> image;
    // The whole image is built in memory before the path is touched, so a null or incomplete
    // record leaves the file alone.
    if (!record || VQTakeAwayImage::Write(*record, image) != VQTakeAwayImage::Result::ok) return SaveResult::noRecord;
    const bool saved =
        m_recordFile ? VQReplaceFileContents(m_path, image.data(), image.size(), 0666, error)
                     : VQAppendedResources::Update(m_path, m_path,
                                                   {VQAppendedResources::Put(VQTakeAwayResources::kType,
                                                                             VQTakeAwayResources::kRecordName, image)},
                                                   error);
    return saved ? SaveResult::saved : SaveResult::failed;
}

bool VQTakeAwayDocument::SaveRecordFile(const std::string& path, const VQTakeAwayRecord& record,
                                        VQFileException* error) {
    std::vector<uint8_t> image;
    if (VQTakeAwayImage::Write(record, image) != VQTakeAwayImage::Result::ok) {
        // The image writer reports a Result and no exception, so the caller's error is filled in
        // here.
        if (error) *error = VQFileException(VQFileException::invalidFile, 0, VQString::FromUtf8(path));
        return false;
    }
    return VQReplaceFileContents(path, image.data(), image.size(), 0666, error);
}
