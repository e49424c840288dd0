// The Studio presentation's printing list.

#include "foundation/image/VQMemoryDIB.h"
#include "presentation/layout/VQPresentationLayout.h"
#include "presentation/playback/VQPresentationPlaybackPoint.h"
#include "presentation/section/VQPresentationSection.h"
#include "presentation/studio/VQCPresentation.h"

namespace {

// The label format filled with the act name ("%s") and the scene number ("%d"), each
// once, "%%" a percent sign; anything else stays text, so no format reads an argument
// that is not there.
VQString FillPrintLabel(const VQString& format, const VQString& actName, int32_t sceneNumber) {
    VQString out;
    bool nameUsed = false, numberUsed = false;
    const char16_t* text = format.c_str();
    for (int i = 0; text[i]; ++i) {
        const char16_t next = text[i + 1];
        if (text[i] == u'%' && next == u'%') {
            out += u'%';
            ++i;
        } else if (text[i] == u'%' && next == u's' && !nameUsed) {
            out += actName.c_str();
            nameUsed = true;
            ++i;
        } else if (text[i] == u'%' && next == u'd' && !numberUsed) {
            out += VQString::Formatted(u"%d", sceneNumber).c_str();
            numberUsed = true;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

VQString ActNameOf(const VQPresentationPlaybackPoint* point) {
    const VQPresentationLayout* layout = point->GetLayout();
    const VQPresentationSection* act = layout ? layout->GetSection() : nullptr;
    return act ? act->GetName() : VQString();
}

}  // namespace

void VQCPresentation::BuildPrintList(VQPresentationOrderPointList& list, VQPresentationPlaybackPoint* point,
                                     int32_t level, const VQString& labelFormat) const {
    const bool branchesInline = (m_printFlags & kPrintBranchesInline) != 0;
    std::vector<VQPresentationPlaybackPoint*> line;
    VQString previousName;
    int32_t sceneNumber = 0;
    for (VQPresentationPlaybackPoint* p = point; p; p = p->GetNext()) {
        line.push_back(p);
        // Every point counts, printed or not; a new act starts again at 1.
        const VQString name = ActNameOf(p);
        sceneNumber = (p == point || !(name == previousName)) ? 1 : sceneNumber + 1;
        previousName = name;
        if (p->IsPrinted()) {
            auto entry = std::make_unique<VQPresentationOrderPoint>();
            entry->label = FillPrintLabel(labelFormat, name, sceneNumber);
            entry->level = level;
            entry->preview = &p->GetPreview();
            entry->pointId = p->GetId();
            list.Add(std::move(entry));
        }
        if (branchesInline)
            for (VQPresentationPlaybackPoint* branch : p->GetBranches()) BuildPrintList(list, branch, level + 1, labelFormat);
    }
    if (branchesInline) return;
    for (VQPresentationPlaybackPoint* p : line)
        for (VQPresentationPlaybackPoint* branch : p->GetBranches()) BuildPrintList(list, branch, level + 1, labelFormat);
}

void VQCPresentation::RenderPointPreviews(VQPresentationRenderer* renderer, VQPresentationOrderPointList& list,
                                          const VQString& labelFormat) {
    // Every point's own picture, all lines (the run flags 0x401 held meanwhile).
    CreatePointPreviews(renderer, nullptr, 0, 0, false);
    // The Publish mode holds 0x400 set throughout.
    if (m_operatingMode == kModePublish) SetRunFlags(GetRunFlags() | kRunRenderingChain);
    if (!(m_printFlags & kPrintBuildList)) return;
    BuildPrintList(list, GetHeadPoint(), 0, labelFormat);
    if (renderer) RefreshStage(renderer, true, false);
}
