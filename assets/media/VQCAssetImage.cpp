/*
 * Makes a library image usable in three places: on a stage, inside design elements and as a
 * thumbnail. For design elements, and on the stage of a themed image, it goes through a wrapper
 * sprite in the theme's dictionary, built by BuildWrapperSprite and found again by its name; the
 * stage path then hands that name to a theme actor. Thumbnails skip the wrapper and draw the
 * definition itself in the theme's preview renderer. The media rectangle set by UpdateDescription
 * is in twips and centred on the origin.
 */
#include "assets/media/VQCAssetImage.h"

#include <utility>
#include <vector>

#include "assets/core/VQAssetRenderers.h"
#include "assets/core/VQAssetStrings.h"
#include "assets/media/VQAssetMediaSupport.h"
#include "assets/media/VQAssetMediaText.h"
#include "assets/theme/VQCAssetTheme.h"
#include "foundation/archive/VQArchive.h"
#include "foundation/errors/VQException.h"
#include "player/display/VQPlayerMovieClip.h"
#include "presentation/renderer/VQPresentationRenderer.h"
#include "render/bitmap/VQRenderBitmapDef.h"
#include "render/surface/VQRenderBitmap.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/timeline/VQRenderSpriteDef.h"

VQ_IMPLEMENT_CLASS(VQCAssetImage, VQCAsset, VQCAssetImage::kClassId, VQSchemaVersionable | VQCAssetImage::kVersion)

VQCAssetImage::VQCAssetImage() {
    m_type = VQAssetType::kImage;
    m_kindText = VQAssetString(VQAssetText::kImage);
}

void VQCAssetImage::Serialize(VQArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteU32(kVersion);
    } else if (ar.ReadU32() != kVersion) {
        VQThrowArchiveException(VQArchiveException::badSchema);
    }
    SerializeAsset(ar);
}

void VQCAssetImage::GetLinkageName(VQString& out) const {
    VQRenderDefinition* definition = FindThemeDefinition();
    if (!definition) return;
    out.Format(u"__%s__", definition->GetLinkageName().c_str());
}

bool VQCAssetImage::BuildWrapperSprite(const VQString& wrapperName, const VQRect& target, bool reduce) {
    VQRenderDefinition* definition = FindThemeDefinition();
    VQRenderDictionary* dictionary = GetThemeDictionary();
    if (!definition || !dictionary) return false;
    const int32_t id = VQWrapperSpriteId(dictionary, wrapperName);
    // No free id is left: nothing is built, yet the result is true, since it reports only that
    // definition and dictionary exist.
    if (id < 0) return true;
    VQRect bounds;
    definition->GetBounds(bounds);
    VQBindWrapper(dictionary,
                  definition->CreateWrapperSprite(dictionary, id, wrapperName, wrapperName, bounds, target, reduce),
                  wrapperName);
    return true;
}

bool VQCAssetImage::CreateWrapperSymbol(VQString& symbolName, int32_t first, int32_t, VQObject* owner) {
    symbolName.Empty();
    VQRenderDefinition* definition = FindThemeDefinition();
    if (!definition || !GetThemeDictionary()) return false;
    const auto* ownerAsset = VQDynamicCast<VQCAsset>(owner);
    // An owner that is not an asset leaves the owner part empty: linkage Photo then gives
    // __Photo____.
    symbolName = VQMakeWrapperName(definition->GetLinkageName(), ownerAsset ? ownerAsset->GetName() : VQString());
    // The first placement value is the target size in twips, square.
    BuildWrapperSprite(symbolName, VQRect(0, 0, first, first), true);
    return true;
}

VQPlayerMovieClip* VQCreateMediaActor(VQCAsset& asset, const char16_t* actorName, VQPresentationRenderer* renderer,
                                      const VQPoint* position, const VQString& mediaName,
                                      std::initializer_list<VQMediaActorMember> extraMembers) {
    VQCAssetTheme* theme = asset.GetTheme();
    VQCAsset* actor = theme ? theme->FindBySymbolName(actorName) : nullptr;
    if (!actor || !actor->FindThemeDefinition() || !renderer || mediaName.IsEmpty()) return nullptr;
    VQRenderActionObject* init = VQRenderActionObject::NewObject(renderer);
    VQRenderActionObject hold(init);
    init->SetMember(VQRenderActionObject(u"mLibraryMediaName"), VQRenderActionObject(mediaName));
    for (const VQMediaActorMember& member : extraMembers)
        init->SetMember(VQRenderActionObject(member.name), VQRenderActionObject(member.value));
    // The actor is told which medium to show through init, so all members are set before the
    // instance is created.
    return renderer->CreateActorInstance(actor->GetSymbolName(), renderer->NextActorDepth(), position, init, true,
                                         false);
}

VQPlayerMovieClip* VQCAssetImage::CreateStageInstance(VQPresentationRenderer* renderer, const VQPoint* position,
                                                      VQPlayerMovieClip*) {
    if (!renderer) return nullptr;
    if (VQCAssetTheme* theme = GetTheme()) {
        VQCAsset* actor = theme->FindBySymbolName(u"_VQImageActor");
        if (!actor || !actor->FindThemeDefinition()) return nullptr;
        VQString linkage;
        GetLinkageName(linkage);
        // The wrapper is built before the actor is created, as the actor is given the sprite's
        // name and not the sprite. It is fitted to the actor's media rectangle, and without reduce
        // no smaller bitmap copy is made.
        BuildWrapperSprite(linkage, actor->GetMediaRect(), false);
        return VQCreateMediaActor(*this, u"_VQImageActor", renderer, position, linkage);
    }
    VQPlayerDisplayObject* placed = renderer->PlaceSymbol(m_symbolName, position, 100, 100);
    return placed && placed->IsMovieClip() ? static_cast<VQPlayerMovieClip*>(placed) : nullptr;
}

void VQCAssetImage::RemoveGeneratedSymbols(VQRenderDictionary* dictionary) {
    if (!dictionary || m_symbolName.IsEmpty()) return;
    const VQString prefix = VQString(u"__") + m_symbolName + VQString(u"__");
    // Matches are collected first and removed afterwards, so the dictionary does not change while
    // ForEachName walks it.
    std::vector<std::pair<VQString, int32_t>> generated;
    dictionary->ForEachName([&](const VQString& name, int32_t id) {
        // Case is ignored: symbol Photo matches both __photo__ and __PHOTO__Title__, but not
        // __Photo2__.
        if (name.GetLength() >= prefix.GetLength() && name.Left(prefix.GetLength()).CompareNoCase(prefix.c_str()) == 0)
            generated.emplace_back(name, id);
    });
    for (const auto& [name, id] : generated) {
        dictionary->RemoveName(name);
        // Two names may share one id, so the definition is looked up again in case an earlier pass
        // removed it.
        if (dictionary->GetDefinition(id)) dictionary->RemoveDefinition(id);
    }
}

void VQCAssetImage::UpdateDescription() {
    // An image that is a sprite has no bitmap definition here and keeps its description and media
    // rectangle.
    auto* bitmap = VQDynamicCast<VQRenderBitmapDef>(FindThemeDefinition());
    if (m_symbolName.IsEmpty() || !bitmap) return;
    bitmap->Lock();
    const VQRenderBitmap* picture = bitmap->GetBitmap();
    const int32_t width = picture ? picture->GetWidth() : 0;
    const int32_t height = picture ? picture->GetHeight() : 0;
    const int32_t depth = picture && picture->HasTransparency() ? 32 : 24;
    // The sizes are copied out while the bitmap is locked; picture is not used after this.
    bitmap->Unlock();
    VQString text;
    text.Format(VQAssetString(VQAssetMediaText::kImageDetails).c_str(), width, height, depth);
    SetDescription(text);
    // Twenty twips make a pixel: 101 by 50 pixels give 2020 by 1000 twips, so the rectangle runs
    // from -1010, -500 to 1010, 500.
    const int32_t w = width * 20, h = height * 20;
    SetMediaRect(-(w / 2), -(h / 2), w - w / 2, h - h / 2);
}

void VQGenerateStillPreview(VQCAsset& asset) {
    VQAssetRenderer* renderer = VQThumbnailRendererOf(&asset);
    if (!renderer) return;
    renderer->UpdateNow();
    renderer->ResetStage();
    if (VQRenderDefinition* definition = asset.FindThemeDefinition())
        if (renderer->PlaceDefinition(definition, true, nullptr)) renderer->Tick(0, true);
    VQMemoryDIB picture;
    const bool captured = VQCaptureRendererView(*renderer, picture);
    // The renderer belongs to the theme and not to this asset, so its stage is emptied whether or
    // not the capture worked.
    renderer->ResetStage();
    renderer->UpdateNow();
    if (captured) asset.SetPreviewPicture(std::move(picture));
}

void VQCAssetImage::GeneratePreview() {
    // Without a renderer the base class step is skipped too.
    if (!VQThumbnailRendererOf(this)) return;
    VQCAsset::GeneratePreview();
    VQGenerateStillPreview(*this);
}
