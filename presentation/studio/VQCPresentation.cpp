/*
 * Keeps the authoring settings on top of a presentation and ties the operating mode to the current
 * playback point. A setting that can be undone records its old value before taking the new one,
 * and ApplyUndo goes through the same code, so a replay makes the record for the opposite
 * direction. Loading and resetting fill a separate presentation made without an act and move its
 * content over. On loading, the settings follow after the content, because they look at the chain
 * that came with it.
 */
#include "presentation/studio/VQCPresentation.h"

#include "foundation/archive/VQArchive.h"
#include "foundation/errors/VQException.h"
#include "foundation/undo/VQUndoManager.h"
#include "presentation/layout/VQPresentationLayout.h"
#include "presentation/playback/VQPresentationPlaybackPoint.h"
#include "presentation/section/VQPresentationLists.h"
#include "presentation/section/VQPresentationSection.h"
#include "presentation/studio/VQCPresentationPoint.h"
#include "presentation/studio/VQCPresentationSection.h"

VQ_IMPLEMENT_CLASS(VQCPresentation, VQPresentation, VQCPresentation::kClassId, 0x80000003u)

namespace {

// The colours are written with their alpha byte whatever the archive's colour mode.
class RGBAModeScope {
public:
    // The old mode is saved before it is changed; the destructor puts it back even when a read
    // inside the scope throws.
    explicit RGBAModeScope(VQArchive& archive) : m_archive(archive), m_saved(archive.GetAlpha()) {
        archive.SetAlpha(true);
    }
    ~RGBAModeScope() { m_archive.SetAlpha(m_saved); }
    RGBAModeScope(const RGBAModeScope&) = delete;
    RGBAModeScope& operator=(const RGBAModeScope&) = delete;

private:
    VQArchive& m_archive;
    bool m_saved;
};

}  // namespace

// Delegates first, so the defaults are in place before the act is made.
VQCPresentation::VQCPresentation() : VQCPresentation(NoFirstAct{}) { MakeFirstAct(); }

VQCPresentation::VQCPresentation(NoFirstAct) {
    RestoreDefaults();
    // Added to the options already there; ResetToDefaults replaces the whole word instead.
    SetOptions(GetOptions() | kOptionCloseActorsAtLayoutStart | kOptionClicksStopPlayback);
}

VQCPresentation::~VQCPresentation() = default;

bool VQCPresentation::IsOperatingMode(int32_t mode) {
    // The values have gaps (0, 1, 10 to 13), so a range check would let 2 to 9 through.
    switch (mode) {
        case kModeAssetManagement:
        case kModeSamplePresentation:
        case kModeSelectTheme:
        case kModePresentation:
        case kModePublish:
        case kModePresentationMediaAssets:
            return true;
        default:
            return false;
    }
}

// Writes the fields directly, with no undo record and no change sent, and leaves the options to
// the caller.
void VQCPresentation::RestoreDefaults() {
    m_timelineSplitter = kDefaultTimelineSplitter;
    m_settingB = kDefaultSettingB;
    m_operatingMode = kModeSelectTheme;
    m_printLayout = 0;
    m_takeAwayLayout = kDefaultTakeAwayLayout;
    m_rememberedPointId.SetNull();
    m_loadedCurrentId.SetNull();
    m_printTitle.Empty();
    m_titleColor = kOpaqueBlack;
    m_titleFontFace = VQString(u"Times New Roman");
    m_titleFontSize = kDefaultTitleFontSize;
    m_bodyColor = kOpaqueBlack;
    m_bodyFontFace = VQString(u"Arial");
    m_bodyFontSize = kDefaultBodyFontSize;
    m_textC.Empty();
    m_textB.Empty();
    m_printFlags = kDefaultPrintFlags;
    // This run flag goes with the Publish mode, and the mode is now another one.
    SetRunFlags(GetRunFlags() & ~kRunRenderingChain);
}

void VQCPresentation::MakeFirstAct() {
    // Lives to the end of the function, so neither making the act nor choosing the current point
    // leaves an undo step.
    VQUndoRecordingSuspender quiet;
    AppendNewAct();
    RebuildPlaybackChain();
    if (VQPresentationLayout* root = GetRootLayout()) {
        VQPresentationPoint* first = root->GetPointByIndex(1);
        // Falls back to the layout itself as the current point when it has no scene at index 1.
        SetCurrentPoint(root, first ? first : root);
    }
}

void VQCPresentation::ResetToDefaults() {
    {
        VQUndoRecordingSuspender quiet;
        // A fresh presentation without acts gives this one its empty lists and chain
        // (acts too, so that no act is left that no layout places); the title and the
        // act-name format stay.
        VQCPresentation empty{NoFirstAct{}};
        empty.SetActNameFormat(GetActNameFormat());
        empty.SetName(GetName().c_str());
        TakeContentFrom(empty);
    }
    RestoreDefaults();
    SetPreviewScale(0.3);
    // Has to follow TakeContentFrom, which brings in the options of the empty presentation. 0x790
    // includes both Studio bits, 0x80 and 0x100.
    SetOptions(kResetOptions);
    MakeFirstAct();
}

void VQCPresentation::AdoptContentOf(VQPresentation& built) {
    TakeContentFrom(built);
    // This id named a point of the chain just replaced. m_rememberedPointId stays, being one of
    // the settings.
    m_loadedCurrentId.SetNull();
}

// ---- settings ----

bool VQCPresentation::SetOperatingMode(int32_t mode) {
    if (!IsOperatingMode(mode)) return false;
    if (mode == m_operatingMode) return true;
    VQPresentationPlaybackPoint* target = nullptr;
    // The point is remembered before the mode changes, and the show moves only afterwards. In a
    // chain of one point the head itself is the target. Without a current point a null id is
    // stored, and GetRememberedPointId then falls back to the id kept from loading.
    if (m_operatingMode == kModePresentation && mode == kModePublish) {
        VQUniqueID remembered;
        remembered.SetNull();
        if (VQPresentationPlaybackPoint* current = GetCurrentPlaybackPoint()) remembered = current->GetId();
        SetRememberedPointId(remembered);
        if (VQPresentationPlaybackPoint* head = GetHeadPoint()) target = head->GetNext() ? head->GetNext() : head;
    } else if (m_operatingMode == kModePublish && mode == kModePresentation) {
        target = GetRememberedPoint();
    }
    ChangeOperatingMode(mode);
    // Without a target, as for other pairs of modes or when the remembered id is not in the chain,
    // the current point stays where it is.
    if (target) SetCurrentPlaybackPoint(target);
    return true;
}

// The run flag is already up to date when listeners hear of the change. ApplyUndo calls this
// instead of SetOperatingMode, which would remember and move the point a second time.
void VQCPresentation::ChangeOperatingMode(int32_t mode) {
    RecordIntChange(m_operatingMode, kChangeOperatingMode, u"Operating Mode", false);
    m_operatingMode = mode;
    if (mode == kModePublish) SetRunFlags(GetRunFlags() | kRunRenderingChain);
    else SetRunFlags(GetRunFlags() & ~kRunRenderingChain);
    NotifyChange(kChangeOperatingMode, nullptr);
}

void VQCPresentation::SetRememberedPointId(const VQUniqueID& id) {
    if (id == m_rememberedPointId) return;
    uint8_t old[VQUniqueID::kSize];
    m_rememberedPointId.GetBytes(old, VQUniqueID::kSize);
    RecordBytesChange(old, VQUniqueID::kSize, kUndoRememberedPoint, nullptr, false);
    m_rememberedPointId = id;
}

// Gives a reference to one of the two fields, so a caller that needs the old id must copy it
// before they change.
const VQUniqueID& VQCPresentation::GetRememberedPointId() const {
    return m_rememberedPointId.IsNull() ? m_loadedCurrentId : m_rememberedPointId;
}

VQPresentationPlaybackPoint* VQCPresentation::GetRememberedPoint() const {
    VQPresentationPlaybackPoint* head = GetHeadPoint();
    const VQUniqueID& id = GetRememberedPointId();
    if (!head || id.IsNull()) return nullptr;
    return head->FindById(id);
}

bool VQCPresentation::SetPrintLayout(int32_t layout) {
    // Valid layouts are 0 to 14; setting the present one again succeeds without a record or a
    // change sent.
    if (layout < 0 || layout >= kPrintLayoutCount) return false;
    if (layout == m_printLayout) return true;
    RecordIntChange(m_printLayout, kChangePrintLayout, u"Print Layout", false);
    m_printLayout = layout;
    NotifyChange(kChangePrintLayout, nullptr);
    return true;
}

bool VQCPresentation::SetStudioOption(uint32_t bit, bool on, const char16_t* description) {
    // Exactly one of the two bits is accepted: 0x180, both at once, is refused.
    if (bit != kOptionCloseActorsAtLayoutStart && bit != kOptionClicksStopPlayback) return false;
    const uint32_t options = on ? GetOptions() | bit : GetOptions() & ~bit;
    if (options == GetOptions()) return true;
    // The whole old word is recorded, though ApplyUndo takes just the two Studio bits from it.
    RecordIntChange(int32_t(GetOptions()), kChangeStudioOptions, description, false);
    SetOptions(options);
    NotifyChange(kChangeStudioOptions, nullptr);
    return true;
}

bool VQCPresentation::SetTakeAwayLayout(int32_t layout) {
    if (layout < 0 || layout >= kTakeAwayLayoutCount) return false;
    if (layout == m_takeAwayLayout) return true;
    RecordIntChange(m_takeAwayLayout, kChangeTakeAwayLayout, nullptr, false);
    m_takeAwayLayout = layout;
    NotifyChange(kChangeTakeAwayLayout, nullptr);
    return true;
}

bool VQCPresentation::TogglePrintStyle(uint32_t style, uint32_t allow) {
    // With the default flags 0x3100 no allow bit is set and all four toggles return false. With
    // 0x83100 the title's bold bit can toggle, giving 0x93100 and then 0x83100 again.
    if (!(m_printFlags & allow)) return false;
    m_printFlags ^= style;
    return true;
}

bool VQCPresentation::ToggleTitleBold() { return TogglePrintStyle(kPrintTitleBold, kPrintAllowTitleBold); }
bool VQCPresentation::ToggleTitleItalic() { return TogglePrintStyle(kPrintTitleItalic, kPrintAllowTitleItalic); }
bool VQCPresentation::ToggleBodyBold() { return TogglePrintStyle(kPrintBodyBold, kPrintAllowBodyBold); }
bool VQCPresentation::ToggleBodyItalic() { return TogglePrintStyle(kPrintBodyItalic, kPrintAllowBodyItalic); }

// ---- stored form ----

void VQCPresentation::Serialize(VQArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteU32(kStudioVersion);
        VQPresentation::Serialize(ar);
        // ReadStudio takes the fields in this same order. The remembered id and the two texts
        // stand last because older versions end before them.
        ar.WriteS32(m_printLayout);
        ar.WriteS32(m_takeAwayLayout);
        ar.WriteS32(m_timelineSplitter);
        ar.WriteS32(m_settingB);
        ar.WriteS32(m_operatingMode);
        ar << m_printTitle;
        {
            RGBAModeScope rgba(ar);
            ar.WriteRGBA(m_titleColor);
            ar << m_titleFontFace;
            ar.WriteS32(m_titleFontSize);
            ar.WriteRGBA(m_bodyColor);
        }
        ar << m_bodyFontFace;
        ar.WriteS32(m_bodyFontSize);
        ar.WriteU32(m_printFlags);
        m_rememberedPointId.Serialize(ar);
        ar << m_textB;
        ar << m_textC;
        return;
    }
    const uint32_t version = ar.ReadU32();
    // Versions 1 to 3 are read; 0 or 4 is refused before anything else is taken from the archive.
    if (version < 1 || version > kStudioVersion) VQThrowArchiveException(VQArchiveException::badSchema);
    // Read into a fresh presentation; this one changes only when all of it was read.
    VQCPresentation loaded{NoFirstAct{}};
    loaded.SetActNameFormat(GetActNameFormat());
    loaded.SetRunFlags(GetRunFlags() & kRunNoChainRebuild);
    loaded.VQPresentation::Serialize(ar);
    loaded.ReadStudio(ar, version);
    // Content first: TakeStudioFrom asks this presentation for its current point, which must
    // already be the loaded one.
    TakeContentFrom(loaded);
    TakeStudioFrom(loaded);
}

void VQCPresentation::ReadStudio(VQArchive& ar, uint32_t version) {
    m_printLayout = ar.ReadS32();
    m_takeAwayLayout = ar.ReadS32();
    m_timelineSplitter = ar.ReadS32();
    m_settingB = ar.ReadS32();
    m_operatingMode = ar.ReadS32();
    // The fields checked here belong to the temporary presentation Serialize reads into, so a
    // throw leaves the open document untouched.
    if (m_printLayout < 0 || m_printLayout >= kPrintLayoutCount)
        VQThrowArchiveException(VQArchiveException::badFormat, VQString::Formatted(u"print layout %d", m_printLayout));
    if (m_takeAwayLayout < 0 || m_takeAwayLayout >= kTakeAwayLayoutCount)
        VQThrowArchiveException(VQArchiveException::badFormat,
                                VQString::Formatted(u"take-away layout %d", m_takeAwayLayout));
    if (!IsOperatingMode(m_operatingMode))
        VQThrowArchiveException(VQArchiveException::badFormat,
                                VQString::Formatted(u"operating mode %d", m_operatingMode));
    ar >> m_printTitle;
    {
        RGBAModeScope rgba(ar);
        m_titleColor = ar.ReadRGBA();
        ar >> m_titleFontFace;
        m_titleFontSize = ar.ReadS32();
        m_bodyColor = ar.ReadRGBA();
    }
    ar >> m_bodyFontFace;
    m_bodyFontSize = ar.ReadS32();
    m_printFlags = ar.ReadU32();
    m_rememberedPointId.SetNull();
    // Version 1 ends before the id and version 2 before the two texts; what was not stored stays
    // null or empty.
    if (version >= 2) m_rememberedPointId.Serialize(ar);
    m_textB.Empty();
    m_textC.Empty();
    if (version >= 3) {
        ar >> m_textB;
        ar >> m_textC;
    }
}

void VQCPresentation::TakeStudioFrom(const VQCPresentation& loaded) {
    m_printLayout = loaded.m_printLayout;
    m_takeAwayLayout = loaded.m_takeAwayLayout;
    m_timelineSplitter = loaded.m_timelineSplitter;
    m_settingB = loaded.m_settingB;
    m_operatingMode = loaded.m_operatingMode;
    m_printTitle = loaded.m_printTitle;
    m_titleColor = loaded.m_titleColor;
    m_titleFontFace = loaded.m_titleFontFace;
    m_titleFontSize = loaded.m_titleFontSize;
    m_bodyColor = loaded.m_bodyColor;
    m_bodyFontFace = loaded.m_bodyFontFace;
    m_bodyFontSize = loaded.m_bodyFontSize;
    m_printFlags = loaded.m_printFlags;
    m_textB = loaded.m_textB;
    m_textC = loaded.m_textC;
    // Without a stored point the current one is remembered. The stored id itself stays
    // as it was read, so that the document is written back as it was; an id names a point
    // only while the chain holds one of that id.
    m_rememberedPointId = loaded.m_rememberedPointId;
    m_loadedCurrentId.SetNull();
    if (VQPresentationPlaybackPoint* current = GetCurrentPlaybackPoint()) m_loadedCurrentId = current->GetId();
    // The mode was assigned without ChangeOperatingMode, so its run flag is brought in line here,
    // with nothing recorded or sent.
    if (m_operatingMode == kModePublish) SetRunFlags(GetRunFlags() | kRunRenderingChain);
    else SetRunFlags(GetRunFlags() & ~kRunRenderingChain);
}

// ---- undo and listening ----

void VQCPresentation::ApplyUndo(VQUndoData* entry) {
    if (!entry) return;
    switch (entry->GetPropertyId()) {
    // The replay's own records put the remembered and the current point back.
    case kChangeOperatingMode:
        if (IsOperatingMode(entry->GetInt())) ChangeOperatingMode(entry->GetInt());
        return;
    case kUndoRememberedPoint: {
        // An entry of any other length is ignored, since kSize bytes are taken from it below.
        if (entry->GetCount() != uint32_t(VQUniqueID::kSize)) return;
        VQUniqueID id;
        id.SetBytes(entry->GetBytes(), VQUniqueID::kSize);
        SetRememberedPointId(id);
        return;
    }
    case kChangePrintLayout: SetPrintLayout(entry->GetInt()); return;
    case kChangeTakeAwayLayout: SetTakeAwayLayout(entry->GetInt()); return;
    case kChangeStudioOptions: {
        // The replay puts the recorded word's two bits back (the record of that change
        // goes onto the other stack).
        const uint32_t recorded = uint32_t(entry->GetInt());
        // A bit that already matches makes no record: going from 0x100 back to 0x180 changes 0x80
        // alone.
        for (uint32_t bit : {kOptionCloseActorsAtLayoutStart, kOptionClicksStopPlayback})
            SetStudioOption(bit, (recorded & bit) != 0);
        return;
    }
    default: VQPresentation::ApplyUndo(entry); return;
    }
}

// The base class handles each change first, whatever its code.
void VQCPresentation::OnChange(VQChangeObject* sender, int code, void* parameter) {
    VQPresentation::OnChange(sender, code, parameter);
    // A layout that gained a nested layout changes the chain; a replay rebuilds it once
    // the replay ends.
    if (code == VQPresentationLayout::kChangeLayoutAdded && !IsUndoOrRedoInProgress() &&
        VQDynamicCast<VQPresentationLayout>(sender))
        RebuildPlaybackChain();
}
