#include "studio/document/publish/VQPublishDictionary.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "foundation/errors/VQException.h"
#include "player/core/VQMovieDictionary.h"
#include "presentation/data/VQActionData.h"
#include "presentation/document/VQPresentation.h"
#include "presentation/document/VQScenePictureCache.h"
#include "presentation/publish/VQSceneCodeGenerator.h"
#include "presentation/renderer/VQPresentationRenderer.h"
#include "resources/publish/VQPublishTemplates.h"
#include "swf/core/VQRenderDefinition.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/movie/VQRenderSWFFilter.h"
#include "swf/timeline/VQRenderSpriteDef.h"

namespace {

void PublishProblem(VQString* problem, const char16_t* text) {
    if (problem) *problem = VQString(text);
}

// Every definition of the source that is marked and has no new id yet gets one of the
// target, so that the copies never land on an id the target already uses (the scene
// pictures, the player movie). The new ids follow the old ones' order, whatever order
// the source's map keeps: a theme carried by a document publishes as the installed one.
void GivePendingIds(VQRenderDictionary* source, VQRenderDictionary* target) {
    std::vector<std::pair<uint32_t, VQRenderDefinition*>> pending;
    source->ForEachDefinition([&](int32_t id, VQRenderDefinition* d) {
        if (id == VQRenderDictionary::kRootId || !d || !d->IsMarked() ||
            d->HasFlag(VQRenderDefinition::flagRemapPending))
            return;
        pending.emplace_back(uint32_t(id), d);
    });
    std::sort(pending.begin(), pending.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [id, d] : pending) {
        d->SetRemappedId(target->AllocateId());
        d->AddFlags(VQRenderDefinition::flagRemapPending);
    }
}

// What every scene picture depends on beyond the chain: the theme drawn, the stage's
// size and colour.
uint64_t ScenePicturesShared(const VQPublishContext& context, const VQPoint& base) {
    const auto theme = reinterpret_cast<uintptr_t>(context.themeDictionary);
    uint64_t digest = VQScenePictureCache::Digest(&theme, sizeof theme, 0);
    const uint32_t colour = context.presentation->GetBackgroundColor();
    digest = VQScenePictureCache::Digest(&colour, sizeof colour, digest);
    return VQScenePictureCache::Digest(&base, sizeof base, digest);
}

// The scene pictures at the preview base size, with the renderer's view put back after:
// only the scenes that changed since the last save or publish are drawn.
void AddScenePictures(const VQPublishContext& context, VQRenderDictionary* dictionary) {
    VQPresentation* presentation = context.presentation;
    VQPresentationRenderer* renderer = context.renderer;
    const VQPoint base = presentation->GetPreviewBaseSize();
    VQRect savedView;
    if (renderer) {
        savedView = renderer->GetViewRect();
        renderer->SetViewRect(VQRect(0, 0, base.x - 1, base.y - 1), false);
    }
    if (context.progress) context.progress(VQString(VQPublishDictionary::kAddingSnapshotsText));
    presentation->ExportScenePictures(renderer, dictionary, ScenePicturesShared(context, base));
    if (renderer) renderer->SetViewRect(savedView, false);
}

}  // namespace

VQRenderDictionary* VQPublishDictionary::Build(const VQPublishContext& context, bool forSwf, VQString* problem) {
    if (!context.presentation || !context.themeDictionary) {
        PublishProblem(problem, u"There is no presentation to publish.");
        return nullptr;
    }
    VQRenderDictionary* dictionary = VQNewMovieDictionary(context.frameRate);
    dictionary->SetFlags(dictionary->GetFlags() | VQRenderDictionary::kFlagPublishing);
    VQRenderSpriteDef* root = dictionary->GetRootSprite();
    // One frame for the class code of what is copied in; the player movie brings its own.
    root->SetFrameCount(1);

    if (forSwf) {
        const VQResourceData* player = VQPublishTemplates::FindPlayerMovie();
        VQRenderSWFFilter reader;
        if (!reader.LoadMemory(player->data, player->size, -1, nullptr, dictionary, root, false)) {
            dictionary->Release();
            PublishProblem(problem, u"The player movie of the published SWF cannot be read.");
            return nullptr;
        }
        try {
            const VQSceneCodeGenerator::Status status =
                VQSceneCodeGenerator::GenerateSceneCode(*context.presentation, dictionary);
            if (status != VQSceneCodeGenerator::kGenerated && status != VQSceneCodeGenerator::kNoChain) {
                dictionary->Release();
                PublishProblem(problem, u"The presentation's scenes cannot be written as a SWF movie.");
                return nullptr;
            }
        } catch (const VQException&) {
            dictionary->Release();
            PublishProblem(problem, u"The presentation's scene code is too large for a SWF movie.");
            return nullptr;
        }
    }

    VQRenderDictionary* source = context.themeDictionary;
    source->ClearMarks(false);
    AddScenePictures(context, dictionary);

    // What the presentation uses, and for the players the sound actor and the scene
    // picker with all they depend on, copied under new ids.
    context.presentation->MarkReferencedDefinitions(source);
    GivePendingIds(source, dictionary);
    // The SWF's player plays sounds through the sound actor too; the scene picker is the
    // players' alone.
    for (const char16_t* name : {kSoundActorName, kPointPickerName}) {
        if (forSwf && name == kPointPickerName) continue;
        VQRenderDefinition* actor = source->FindByName(VQString(name));
        if (!actor) continue;
        VQActionData::MarkDefinitionTree(actor, nullptr);
        actor->AddFlags(VQRenderDefinition::flagExportedEarly);
        GivePendingIds(source, dictionary);
    }
    dictionary->CopyMarkedRemapped(source);
    // The copies name no asset source of the theme (a carried theme is keyed afresh on
    // every open).
    dictionary->SetAssetKey(-1);
    source->ClearMarks(false);
    // A definition that was marked but not copied (the root) keeps no pending id.
    source->ForEachDefinition([](int32_t, VQRenderDefinition* d) {
        if (d && d->HasFlag(VQRenderDefinition::flagRemapPending)) {
            d->ClearFlags(VQRenderDefinition::flagRemapPending);
            d->SetRemappedId(-1);
        }
    });
    if (forSwf) dictionary->ShortenClassPrefixes();
    return dictionary;
}
