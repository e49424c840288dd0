/*
 * Turns a presentation into its published image, compresses it and puts it out either as a viewer
 * file or as a resource appended to a copy of the Projector program. There are two layers of
 * overloads: those taking a VQPublishContext have the publish dictionary built and wrap it in a
 * VQPublishSource, and those taking a VQPublishSource serialize from it. Both outputs carry the
 * same bytes from ViewerFileBytes, so a format change made there reaches both. The image is
 * finished in memory before a target is touched, so a failure to build it leaves the target alone.
 */
#include "studio/document/publish/VQPublishImage.h"

#include <zlib.h>

#include "foundation/archive/VQArchive.h"
#include "foundation/io/VQMemoryFile.h"
#include "platform/files/VQReplacementFile.h"
#include "platform/resources/VQAppendedResources.h"
#include "presentation/document/VQPresentation.h"
#include "studio/document/publish/VQPublishDictionary.h"
#include "studio/document/publish/VQPublishPrograms.h"
#include "swf/core/VQRenderDictionary.h"

namespace {

// The image is written as a document archive that does not flush when destroyed.
constexpr uint32_t kPublishImageDocumentArchive = 0x80000000u;
constexpr uint32_t kPublishImageGrowStep = 0x80000;

// Low byte first whatever the host's byte order: 0x00000102 goes out as 02 01 00 00.
void PublishPutU32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

// The image's memory file doubles its allocation as it grows: a fixed step copies the
// whole image again at every step, which grows with the square of the show.
class PublishImageFile : public VQMemoryFile {
public:
    PublishImageFile() : VQMemoryFile(kPublishImageGrowStep) {}

protected:
    // With 0x80000 bytes allocated, a request for 0x80001 grows to 0x100000. The first allocation
    // (twice 0 is not above the request) and growth beyond 0x80000000 fall back to the size asked
    // for. The doubling is done in 64 bits so that it cannot wrap.
    void GrowFile(uint32_t size) override {
        const uint64_t doubled = uint64_t(GetAllocatedSize()) * 2;
        VQMemoryFile::GrowFile(doubled > size && doubled <= 0x80000000u ? uint32_t(doubled) : size);
    }
};

// The image's zlib stream at the default level (the bytes compress() gives), made
// through a small window so that only the stream itself is allocated: a buffer of the
// image's bound, zero-filled, touched a fresh page per 4 KB of image on every publish.
// False once the stream is as long as the image (it is stored raw then).
bool PublishDeflate(const uint8_t* raw, size_t size, std::vector<uint8_t>& out) {
    out.clear();
    z_stream stream{};
    if (deflateInit(&stream, Z_DEFAULT_COMPRESSION) != Z_OK) return false;
    stream.next_in = const_cast<Bytef*>(raw);
    // The cast loses nothing because Compress turns away sizes above 32 bits before calling.
    stream.avail_in = uInt(size);
    uint8_t window[16384];
    int result = Z_OK;
    // With Z_FINISH, deflate returns Z_OK while output is still pending, so each pass drains
    // another window. Z_STREAM_END marks the complete stream; any other result ends the loop and
    // counts as a failure.
    while (result == Z_OK) {
        stream.next_out = window;
        stream.avail_out = uInt(sizeof window);
        result = deflate(&stream, Z_FINISH);
        out.insert(out.end(), window, window + (sizeof window - stream.avail_out));
        // Going on is pointless once the stream has reached the raw size. The break still passes
        // through deflateEnd, which frees zlib's state.
        if (out.size() >= size) break;
    }
    deflateEnd(&stream);
    return result == Z_STREAM_END && out.size() < size;
}

}  // namespace

// The dot is cut before the separators are looked for, so "Q1: Sales.old" becomes "Q1: Sales",
// then "Q1", and with ".vqcv" the result is "Q1.vqcv".
VQString VQPublisher::ProposedFileName(const VQString& title, const VQString& extension) {
    VQString name = title;
    const int dot = name.ReverseFind(u'.');
    if (dot > 0) name = name.Left(dot);
    const int separator = name.FindOneOf(u":/\\");
    if (separator >= 0) name = name.Left(separator);
    return name + extension;
}

// The order of the writes is the image's format: dictionary, colour, rate, playback form. On false
// the file may hold part of an image, so the caller must discard it.
bool VQPublisher::WritePublishImage(const VQPublishSource& source, VQMemoryFile& file) {
    if (!source.dictionary || !source.presentation) return false;
    VQRenderDictionary* dictionary = source.dictionary;
    const uint32_t savedFlags = dictionary->GetFlags();
    try {
        VQArchive archive(&file, VQArchive::store | VQArchive::noFlushOnDelete | kPublishImageDocumentArchive);
        // The publishing flag is on only while the dictionary is serialized. The caller's flags
        // are put back on both the normal and the exception path, since the dictionary belongs to
        // the caller.
        dictionary->SetFlags(savedFlags | VQRenderDictionary::kFlagPublishing);
        archive.SetSWFContext(static_cast<VQObject*>(dictionary));
        dictionary->Serialize(archive);
        // The context is taken away before the presentation is written; it applies to the
        // dictionary's part alone.
        archive.SetSWFContext(nullptr);
        dictionary->SetFlags(savedFlags);
        archive.WriteU32(source.backgroundColor);
        archive.WriteS32(source.frameRate);
        source.presentation->SerializePlayback(archive, true, nullptr);
        // Closed inside the try block so that an exception raised by the last write still makes
        // the publish fail. The destructor would not flush what is left.
        archive.Close();
    } catch (const VQException&) {
        // A publish that cannot be written whole is abandoned, never half-written.
        dictionary->SetFlags(savedFlags);
        return false;
    }
    return true;
}

bool VQPublisher::CompressPublishImage(const VQPublishSource& source, VQCompressedImage& out) {
    out = VQCompressedImage();
    // The memory file is local, so a partly written image disappears with it when writing fails.
    PublishImageFile file;
    if (!WritePublishImage(source, file)) return false;
    return Compress(file.GetData(), size_t(file.GetLength()), out);
}

bool VQPublisher::Compress(const uint8_t* raw, size_t size, VQCompressedImage& out) {
    out = VQCompressedImage();
    if (uint64_t(size) > 0xFFFFFFFFu) return false;
    // A failed attempt can leave part of a stream in out.stored; assign replaces it with the raw
    // bytes. For 1000 raw bytes, a stream of 999 is kept, while one of 1000 gives way to the raw
    // bytes and S == R.
    if (size == 0 || !PublishDeflate(raw, size, out.stored)) out.stored.assign(raw, raw + size);
    out.rawSize = uint32_t(size);
    out.storedSize = uint32_t(out.stored.size());
    return true;
}

std::vector<uint8_t> VQPublisher::ViewerFileBytes(const VQCompressedImage& image) {
    std::vector<uint8_t> out;
    // The header's 24 bytes are 4 of string markers, 8 of UTF-16 characters and three 32-bit
    // numbers. Keep kViewerHeaderSize in step when a field is added.
    out.reserve(kViewerHeaderSize + image.stored.size());
    // The archive's string form of "vqcv": string marker, wide marker, length 4.
    for (uint8_t b : {0xFF, 0xFE, 0xFF, 0x04}) out.push_back(b);
    for (char c : {'v', 'q', 'c', 'v'}) {
        out.push_back(uint8_t(c));
        out.push_back(0);
    }
    PublishPutU32(out, kViewerFileVersion);
    PublishPutU32(out, image.rawSize);
    PublishPutU32(out, image.storedSize);
    out.insert(out.end(), image.stored.begin(), image.stored.end());
    return out;
}

bool VQPublisher::WriteViewerFile(const VQPublishSource& source, const std::string& path, VQFileException* error) {
    VQCompressedImage image;
    if (!CompressPublishImage(source, image)) return false;
    const std::vector<uint8_t> bytes = ViewerFileBytes(image);
    return VQReplaceFileContents(path, bytes.data(), bytes.size(), 0666, error);
}

bool VQPublisher::WriteProjectorExecutable(const VQPublishSource& source, const std::string& projectorPath,
                                           const std::string& targetPath, VQFileException* error) {
    VQCompressedImage image;
    if (!CompressPublishImage(source, image)) return false;
    std::vector<VQAppendedResources::Change> changes;
    // The resource holds a whole viewer file, header included, not just the compressed bytes.
    changes.push_back(VQAppendedResources::Put(kProjectorResourceType, kProjectorResourceName, ViewerFileBytes(image)));
    // The projector is a program written anew: executable whatever file it replaces.
    return VQAppendedResources::Update(projectorPath, targetPath, changes, error, VQReplacementMode::kNewFile);
}

void VQPublishFailure::SetFileError(const VQFileException& error, const std::string& target) {
    file = error;
    const char* why = "it could not be written";
    switch (error.m_cause) {
        case VQFileException::diskFull: why = "the disk is full"; break;
        case VQFileException::accessDenied: why = "access to it is denied"; break;
        // Writing creates the target, so a file that is not found is told as a missing folder, the
        // same as a bad path.
        case VQFileException::fileNotFound:
        case VQFileException::badPath: why = "its folder does not exist"; break;
        default: break;
    }
    reason = VQString::FromUtf8("The file " + target + " was not written: " + why + ".");
}

// Builds the dictionary, borrows it for one compression and gives it up again. When the build
// fails, the reason comes from the builder; when the writing fails, a general sentence is used.
// Only the reason is set here, because no target file is involved yet.
bool VQPublisher::CompressPublishImage(const VQPublishContext& context, VQCompressedImage& out,
                                       VQPublishFailure* failure) {
    out = VQCompressedImage();
    VQString problem;
    VQRenderDictionary* dictionary = VQPublishDictionary::Build(context, false, &problem);
    if (!dictionary) {
        if (failure) failure->reason = problem;
        return false;
    }
    const VQPublishSource source{dictionary, context.presentation->GetBackgroundColor(), context.frameRate,
                                 context.presentation};
    const bool built = CompressPublishImage(source, out);
    // Released before the result is looked at, so that success and failure both drop the
    // reference. The source's pointer must not be used after this.
    dictionary->Release();
    if (!built && failure) failure->reason = VQString(u"The presentation could not be written as a published image.");
    return built;
}

bool VQPublisher::WriteViewerFile(const VQPublishContext& context, const std::string& path, VQPublishFailure* failure) {
    VQCompressedImage image;
    if (!CompressPublishImage(context, image, failure)) return false;
    const std::vector<uint8_t> bytes = ViewerFileBytes(image);
    VQFileException error;
    if (VQReplaceFileContents(path, bytes.data(), bytes.size(), 0666, &error)) return true;
    if (failure) failure->SetFileError(error, path);
    return false;
}

bool VQPublisher::WriteProjectorExecutable(const VQPublishContext& context, const std::string& projectorPath,
                                           const std::string& targetPath, VQPublishFailure* failure) {
    // A missing Projector program is told as itself, not as the target it was to become.
    if (!VQPublishPrograms::CanCopy("Projector", projectorPath, failure)) return false;
    VQCompressedImage image;
    if (!CompressPublishImage(context, image, failure)) return false;
    std::vector<VQAppendedResources::Change> changes;
    changes.push_back(VQAppendedResources::Put(kProjectorResourceType, kProjectorResourceName, ViewerFileBytes(image)));
    VQFileException error;
    if (VQAppendedResources::Update(projectorPath, targetPath, changes, &error, VQReplacementMode::kNewFile))
        return true;
    // The update works with two files, so the file named by the error is preferred; the target is
    // blamed only when the error names none.
    if (failure) failure->SetFileError(error, error.m_fileName.IsEmpty() ? targetPath : error.m_fileName.ToUtf8());
    return false;
}
