#include "swf/movie/VQRenderSWFFilter.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include <unistd.h>

#include "foundation/archive/VQArchive.h"
#include "foundation/io/VQFile.h"
#include "foundation/io/VQMemoryFile.h"
#include "foundation/messages/VQOutputSink.h"
#include "foundation/text/VQPath.h"
#include "foundation/text/VQStringTable.h"
#include "swf/button/VQRenderButtonDef.h"
#include "swf/button/VQRenderButtonSoundDef.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/core/VQRenderServices.h"
#include "swf/core/VQRenderTagText.h"
#include "swf/movie/VQRenderOpaqueTag.h"
#include "swf/sound/VQRenderSoundStreamBlock.h"
#include "swf/sound/VQRenderStreamScope.h"
#include "swf/text/VQRenderFontDef.h"
#include "swf/text/VQRenderFontInfoDef.h"
#include "swf/timeline/VQRenderSpriteDef.h"

VQ_IMPLEMENT_CLASS(VQRenderSWFFilter, VQObject, -1, VQSchemaNotSerializable)

namespace {

constexpr uint32_t kMinHeaderLength = 21;
constexpr uint32_t kSmallestCompressedFile = 1025;
constexpr int32_t kFileAttributesTag = 69;
constexpr int32_t kJPEGTablesTag = 8;

enum class InflateResult { kDone, kBroken, kTooLong };

// Inflates a zlib stream onto the end of output (after what it holds already), never
// producing more than limit bytes. Broken: a corrupt or unfinished stream; too long: one
// that would go past the limit.
InflateResult Inflate(const uint8_t* input, size_t inputSize, uint64_t limit, std::vector<uint8_t>& output) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return InflateResult::kBroken;
    const size_t start = output.size();
    const size_t kStep = size_t(64) << 10;
    const size_t kMaxChunk = size_t(1) << 30;
    size_t produced = 0;
    size_t inputLeft = inputSize;
    stream.next_in = const_cast<Bytef*>(input);
    int status = Z_OK;
    try {
        for (;;) {
            if (start + produced == output.size()) {
                // Grow only as output arrives (doubling, from a guess of four times the
                // input), up to one byte past the limit so that an oversized stream is
                // noticed.
                size_t first = std::max<size_t>(inputSize * 4, kStep);
                size_t grow = size_t(std::min<uint64_t>(produced == 0 ? first : produced, limit + 1 - produced));
                output.resize(start + produced + grow);
            }
            stream.next_out = output.data() + start + produced;
            stream.avail_out = uInt(std::min(output.size() - start - produced, kMaxChunk));
            if (stream.avail_in == 0 && inputLeft > 0) {
                uInt chunk = uInt(std::min(inputLeft, kMaxChunk));
                stream.avail_in = chunk;
                inputLeft -= chunk;
            }
            uInt before = stream.avail_out;
            status = inflate(&stream, Z_NO_FLUSH);
            produced += before - stream.avail_out;
            if (status == Z_STREAM_END || produced > limit) break;
            if (status == Z_BUF_ERROR) {
                if (stream.avail_out == 0 || stream.avail_in > 0 || inputLeft > 0) continue;
                break;  // the input ended before the stream did
            }
            if (status != Z_OK) break;  // corrupt data
        }
    } catch (...) {
        inflateEnd(&stream);
        throw;
    }
    inflateEnd(&stream);
    output.resize(start + std::min<size_t>(produced, output.size() - start));
    if (produced > limit) return InflateResult::kTooLong;
    return status == Z_STREAM_END ? InflateResult::kDone : InflateResult::kBroken;
}

}  // namespace

VQRenderSWFFilter::VQRenderSWFFilter() = default;
VQRenderSWFFilter::~VQRenderSWFFilter() = default;

void VQRenderSWFFilter::Prepare(int32_t noViewUpdate, VQRenderPlayerServices* view, VQRenderDictionary* dictionary,
                                VQRenderSpriteDef* root, bool deleteAfter) {
    m_noViewUpdate = noViewUpdate;
    m_view = view;
    m_dictionary = dictionary;
    m_rootSprite = root;
    m_deleteAfterUse = deleteAfter;
    m_frameRate = 0;
    m_success = 0;
    m_inputLength = m_headerLength = 0;
    m_readError = kNone;
}

void VQRenderSWFFilter::FailTooLarge() {
    // Memory ran out on the way: the movie is refused as one too large to read.
    m_success = 0;
    m_readError = kTooLarge;
}

bool VQRenderSWFFilter::Finish() {
    bool success = m_success != 0;
    if (m_deleteAfterUse) delete this;
    return success;
}

bool VQRenderSWFFilter::LoadFile(const VQString& path, int32_t noViewUpdate, VQRenderPlayerServices* view,
                                 VQRenderDictionary* dictionary, VQRenderSpriteDef* root, bool deleteAfter) {
    Prepare(noViewUpdate, view, dictionary, root, deleteAfter);
    VQFile file;
    VQFileException error;
    if (!file.Open(path, VQFile::modeRead | VQFile::shareDenyWrite, &error)) return Finish();
    VQArchive archive(&file, VQArchive::load | VQArchive::noFlushOnDelete | VQArchive::swfTagMode);
    archive.SetSWFContext(static_cast<VQObject*>(this));
    try {
        Serialize(archive);
    } catch (const VQArchiveException&) {
        // An archive error only ends the read.
    } catch (const VQFileException&) {
        m_success = 0;
    } catch (const std::bad_alloc&) {
        FailTooLarge();
    }
    file.Close();
    return Finish();
}

bool VQRenderSWFFilter::LoadMemory(const uint8_t* bytes, uint32_t length, int32_t noViewUpdate,
                                   VQRenderPlayerServices* view, VQRenderDictionary* dictionary,
                                   VQRenderSpriteDef* root, bool deleteAfter) {
    Prepare(noViewUpdate, view, dictionary, root, deleteAfter);
    try {
        ReadMovieBytes(bytes, bytes ? length : 0);
    } catch (const VQArchiveException&) {
    } catch (const VQFileException&) {
    } catch (const std::bad_alloc&) {
        FailTooLarge();
    }
    return Finish();
}

bool VQRenderSWFFilter::LoadFromResource(uint32_t resourceId, const char16_t* resourceType, int32_t noViewUpdate,
                                         VQRenderPlayerServices* view, VQRenderDictionary* dictionary,
                                         VQRenderSpriteDef* root, bool deleteAfter) {
    const VQResourceData* resource = VQFindResource(resourceId, resourceType);
    if (!resource || !resource->data) {
        if (deleteAfter) delete this;
        return false;
    }
    return LoadMemory(resource->data, resource->size, noViewUpdate, view, dictionary, root, deleteAfter);
}

void VQRenderSWFFilter::Serialize(VQArchive& archive) {
    if (archive.IsLoading())
        ReadMovie(archive);
    else
        WriteMovie(archive);
}

bool VQRenderSWFFilter::ReadMovie(VQArchive& archive) {
    // Takes the movie's bytes from the archive: the 8 header bytes tell how many belong to
    // it, and no more than the largest movie (or its compressed form) is taken.
    uint8_t header[8];
    uint32_t got = archive.Read(header, 8);
    std::vector<uint8_t> bytes(header, header + got);
    if (got == 8) {
        uint64_t declared = uint64_t(header[4] | header[5] << 8 | header[6] << 16 | uint32_t(header[7]) << 24) + 8;
        bool compressed = header[0] == 'C';
        uint64_t largest = uint64_t(m_maxMovieLength) + 1;  // one byte more shows a movie too long
        uint64_t wanted = std::min(declared, largest);
        if (compressed) wanted = wanted * 110 / 100 + 8;
        // Read in steps: the buffer only ever holds bytes the source really had.
        uint8_t chunk[64 * 1024];
        while (bytes.size() < wanted) {
            uint32_t n = uint32_t(std::min<uint64_t>(sizeof chunk, wanted - bytes.size()));
            uint32_t read = archive.Read(chunk, n);
            bytes.insert(bytes.end(), chunk, chunk + read);
            if (read < n) break;
        }
    }
    return ReadMovieBytes(bytes.data(), bytes.size());
}

VQRenderSWFFilter::ReadError VQRenderSWFFilter::Unpack(const uint8_t* file, size_t size, MovieData& out,
                                                       uint32_t maxLength) {
    out = MovieData();
    if (size < 8) return kShortHeader;
    bool fws = (file[0] == 'F' && file[1] == 'W' && file[2] == 'S') || (file[0] == 'T' && file[1] == 'F' && file[2] == 'W');
    bool cws = file[0] == 'C' && file[1] == 'W' && file[2] == 'S';
    if (!fws && !cws) return kBadSignature;
    uint64_t fileLength = uint32_t(file[4] | file[5] << 8 | file[6] << 16 | uint32_t(file[7]) << 24);
    uint64_t headerLength = fileLength + 8;
    if (headerLength < kMinHeaderLength) return kBadLength;
    if (fws) {
        out.bytes = file;
        out.size = size_t(std::min<uint64_t>(size, headerLength));
        return out.size > maxLength ? kTooLarge : kNone;
    }
    // The body inflates right after the header, in the one buffer the tags are read from.
    uint64_t bodyLimit = std::min<uint64_t>(fileLength, maxLength > 8 ? maxLength - 8 : 0);
    size_t inputLimit = size_t(std::min<uint64_t>(size - 8, headerLength * 110 / 100));
    out.inflated.assign(file, file + 8);
    InflateResult result = Inflate(file + 8, inputLimit, bodyLimit, out.inflated);
    if (result == InflateResult::kTooLong && bodyLimit < fileLength) {
        out.inflated = std::vector<uint8_t>();
        return kTooLarge;
    }
    if (result != InflateResult::kDone) {
        out.inflated = std::vector<uint8_t>();
        return kBadCompressedBody;
    }
    out.bytes = out.inflated.data();
    out.size = out.inflated.size();
    return kNone;
}

const char* VQRenderSWFFilter::DescribeReadError(ReadError error) {
    switch (error) {
        case kNone: return "no error";
        case kShortHeader: return "the file is shorter than a SWF header";
        case kBadSignature: return "the signature is not FWS, CWS or TFW";
        case kBadLength: return "the declared file length is below 13";
        case kBadCompressedBody: return "the compressed body does not inflate within its declared length";
        case kTooLarge: return "the movie is larger than the reader takes";
    }
    return "unreadable";
}

bool VQRenderSWFFilter::ReadMovieBytes(const uint8_t* data, size_t size) {
    m_success = 0;
    m_inputLength = uint32_t(std::min<size_t>(size, 0xFFFFFFFFu));
    m_truncatedTag = -1;
    m_backgroundSeen = false;
    if (size >= 8) {
        m_compressed = data[0] == 'C';
        m_version = data[3];
        uint64_t fileLength = uint32_t(data[4] | data[5] << 8 | data[6] << 16 | uint32_t(data[7]) << 24);
        m_headerLength = uint32_t(std::min<uint64_t>(fileLength + 8, 0xFFFFFFFFu));
    }
    MovieData movie;
    m_readError = Unpack(data, size, movie, m_maxMovieLength);
    if (m_readError != kNone) return false;
    m_success = 1;

    VQMemoryFile file(const_cast<uint8_t*>(movie.bytes), uint32_t(movie.size), false);
    VQArchive archive(&file, VQArchive::load | VQArchive::noFlushOnDelete | VQArchive::swfTagMode);
    archive.SetSWFContext(static_cast<VQObject*>(this));
    archive.SetSWFVersion(m_version);
    archive.SkipTo(8);
    try {
        archive >> m_frameRect;
        m_frameRate = archive.ReadU16();
        m_frameCount = archive.ReadU16();
    } catch (const VQArchiveException&) {
        m_success = 0;
        m_readError = kShortHeader;
        return false;
    }
    if (m_view && m_noViewUpdate == 0) {
        m_view->SetMovieBounds(m_frameRect);
        m_view->SetViewRect(VQRect(m_frameRect.left / 20, m_frameRect.top / 20, m_frameRect.right / 20,
                                   m_frameRect.bottom / 20),
                            false);
    }
    if (m_rootSprite) {
        m_rootSprite->SetFrameRate(m_frameRate);
        // A movie that declares no frames still plays its tags up to the first ShowFrame,
        // as one frame.
        m_rootSprite->SetFrameCount(m_frameCount == 0 ? 1 : m_frameCount);
        m_rootSprite->BeginReadingFrames();
    }
    ReadTags(archive, int64_t(movie.size));
    if (m_rootSprite) m_rootSprite->EndReadingFrames(m_endSeen);
    if (m_dictionary) {
        int32_t rate = m_frameRate;
        m_dictionary->ForEachDefinition([rate](int32_t, VQRenderDefinition* d) {
            if (auto* sprite = VQDynamicCast<VQRenderSpriteDef>(d)) sprite->SetFrameRate(rate);
        });
    }
    return m_success != 0;
}

void VQRenderSWFFilter::ReadTags(VQArchive& archive, int64_t movieEnd) {
    VQObject* previousHandler = archive.SetTagHandler(this);
    VQRenderStreamScope streamScope(archive);
    m_endSeen = false;
    int64_t tagStart = archive.GetPosition(), previousTag = tagStart;
    try {
        while (!m_endSeen) {
            previousTag = tagStart;
            tagStart = archive.GetPosition();
            VQObject* object = archive.ReadObject();
            // A record whose fields run past its tag holds bytes of the records after it:
            // it is skipped.
            if (archive.LastObjectRanPastItsTag()) {
                delete object;
                continue;
            }
            TakeObject(object);
        }
    } catch (const VQArchiveException&) {
        // The data ended (or a record could not be read): what was read stays. Data that
        // ends anywhere but between two tags cut the tag it ended in: the one that started
        // here, or the one before when that one claimed more bytes than there were.
        if (tagStart != movieEnd) m_truncatedTag = tagStart > movieEnd ? previousTag : tagStart;
    } catch (const VQFileException&) {
        // A tag claims more bytes than the movie has: the read ends there too.
        if (tagStart != movieEnd) m_truncatedTag = tagStart > movieEnd ? previousTag : tagStart;
    }
    archive.SetTagHandler(previousHandler);
}

void VQRenderSWFFilter::TakeObject(VQObject* object) {
    if (!object) return;
    if (auto* definition = VQDynamicCast<VQRenderDefinition>(object)) {
        if (!m_dictionary) {
            delete definition;
            return;
        }
        int32_t code = definition->GetTagCode();
        if (auto* info = VQDynamicCast<VQRenderFontInfoDef>(definition)) {
            // Font information belongs to the font of its id, which keeps it.
            if (!VQRenderFontDef::AttachFontInfo(*info, *m_dictionary)) delete info;
            return;
        }
        if (auto* sound = VQDynamicCast<VQRenderButtonSoundDef>(definition)) {
            if (auto* button = VQDynamicCast<VQRenderButtonDef>(m_dictionary->GetDefinition(sound->GetId())))
                button->SetButtonSound(sound);
            else
                delete sound;
            return;
        }
        if (code == kJPEGTablesTag) {
            m_dictionary->SetJPEGTables(definition);
            return;
        }
        // A definition without an id of its own (an embedded movie record in a SWF stream)
        // would take the root's place: it is dropped.
        if (definition->GetId() < 0 || m_dictionary->GetDefinition(definition->GetId()) == m_rootSprite) {
            delete definition;
            return;
        }
        definition->SetRefCounted();
        definition->SetDictionary(m_dictionary);
        m_dictionary->SetDefinition(definition->GetId(), definition);
        int32_t index = m_dictionary->NoteReadOrder(definition->GetId());
        if (auto* opaque = VQDynamicCast<VQRenderOpaqueDef>(definition)) opaque->SetReadIndex(index);
        return;
    }
    if (auto* tag = VQDynamicCast<VQRenderControlTag>(object)) {
        if (!m_rootSprite) {
            delete tag;
            return;
        }
        tag->SetRefCounted();
        if (m_rootSprite->AddControlTag(tag)) m_rootSprite->AttachFrameTag(tag, m_dictionary);
        return;
    }
    if (auto* block = VQDynamicCast<VQRenderSoundStreamBlock>(object)) {
        if (m_rootSprite)
            m_rootSprite->AddSoundStreamBlock(block);
        else
            delete block;
        return;
    }
    delete object;
}

void VQRenderSWFFilter::OnUnknownTag(VQArchive& archive, int32_t tagId, uint32_t tagLength) {
    // The fixed fields of these tags must lie inside them; a tag too short for its fields
    // is skipped.
    static constexpr struct {
        int32_t code;
        uint32_t minimum;
    } kFixedFields[] = {{3, 2}, {9, 3}, {23, 2}, {40, 2}, {56, 2}};
    for (const auto& fixed : kFixedFields)
        if (fixed.code == tagId && tagLength < fixed.minimum) return;
    switch (tagId) {
        case 0: m_endSeen = true; return;
        case 1:
            if (m_rootSprite) m_rootSprite->NextFrame();
            return;
        case 3: archive.ReadU16(); return;  // FreeCharacter
        case 9: {
            // The first colour is the movie's background (written at its start); a later
            // one stays in its frame and is written back there.
            if (m_backgroundSeen) break;
            m_backgroundSeen = true;
            bool alpha = archive.GetAlpha();
            archive.SetAlpha(false);
            m_background = archive.ReadRGBA();
            archive.SetAlpha(alpha);
            if (m_view && m_noViewUpdate == 0) m_view->SetBackgroundColor(m_background, false);
            return;
        }
        case 23: ApplyButtonColorTransforms(archive); return;
        case 40: {
            uint16_t id = archive.ReadU16();
            VQString name = VQReadTagText(archive);
            VQRenderDefinition* d = m_dictionary ? m_dictionary->GetDefinition(id) : nullptr;
            if (d && !name.IsEmpty()) {
                d->SetExportNameField(name);
                m_dictionary->SetExportName(name, id);
            }
            return;
        }
        case 43:
            if (m_rootSprite)
                if (VQRenderFrame* frame = m_rootSprite->GetFrame(m_rootSprite->GetCurrentFrame()))
                    frame->SetLabel(VQReadTagText(archive));
            return;
        case 56: ReadExportAssets(archive); return;
        default: break;
    }
    // The Designer tells the theme author of every other tag no class takes (the
    // protection and debugging tags and the imports excepted).
    if (tagId != 9 && tagId != 24 && tagId != 38 && tagId != 57 && tagId != 58)
        VQOutput::ReportUnsupportedTag(tagId, tagLength);
    // A tag this library has no class for is kept whole.
    if (VQRenderOpaqueTag::IsDefinitionCode(tagId)) {
        TakeObject(VQRenderOpaqueDef::ReadSWF(archive, tagId));
    } else {
        TakeObject(VQRenderOpaqueTag::Read(archive, tagId));
    }
}

void VQRenderSWFFilter::ReadExportAssets(VQArchive& archive) {
    if (!m_dictionary) return;
    uint32_t count = archive.ReadU16();
    for (uint32_t i = 0; i < count && archive.GetTagBytesLeft() >= 2; ++i) {
        uint16_t id = archive.ReadU16();
        VQString name = VQReadTagText(archive);
        VQRenderDefinition* d = m_dictionary->GetDefinition(id);
        if (!d || name.IsEmpty()) continue;
        if (m_rootSprite && m_rootSprite->GetCurrentFrame() == 0) d->AddFlags(VQRenderDefinition::flagExportedEarly);
        d->SetExportNameField(name);
        m_dictionary->SetExportName(name, id);
    }
}

void VQRenderSWFFilter::ApplyButtonColorTransforms(VQArchive& archive) {
    // DefineButtonCxform gives the colour transforms of a DefineButton's records, one each.
    uint16_t id = archive.ReadU16();
    auto* button = m_dictionary ? VQDynamicCast<VQRenderButtonDef>(m_dictionary->GetDefinition(id)) : nullptr;
    if (!button) return;
    int64_t end = archive.GetPosition() + archive.GetTagBytesLeft();
    for (VQRenderButtonRecord& record : button->Records()) {
        if (archive.GetTagBytesLeft() == 0) break;
        VQRenderColorTransform transform;
        ReadSWFColorTransformNoAlpha(archive, transform);
        if (archive.GetPosition() > end) break;  // cut short by the tag's end
        transform.UpdateIdentityFlag();
        record.placement.SetColorTransform(transform);
    }
}

// ---- writing ----

void VQRenderSWFFilter::SaveToArchive(VQArchive& archive, VQRenderDictionary* dictionary, uint32_t backgroundRGBA,
                                      const VQRect& frameRect, bool compress, bool deleteAfter) {
    m_dictionary = dictionary;
    m_rootSprite = dictionary ? dictionary->GetRootSprite() : nullptr;
    m_background = backgroundRGBA;
    m_frameRect = frameRect;
    m_compress = compress ? 1 : 0;
    m_deleteAfterUse = deleteAfter;
    if (m_dictionary && m_rootSprite) {
        m_version = 8;
        m_frameRate = m_rootSprite->GetFrameRate();
        m_dictionary->ClearMarks(false);
        void* previous = archive.GetSWFContext();
        archive.SetSWFContext(static_cast<VQObject*>(this));
        try {
            Serialize(archive);
        } catch (...) {
            archive.SetSWFContext(previous);
            if (m_deleteAfterUse) delete this;
            throw;
        }
        archive.SetSWFContext(previous);
    }
    if (m_deleteAfterUse) delete this;
}

bool VQRenderSWFFilter::SaveFile(const VQString& path, VQRenderDictionary* dictionary, uint32_t backgroundRGBA,
                                 const VQRect& frameRect, bool compress, bool deleteAfter) {
    // A new file beside the target, renamed over it once complete: a failed save leaves
    // the old file whole.
    std::string target = VQPathToNative(path);
    std::string temporary = target + ".part" + std::to_string(getpid());
    bool ok = false;
    {
        VQFile file;
        VQFileException error;
        if (file.Open(VQPathFromNative(temporary), VQFile::modeCreate | VQFile::modeWrite, &error)) {
            try {
                VQArchive archive(&file, VQArchive::store | VQArchive::swfTagMode);
                archive.SetFilePath(path);
                bool keep = m_deleteAfterUse;
                m_deleteAfterUse = false;
                SaveToArchive(archive, dictionary, backgroundRGBA, frameRect, compress, false);
                m_deleteAfterUse = keep;
                archive.Close();
                file.Flush();
                ok = true;
            } catch (const VQException&) {
                ok = false;
            }
            file.Close();
        }
    }
    if (ok && std::rename(temporary.c_str(), target.c_str()) != 0) ok = false;
    if (!ok) std::remove(temporary.c_str());
    if (deleteAfter) delete this;
    return ok;
}

void VQRenderSWFFilter::WriteMovie(VQArchive& archive) {
    if (!m_compress) {
        WriteBody(archive);
        return;
    }
    VQMemoryFile memory(65536);
    {
        VQArchive inner(&memory, VQArchive::store | VQArchive::swfTagMode);
        inner.SetFilePath(archive.GetFilePath());
        WriteBody(inner);
        inner.Close();
    }
    const uint8_t* file = memory.GetData();
    uint32_t fileLength = uint32_t(memory.GetLength());
    if (fileLength < kSmallestCompressedFile) {
        archive.Write(file, fileLength);
        return;
    }
    uLongf capacity = compressBound(fileLength - 8);
    std::vector<uint8_t> output(size_t(capacity) + 8);
    std::memcpy(output.data(), file, 8);
    output[0] = 'C';
    if (compress(output.data() + 8, &capacity, file + 8, fileLength - 8) == Z_OK) {
        archive.Write(output.data(), uint32_t(capacity + 8));
    } else {
        archive.Write(file, fileLength);
    }
}

void VQRenderSWFFilter::WriteBody(VQArchive& archive) {
    archive.Flush();
    int64_t start = archive.GetPosition();
    archive.Write("FWS", 3);
    archive.WriteU8(m_version);
    archive.WriteU32(0);
    m_frameRate = m_rootSprite->GetFrameRate();
    m_frameCount = m_rootSprite->GetFrameCount();
    archive.SetSWFVersion(m_version);
    archive << m_frameRect;
    archive.WriteU16(uint16_t(m_frameRate));
    archive.WriteU16(uint16_t(m_frameCount));
    // The file attributes must open the tag stream.
    if (VQRenderFrame* first = m_rootSprite->GetFrame(0))
        for (VQRenderControlTag* tag : first->GetTags())
            if (tag->GetTagCode() == kFileAttributesTag) archive.WriteObject(tag);
    archive.BeginWriteTag(9, true);
    bool alpha = archive.GetAlpha();
    archive.SetAlpha(false);
    archive.WriteRGBA(m_background);
    archive.SetAlpha(alpha);
    archive.EndWriteTag();
    m_rootSprite->WriteFrames(archive);
    int64_t end = archive.Flush();
    uint32_t length = uint32_t(end - start);
    archive.Seek(start + 4, 0);
    archive.WriteU32(length);
    archive.Seek(0, 2);
    archive.Flush();
    m_headerLength = length;
}

// ---- tag names ----

const char* VQRenderSWFFilter::GetTagName(int32_t code) {
    static const char* const kNames[90] = {
        "tagEnd", "tagShowFrame", "tagShapeDef", "tagFreeCharacter", "tagPlaceObject", "tagRemoveObject1",
        "tagBitmapDef", "tagDefineButton", "tagJPEGTableDef", "tagSetBackgroundColor", "tagFontDef", "tagTextDef",
        "tagDoAction", "tagFontInfoDef", "tagSoundDef", "tagStartSound", nullptr, "tagButtonSoundDef",
        "tagSoundStreamHead", "tagSoundStreamBlock", "tagDefineBitsLossless", "tagDefineBitsJPEG2",
        "tagDefineShape2", "tagDefineButtonTransform", "tagProtect", nullptr, "tagPlaceObject2", nullptr,
        "tagRemoveObject", nullptr, nullptr, "tagFreeAll", "tagDefineShape3", "tagDefineText2", "tagButtonDef",
        "tagDefineBitsJPEG3", "tagDefineBitsLossless2", "tagTextFieldDef", "tagDefineMouseTarget", "tagSpriteDef",
        "tagNameCharacter", nullptr, nullptr, "tagFrameLabel", nullptr, "tagSoundStreamHead2", "tagMorphDef",
        nullptr, "tagDefineFont2", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
        "tagExportAssets", "tagImportAssets", "tagEnableDebugger", "tagDoInitAction", "tagVideoStreamDef",
        "tagVideoFrame", "tagFontInfo2", nullptr, "tagEnableDebugger2", "tagScriptLimits", "tagSetTabIndex",
        nullptr, nullptr, "tagFileAttributes", "tagPlaceObject3", "tagImportAssets2", nullptr,
        "tagDefineFontAlignZones", "tagCSMTextSettings", "tagDefineFont3", "tagSymbolClass", "tagMetadata",
        "tagDefineScalingGrid", nullptr, nullptr, nullptr, "tagDoABC", "tagDefineShape4", "tagMorphDef2", nullptr,
        "tagDefineSceneAndFrameLabelData", "tagDefineBinaryData", "tagDefineFontName", "tagStartSound2"};
    if (code < 0 || code > 89) return "";
    return kNames[code] ? kNames[code] : "** Undefined Tag **";
}
