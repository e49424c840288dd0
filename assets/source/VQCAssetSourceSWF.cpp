/*
 * Reads a SWF movie into a dictionary and keeps its background colour and stage size. File import,
 * resource import and both kinds of reload pass through one loader, which installs a new root
 * sprite, parses the movie under it and ticks its first frame once. The base class completes an
 * import after the loader has succeeded. A reload fills a fresh dictionary, which goes to the
 * theme once the movie was read whole and no script run was stopped. Header values change under an
 * undo record and are archived between the repeated fields and the children.
 */
#include "assets/source/VQCAssetSourceSWF.h"

#include <fstream>

#include "assets/core/VQAssetRenderers.h"
#include "assets/core/VQAssetStrings.h"
#include "assets/library/VQCAssetBase.h"
#include "assets/theme/VQCAssetTheme.h"
#include "foundation/archive/VQArchive.h"
#include "foundation/errors/VQException.h"
#include "foundation/geometry/VQPoint.h"
#include "foundation/undo/VQUndoManager.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/movie/VQRenderSWFFilter.h"
#include "swf/timeline/VQRenderSpriteDef.h"

VQ_IMPLEMENT_CLASS(VQCAssetSourceSWF, VQCAssetSource, VQCAssetSourceSWF::kClassId,
                   VQSchemaVersionable | VQCAssetSourceSWF::kVersion)

VQCAssetSourceSWF::VQCAssetSourceSWF() { m_kindText = VQAssetString(VQAssetText::kAssetSource); }

// A non-null nativePath selects the file and the resource arguments are ignored; a null one
// selects the resource. The root is installed before parsing because the filter receives it as the
// sprite to fill.
bool VQCAssetSourceSWF::LoadMovie(VQRenderDictionary* dictionary, const std::string* nativePath,
                                  uint32_t resourceId, const VQString& resourceType) {
    auto* root = new VQRenderSpriteDef(VQRenderDictionary::kRootId, 0, dictionary);
    root->SetRefCounted();
    dictionary->SetDefinition(VQRenderDictionary::kRootId, root);
    VQRenderSWFFilter filter;
    const bool loaded =
        nativePath ? filter.LoadFile(VQString::FromUtf8(*nativePath), 1, nullptr, dictionary, root, false)
                   : filter.LoadFromResource(resourceId, resourceType.c_str(), 1, nullptr, dictionary, root, false);
    // A file that could not be read leaves the values of the last one; so does a movie
    // cut inside a tag, which lost what came after it: it is damaged, not a movie to take.
    if (!loaded || filter.IsTruncated()) return false;
    // The size is the extent of the frame, not its right and bottom edges: left -100 and right
    // 10900 give a width of 11000. Subtracting in 64 bits keeps extreme coordinates from
    // overflowing a signed int. An empty frame takes the new colour but keeps the previous size.
    const VQRect frame = filter.GetFrameRect();
    if (frame.IsEmpty()) SetHeaderValues(filter.GetBackgroundColor(), m_movieWidth, m_movieHeight);
    else
        SetHeaderValues(filter.GetBackgroundColor(), int32_t(int64_t(frame.right) - frame.left),
                        int32_t(int64_t(frame.bottom) - frame.top));
    // Whatever the movie does on its first frame runs once, in a renderer that loads
    // nothing a script names and stops a runaway script.
    std::unique_ptr<VQAssetRenderer> runner =
        VQCreateAssetRenderer(dictionary, VQRect(0, 0, 20, 20), VQRect(0, 0, 1, 1));
    runner->Tick(0, false);
    return true;
}

// Compares the first three bytes and parses nothing, so true means the file is worth trying, not
// that it will load. A file that cannot be opened or is shorter than three bytes gives false.
bool VQCAssetSourceSWF::HasMovieSignature(const std::string& nativePath) {
    std::ifstream in(nativePath, std::ios::binary);
    char head[3] = {};
    if (!in.read(head, sizeof head)) return false;
    const std::string signature(head, sizeof head);
    return signature == "FWS" || signature == "CWS" || signature == "TFW";
}

bool VQCAssetSourceSWF::IsReadableMovie(const uint8_t* bytes, size_t size) {
    // The limit is tested before size is narrowed to 32 bits for the filter; a length of
    // 4294967306 would otherwise be read as 10.
    if (!bytes || size > VQRenderSWFFilter::kMaxMovieLength) return false;
    // The bytes are really parsed, into a throwaway dictionary that no source or theme sees. The
    // reference taken here is released on success and failure alike.
    auto* dictionary = new VQRenderDictionary;
    dictionary->SetRefCounted();
    dictionary->AddRef();
    auto* root = new VQRenderSpriteDef(VQRenderDictionary::kRootId, 0, dictionary);
    root->SetRefCounted();
    dictionary->SetDefinition(VQRenderDictionary::kRootId, root);
    VQRenderSWFFilter filter;
    const bool readable = filter.LoadMemory(bytes, uint32_t(size), 1, nullptr, dictionary, root, false) &&
                          !filter.IsTruncated();
    dictionary->Release();
    return readable;
}

bool VQCAssetSourceSWF::ImportFile(const VQString& path, VQRenderDictionary* dictionary, int32_t characterId) {
    // The path is stored first because GetNativePath takes no argument and works from the source's
    // own state. Without a dictionary no movie is read and the base class handles the call alone.
    SetFilePath(path);
    if (!dictionary) return VQCAssetSource::ImportFile(path, nullptr, characterId);
    const std::string native = GetNativePath();
    if (!LoadMovie(dictionary, &native, 0, VQString())) return false;
    return VQCAssetSource::ImportFile(path, dictionary, characterId);
}

bool VQCAssetSourceSWF::ImportFromResource(uint32_t resourceId, const VQString& resourceType,
                                           VQRenderDictionary* dictionary, const VQString& name) {
    if (!dictionary) return VQCAssetSource::ImportFromResource(resourceId, resourceType, nullptr, name);
    if (!LoadMovie(dictionary, nullptr, resourceId, resourceType)) return false;
    return VQCAssetSource::ImportFromResource(resourceId, resourceType, dictionary, name);
}

bool VQCAssetSourceSWF::ReloadInto(VQRenderDictionary* dictionary) {
    if (!dictionary) return false;
    // Ids below the floor belong to movies held as resources, which are found again through the
    // stored path; the others are read from their file.
    if (m_sourceId < int32_t(VQAssetIds::kFileSourceFloor)) {
        // The stored path is the resource type, a dot and the number. "SWF.120" has its last dot
        // at 3, so Left gives the type "SWF" and the loop builds 1, 12, 120. Parsing stops at the
        // first character that is no digit, and a path without a dot fails.
        const int dot = m_storedPath.ReverseFind(u'.');
        if (dot < 0) return false;
        uint32_t resourceId = 0;
        for (int i = dot + 1; i < m_storedPath.GetLength(); ++i) {
            const char16_t c = m_storedPath[i];
            if (c < u'0' || c > u'9') break;
            resourceId = resourceId * 10 + uint32_t(c - u'0');
        }
        if (!LoadMovie(dictionary, nullptr, resourceId, m_storedPath.Left(dot))) return false;
        return VQCAssetSource::ReImport(dictionary);
    }
    const std::string native = GetNativePath();
    if (!LoadMovie(dictionary, &native, 0, VQString())) return false;
    RefreshFileStatus(static_cast<VQUndoObject*>(this));
    dictionary->SetAssetKey(m_sourceId);
    return true;
}

// Both callers get a new dictionary, never the library itself, so a movie that fails to load is
// dropped without the theme having been handed anything.
bool VQCAssetSourceSWF::ReloadWith(bool prepare) {
    auto* dictionary = new VQRenderDictionary;
    dictionary->SetRefCounted();
    dictionary->AddRef();
    // A movie whose first frame ran away goes no further: its symbols are not analysed
    // (each analysis would run into the budget again), and the update is taken back.
    const int64_t stoppedBefore = VQAssetRenderer::GetStoppedRuns();
    // The order matters: ReloadInto has to run before the counter is read again, since a stopped
    // script shows as a difference from the value taken above.
    bool result = ReloadInto(dictionary) && VQAssetRenderer::GetStoppedRuns() == stoppedBefore;
    if (result) {
        VQCAssetTheme* theme = GetTheme();
        {
            // The suspender lives until the end of this block, so preparing the dictionary leaves
            // no undo records while ApplyReimportedDictionary below runs after recording has
            // resumed. With prepare false it is never created.
            std::optional<VQUndoRecordingSuspender> quiet;
            if (prepare) quiet.emplace();
            if (prepare && theme) theme->PrepareImportDictionary(dictionary);
            dictionary->RemoveOwnClassPackages();
        }
        result = theme && theme->ApplyReimportedDictionary(this, dictionary);
    }
    dictionary->Release();
    return result;
}

// The argument is ignored, because ReloadWith reads into a dictionary of its own.
bool VQCAssetSourceSWF::ReImport(VQRenderDictionary*) { return ReloadWith(true); }

void VQCAssetSourceSWF::SetHeaderValues(uint32_t backgroundColor, int32_t width, int32_t height) {
    // Unchanged values return early, so reading the same movie again adds no undo record.
    if (backgroundColor == m_backgroundColor && width == m_movieWidth && height == m_movieHeight) return;
    // The old values are captured before the fields change, in the order colour, width, height
    // that ApplyUndo expects.
    const int32_t old[3] = {int32_t(m_backgroundColor), m_movieWidth, m_movieHeight};
    RecordIntArrayChange(old, 3, kChangeHeaderValues);
    m_backgroundColor = backgroundColor;
    m_movieWidth = width;
    m_movieHeight = height;
}

void VQCAssetSourceSWF::ApplyUndo(VQUndoData* entry) {
    if (entry && entry->GetPropertyId() == kChangeHeaderValues) {
        // Going through SetHeaderValues records the values being replaced in turn. An entry with
        // this property id but another kind or count is dropped here and does not reach the base
        // class.
        if (entry->GetKind() == VQUndoKindIntArray && entry->GetCount() == 3)
            SetHeaderValues(uint32_t(entry->GetIntAt(0)), entry->GetIntAt(1), entry->GetIntAt(2));
        return;
    }
    VQCAssetSource::ApplyUndo(entry);
}

bool VQCAssetSourceSWF::ReloadDefinitions() { return ReloadWith(false); }

void VQCAssetSourceSWF::Serialize(VQArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteU32(kVersion);
        SerializeSource(ar);
        StoreRepeatedFields(ar, false);
        ar.WriteRGBA(m_backgroundColor);
        ar.WriteS32(m_movieWidth);
        ar.WriteS32(m_movieHeight);
        StoreChildren(ar);
        return;
    }
    // The version is checked before anything else is read, so a record of another layout is never
    // taken apart as this one. The reads below must keep the order of the writes above.
    if (ar.ReadU32() != kVersion) VQThrowArchiveException(VQArchiveException::badSchema);
    SerializeSource(ar);
    LoadRepeatedFields(ar, false);
    m_backgroundColor = ar.ReadRGBA();
    m_movieWidth = ar.ReadS32();
    m_movieHeight = ar.ReadS32();
    LoadChildren(ar);
}
