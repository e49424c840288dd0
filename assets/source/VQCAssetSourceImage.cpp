/*
 * Decodes a picture file or a program resource into a bitmap definition and binds it to a name in
 * a dictionary. Picture files pass through DecodeFile, which reduces oversized ones; ReImport puts
 * a new bitmap under the old id and has RegenerateCopies remake the scaled copies, which it finds
 * by their names. The pixels live in the dictionary, so Serialize stores just the source fields.
 * After an undo step a deferred change reaches OnChange, which brings the asset's size and preview
 * up to date.
 */
#include "assets/source/VQCAssetSourceImage.h"

#include "assets/core/VQAssetHost.h"
#include "assets/core/VQAssetStrings.h"
#include "assets/library/VQAssetPaths.h"
#include "foundation/archive/VQArchive.h"
#include "foundation/errors/VQException.h"
#include "foundation/image/VQMemoryDIB.h"
#include "foundation/undo/VQUndoManager.h"
#include "render/bitmap/VQRenderBitmapDef.h"
#include "swf/core/VQRenderDictionary.h"

VQ_IMPLEMENT_CLASS(VQCAssetSourceImage, VQCAssetSource, VQCAssetSourceImage::kClassId,
                   VQSchemaVersionable | VQCAssetSourceImage::kVersion)

namespace {
// Shared by DecodeFile and RegenerateCopies, so reduced pictures and copies are scaled with the
// same filter.
constexpr int32_t kFitFilter = 3;

// The bitmap definition of a picture, made the way the dictionary makes its images.
VQRenderBitmapDef* NewBitmap(int32_t id, VQRenderDictionary* dictionary, const VQMemoryDIB& image) {
    auto* bitmap = new VQRenderBitmapDef(id, dictionary, image, true, false);
    bitmap->SetRefCounted();
    return bitmap;
}
}  // namespace

VQCAssetSourceImage::VQCAssetSourceImage() { m_kindText = VQAssetString(VQAssetText::kImage); }

// Gives null when the file cannot be decoded or scaled, and the callers then leave the dictionary
// alone. They pass the full path, whatever the parameter's name says.
std::unique_ptr<VQMemoryDIB> VQCAssetSourceImage::DecodeFile(const VQString& storedPath) {
    auto image = std::make_unique<VQMemoryDIB>();
    int32_t severity = 0;
    VQString reason, description;
    if (!image->LoadFromFile(VQString::FromUtf8(VQAssetNativePath(storedPath)), severity, reason, description))
        return nullptr;
    // Both sides must be within the limit; a picture too large on one side alone is reduced as
    // well.
    if (image->GetWidth() <= kMaxImageSide && image->GetHeight() <= kMaxImageSide) return image;
    // The notice is optional: without a host the picture is reduced silently.
    if (VQAssetHost* host = VQGetAssetHost()) {
        VQString text;
        text.Format(VQAssetString(VQAssetText::kImageTooLarge).c_str(), VQAssetPathName(storedPath).c_str(),
                    unsigned(kMaxImageSide));
        host->ShowOneTimeNotice(kReducedImageWarning, text, VQAssetString(VQAssetText::kWarning),
                                VQMessageButtons::kOk, VQMessageIcon::kInformation);
    }
    int32_t width = kMaxImageSide, height = kMaxImageSide;
    std::unique_ptr<VQMemoryDIB> fitted(image->CreateFitted(width, height, true, false, false, 0, kFitFilter));
    return fitted;
}

bool VQCAssetSourceImage::ImportFile(const VQString& path, VQRenderDictionary* dictionary, int32_t characterId) {
    // Stored first because GetFullPath is built from it; the path stays stored when the decoding
    // fails.
    SetFilePath(path);
    if (!dictionary) return false;
    std::unique_ptr<VQMemoryDIB> image = DecodeFile(GetFullPath());
    if (!image) return false;
    VQRenderBitmapDef* bitmap = NewBitmap(characterId, dictionary, *image);
    dictionary->SetDefinition(characterId, bitmap);
    // The source's name comes from the base import, so the export name can be set only after it.
    VQCAssetSource::ImportFile(path, nullptr, characterId);
    bitmap->SetAssetKey(m_sourceId);
    dictionary->SetExportName(m_name, characterId);
    return true;
}

bool VQCAssetSourceImage::ImportFromResource(uint32_t resourceId, const VQString& resourceType,
                                             VQRenderDictionary* dictionary, const VQString& name) {
    if (!dictionary) return false;
    VQMemoryDIB image;
    if (!image.LoadFromResource(resourceId, resourceType.c_str())) return false;
    // One above the highest id, so no existing definition is replaced: when the highest is 41, the
    // picture becomes 42.
    const int32_t id = dictionary->GetMaxId() + 1;
    dictionary->SetDefinition(id, NewBitmap(id, dictionary, image));
    VQCAssetSource::ImportFile(name, dictionary, id);
    dictionary->SetExportName(name, id);
    return true;
}

void VQCAssetSourceImage::RegenerateCopies(VQRenderDictionary* dictionary, const VQMemoryDIB& image) {
    // For a source named logo the prefix is __logo__, so a definition named __logo__small counts
    // as a copy and logo itself does not.
    const VQString prefix = VQString(u"__") + m_name + u"__";
    std::vector<std::pair<VQString, int32_t>> copies;
    // The matches are gathered first and replaced afterwards, so the dictionary is not changed
    // while its names are being walked.
    dictionary->ForEachName([&](const VQString& name, int32_t id) {
        if (name.Left(prefix.GetLength()) == prefix) copies.emplace_back(name, id);
    });
    for (const auto& [name, id] : copies) {
        VQRenderDefinition* old = dictionary->GetDefinition(id);
        if (!old || !old->IsKindOf(VQ_RUNTIME_CLASS(VQRenderBitmapDef))) continue;
        const VQRect bounds = old->GetBoundsField();
        // Bounds are in twips, 20 to a pixel, and the division drops the remainder: a width of
        // 1290 gives 64 pixels. A side under 20 gives 0, and that copy is left as it is.
        int32_t width = (bounds.right - bounds.left) / 20, height = (bounds.bottom - bounds.top) / 20;
        if (width <= 0 || height <= 0) continue;
        std::unique_ptr<VQMemoryDIB> fitted(image.CreateFitted(width, height, true, false, true, 0, kFitFilter));
        if (!fitted) continue;
        auto* copy = new VQRenderBitmapDef(id, dictionary, *fitted, false, false);
        copy->SetRefCounted();
        // The old copy's names are read before SetDefinition puts the new copy under the same id.
        // The name found in the dictionary then takes the place of the old linkage name.
        copy->SetExportNameField(old->GetExportName());
        copy->SetLinkageName(old->GetLinkageName());
        copy->SetAssetKey(m_sourceId);
        if (!name.IsEmpty()) {
            copy->SetLinkageName(name);
            copy->AddFlags(VQRenderDefinition::flagNamed);
        }
        dictionary->SetDefinition(id, copy);
    }
}

bool VQCAssetSourceImage::ReImport(VQRenderDictionary* dictionary) {
    if (!dictionary) return false;
    const int32_t id = dictionary->LookupName(m_name);
    // A name that is unbound or has lost its definition is imported afresh under a new id, while a
    // definition of another kind is refused below.
    if (id < 0 || !dictionary->GetDefinition(id))
        return ImportFile(GetFullPath(), dictionary, dictionary->GetMaxId() + 1);
    VQRenderDefinition* old = dictionary->GetDefinition(id);
    if (!old->IsKindOf(VQ_RUNTIME_CLASS(VQRenderBitmapDef))) return false;
    std::unique_ptr<VQMemoryDIB> image = DecodeFile(GetFullPath());
    if (!image) return false;
    // Copied by value before SetDefinition replaces the old definition, which need not outlive
    // that call.
    const VQString exportName = old->GetExportName(), linkageName = old->GetLinkageName();
    VQRenderBitmapDef* bitmap = NewBitmap(id, dictionary, *image);
    dictionary->SetDefinition(id, bitmap);
    RegenerateCopies(dictionary, *image);
    RefreshFileStatus(static_cast<VQUndoObject*>(this));
    bitmap->SetExportNameField(exportName);
    bitmap->SetLinkageName(linkageName);
    bitmap->SetAssetKey(m_sourceId);
    if (VQCAsset* asset = FindOwnAsset()) {
        asset->UpdateDescription();
        asset->GeneratePreview();
    }
    return true;
}

// The change is queued for every entry, whatever property it restores, and comes back to OnChange
// with this source as its sender.
void VQCAssetSourceImage::ApplyUndo(VQUndoData* entry) {
    // After the step the asset of this picture takes its size and draws its preview again.
    VQQueueDeferredChange(this, this, VQAssetChange::kFileStatus, nullptr);
    VQCAssetSource::ApplyUndo(entry);
}

void VQCAssetSourceImage::OnChange(VQChangeObject* sender, int code, void* parameter) {
    // Ends here without reaching the base class; changes from other senders or with other codes
    // are passed on.
    if (sender == this && code == VQAssetChange::kFileStatus) {
        if (VQCAsset* asset = FindOwnAsset()) {
            // The picture's size (its media rectangle) follows the restored definition as
            // its preview does; the description was restored by the step itself.
            VQUndoRecordingSuspender quiet;
            asset->UpdateDescription();
            asset->GeneratePreview();
        }
        return;
    }
    VQCAssetSource::OnChange(sender, code, parameter);
}

void VQCAssetSourceImage::Serialize(VQArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteU32(kVersion);
        SerializeSource(ar);
        return;
    }
    // Loading takes only the version that storing writes; any other throws before a source field
    // is read.
    if (ar.ReadU32() != kVersion) VQThrowArchiveException(VQArchiveException::badSchema);
    SerializeSource(ar);
}
