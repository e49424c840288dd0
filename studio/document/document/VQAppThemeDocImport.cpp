// VQAppThemeDoc: media entering the theme's library (the import dialog, files dropped
// from the desktop), the theme's sources updated or removed, the presentation repaired
// after its assets changed, and fonts added to the theme.

#include <unordered_set>

#include "assets/core/VQAssetCodes.h"
#include "assets/core/VQCAsset.h"
#include "assets/core/VQCAssetList.h"
#include "assets/import/VQAssetImportHooks.h"
#include "assets/media/VQCAssetSequenceAction.h"
#include "assets/presentation/VQCAssetPresentation.h"
#include "assets/source/VQCAssetSource.h"
#include "assets/theme/VQCAssetTheme.h"
#include "assets/update/VQAssetSourceUpdate.h"
#include "foundation/undo/VQUndoManager.h"
#include "presentation/action/VQPresentationPointAction.h"
#include "presentation/layout/VQPresentationLayout.h"
#include "presentation/renderer/VQPresentationRenderer.h"
#include "presentation/section/VQPresentationLists.h"
#include "presentation/section/VQPresentationSection.h"
#include "presentation/studio/VQCPresentationPointAction.h"
#include "studio/document/document/VQAppThemeDoc.h"
#include "studio/document/document/VQDocumentStrings.h"
#include "swf/text/VQRenderFontDef.h"

namespace {

// The file's name as the status bar shows it: the text after the last separator.
VQString DisplayNameOf(const std::string& path) {
    const size_t separator = path.find_last_of("/\\");
    return VQString::FromUtf8(separator == std::string::npos ? path : path.substr(separator + 1));
}

// The folder of a path, without its last separator; empty for a bare name.
VQString FolderOf(const VQString& path) {
    const std::string text = path.ToUtf8();
    const size_t separator = text.find_last_of("/\\");
    return separator == std::string::npos ? VQString() : VQString::FromUtf8(text.substr(0, separator));
}

// The points whose actions may name theme assets: every scene of every act, then every
// layout's own point, each once.
std::vector<VQPresentationPoint*> PointsOf(VQPresentation& presentation) {
    std::vector<VQPresentationPoint*> points;
    std::unordered_set<VQPresentationPoint*> seen;
    auto add = [&](VQPresentationPoint* point) {
        if (point && seen.insert(point).second) points.push_back(point);
    };
    if (VQPresentationSectionList* sections = presentation.GetSections())
        for (VQUndoObject* object : *sections) {
            auto* act = static_cast<VQPresentationSection*>(object);
            for (int i = 0; i < act->GetPointCount(); ++i) add(act->GetPointAt(i));
        }
    if (VQPresentationLayoutList* layouts = presentation.GetLayouts())
        for (VQUndoObject* object : *layouts) add(static_cast<VQPresentationLayout*>(object));
    return points;
}

}  // namespace

VQCAsset* VQAppThemeDoc::DefaultMediaCategory(const std::string& path) const {
    VQCAssetTheme* theme = m_contents.theme;
    VQCAssetPresentation* library = theme ? theme->GetPresentationLibrary() : nullptr;
    VQCAssetList* categories =
        library && library->GetDisplayedFolder() ? library->GetDisplayedFolder()->GetChildren() : nullptr;
    if (!categories) return nullptr;
    int32_t type = VQAssetType::kPicturesFolder;
    const VQImportChoice choice = VQChooseImportSource(VQString::FromUtf8(path), true);
    if (choice.found && choice.kind == VQImportSourceKind::kSound) type = VQAssetType::kSoundsFolder;
    if (choice.found && choice.kind == VQImportSourceKind::kVideo) type = VQAssetType::kVideosFolder;
    VQCAsset* first = nullptr;
    for (VQPosition position = categories->GetHeadPosition(); position;) {
        auto* category = dynamic_cast<VQCAsset*>(categories->GetNext(position));
        if (!category) continue;
        if (category->GetType() == type) return category;
        if (!first) first = category;
    }
    return first;
}

bool VQAppThemeDoc::ImportAssetFile(const std::string& path, int32_t kind, VQCAsset* target) {
    VQCAssetTheme* theme = m_contents.theme;
    if (!theme) return false;
    // The library's own folders for media are shown by no palette.
    if (!target && kind == kImportMedia) target = DefaultMediaCategory(path);
    OnImportingAssetFile(path);
    VQString status;
    status.Format(u"Loading Asset: \"%s\"", DisplayNameOf(path).c_str());
    m_host.SetProgressText(status, 0);
    const bool imported = theme->ImportSourceFile(VQString::FromUtf8(path), kind, target, nullptr, false, false);
    if (imported && m_renderer) m_renderer->Reload();
    return imported;
}

bool VQAppThemeDoc::ImportAssets(int32_t kind, VQCAsset* target) {
    std::vector<VQString> paths;
    if (m_host.ChooseImportFiles(VQDocumentString(kStringImportFilter), VQDocumentString(kStringImportExtension),
                                 paths) &&
        !paths.empty()) {
        m_host.SetImportFolder(FolderOf(paths.front()));
        BeginAssetImport();
        for (const VQString& path : paths) ImportAssetFile(path.ToUtf8(), kind, target);
        EndAssetImport();
    }
    if (m_contents.presentation && m_renderer) m_contents.presentation->RefreshStage(m_renderer.get(), true, true);
    return false;
}

bool VQAppThemeDoc::ImportDroppedFiles(const std::vector<std::string>& paths, VQCAsset* target) {
    BeginAssetImport();
    VQString description;
    description.Format(VQDocumentString(kStringImportDropped).c_str(), unsigned(paths.size()));
    bool anyImported = false;
    // One step for the whole drop; each file's own step nests in it.
    const bool open = VQBeginUndoTransaction(description.c_str());
    for (const std::string& path : paths)
        if (!path.empty()) anyImported = ImportAssetFile(path, kImportMedia, target) || anyImported;
    if (open) {
        VQEndUndoTransaction();
        // A drop that imported nothing leaves no step. An empty step was dropped by the
        // manager already: undoing then would take back the author's previous step.
        if (!anyImported && VQUndoManager::Get().DidLastTransactionRecord()) {
            VQUndoLastTransaction();
            VQClearRedoStack();
        }
    }
    EndAssetImport();
    if (m_contents.presentation && m_renderer) m_contents.presentation->RefreshStage(m_renderer.get(), true, true);
    return true;
}

void VQAppThemeDoc::BeginAssetImport() {
    // The views stop the show and let go of the theme; nothing stays selected on the
    // stage, since the import may replace what the selection points into.
    React(VQDocumentReaction::kBeginAssetImport);
    React(VQDocumentReaction::kClearStageSelection);
    m_host.ShowProgress(VQString(), true);
    if (m_renderer) m_renderer->Reload();
}

void VQAppThemeDoc::EndAssetImport() {
    {
        // The views take the theme back; nothing of that is an edit.
        VQUndoRecordingSuspender quiet;
        React(VQDocumentReaction::kEndAssetImport);
    }
    // The renderer reloaded the theme during the import; the stage shows it once.
    React(VQDocumentReaction::kRendererReloaded);
    m_host.HideProgress();
}

void VQAppThemeDoc::RelinkTheme() {
    if (m_renderer) m_renderer->Reload();
    // A replay brings back the actions an update removed with the rest of its step.
    if (!IsUndoOrRedoInProgress()) CollectBrokenActions();
    VQCPresentation* presentation = m_contents.presentation;
    if (!presentation || !m_renderer) return;
    m_host.SetProgressText(VQDocumentString(kStringUpdatingSnapshots), 0);
    presentation->RebuildAllPreviews(m_renderer.get(), false);
    React(VQDocumentReaction::kRecomputeStageLayout);
    presentation->RefreshStage(m_renderer.get(), true, false);
    React(VQDocumentReaction::kRefreshStage);
}

void VQAppThemeDoc::CollectBrokenActions() {
    m_brokenActions.clear();
    VQCAssetTheme* theme = m_contents.theme;
    VQCPresentation* presentation = m_contents.presentation;
    if (!theme || !presentation) return;
    auto remember = [this](const VQString& name) {
        for (const VQString& known : m_brokenActions)
            if (known == name) return;
        m_brokenActions.push_back(name);
    };
    for (VQPresentationPoint* point : PointsOf(*presentation)) {
        VQPresentationPointActionList* actions = point->GetActions();
        if (!actions) continue;
        // The list changes as actions go: walk a copy.
        std::vector<VQCPresentationPointAction*> studioActions;
        for (VQUndoObject* object : *actions)
            if (auto* action = VQDynamicCast<VQCPresentationPointAction>(static_cast<VQObject*>(object)))
                studioActions.push_back(action);
        for (VQCPresentationPointAction* action : studioActions) {
            // Only actions bound to a theme asset (the stage's own kinds name none).
            const VQString assetName = action->GetSymbolName();
            if (assetName.IsEmpty()) continue;
            VQCAsset* asset = theme->FindByName(assetName);
            VQCAsset* found = asset ? asset->FindByName(action->GetActionName()) : nullptr;
            if (auto* sequence = VQDynamicCast<VQCAssetSequenceAction>(found)) {
                action->SetDuration(sequence->GetDuration());
                action->StartSequenceAction(sequence);
                continue;
            }
            if (!asset) {
                remember(assetName);
            } else {
                VQString joined = assetName;
                joined += u".";
                joined += action->GetActionName();
                remember(joined);
            }
            point->RemoveAction(action);
        }
    }
    if (m_brokenActions.empty()) return;
    VQString text;
    text.Format(VQDocumentString(kStringBrokenActions).c_str(), FormatBrokenActionList(m_brokenActions).c_str());
    m_host.ShowMessage(kStringBrokenActions, text, VQDocumentHost::Icon::kExclamation, VQDocumentHost::Buttons::kOk);
}

VQString VQAppThemeDoc::FormatBrokenActionList(const std::vector<VQString>& names) {
    VQString list;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i == kMaxBrokenActionNames) {
            list += u"\t(more)...\n";
            break;
        }
        list += u"\t";
        list += names[i];
        list += u"\n";
    }
    return list;
}

bool VQAppThemeDoc::UpdateThemeSource(VQCAssetSource* source) {
    VQCAssetTheme* theme = m_contents.theme;
    return theme && source && VQAssetSourceUpdate::UpdateAssetFromSource(false, source, *theme);
}

bool VQAppThemeDoc::RemoveThemeSource(VQCAssetSource* source) {
    VQCAssetTheme* theme = m_contents.theme;
    return theme && source && VQAssetSourceUpdate::RemoveSource(*theme, source);
}

bool VQAppThemeDoc::MarkOutdatedThemeSources() {
    return m_contents.theme && VQAssetSourceUpdate::MarkOutdatedSources(*m_contents.theme);
}

VQRenderDefinition* VQAppThemeDoc::AddThemeFont(const VQString& fontName, VQRenderDefinition* font) {
    VQCAssetTheme* theme = m_contents.theme;
    if (!theme || !font) return nullptr;
    font->AddRef();
    // The theme keeps the font's stored form; the decoded glyph tables are not needed.
    if (auto* definition = VQDynamicCast<VQRenderFontDef>(static_cast<VQObject*>(font))) {
        definition->EncodeTagBody();
        definition->Unload();
    }
    VQRenderDefinition* added = theme->AddFont(fontName, font);
    font->Release();
    return added;
}
