#pragma once
// VQCPresentation: the presentation of the authoring programs. It adds the authoring
// settings (operating mode, print and take-away options, print fonts and colours), makes
// acts, scenes and asset-bound actor actions, removes design elements where an act or a
// branch starts, builds the list of scenes for printing and pastes an element's lifetime.
//
// The playback point that was current when the Publish mode was entered is remembered by
// its id and looked up in the chain whenever it is wanted, so no chain rebuild leaves a
// pointer to a deleted point behind.

#include <cstdint>

#include "foundation/text/VQString.h"
#include "foundation/uniqueid/VQUniqueID.h"
#include "presentation/document/VQPresentation.h"
#include "presentation/studio/VQPresentationOrderPoint.h"

class VQCPresentationPointAction;
class VQPresentationAsset;

class VQCPresentation : public VQPresentation {
    VQ_DECLARE_CLASS(VQCPresentation)
public:
    static constexpr int32_t kClassId = 11010;
    static constexpr uint32_t kStudioVersion = 3;

    // Operating modes: the Studio view the document is worked on in.
    enum OperatingMode : int32_t {
        kModeAssetManagement = 0,
        kModeSamplePresentation = 1,
        kModeSelectTheme = 10,
        kModePresentation = 11,
        kModePublish = 12,
        kModePresentationMediaAssets = 13,
    };
    static bool IsOperatingMode(int32_t mode);

    // Change codes and undo properties.
    static constexpr int32_t kChangeOperatingMode = 7500;
    static constexpr int32_t kChangePrintLayout = 7501;
    static constexpr int32_t kChangeTakeAwayLayout = 7502;
    // Undo property id of the remembered point (no change is sent for it).
    static constexpr int32_t kUndoRememberedPoint = 7503;
    // The Studio's two option bits below changed (recorded and sent).
    static constexpr int32_t kChangeStudioOptions = 7504;
    // The print layouts of the print options' gallery and the take-away layouts (each a
    // template movie): indexes from 0 below these counts.
    static constexpr int32_t kPrintLayoutCount = 15;
    static constexpr int32_t kTakeAwayLayoutCount = 5;

    // Option bits the Studio adds: remove design elements where an act or branch starts;
    // mouse clicks stop playback ("Mouse Clicks Stop Playback").
    static constexpr uint32_t kOptionCloseActorsAtLayoutStart = 0x80;
    static constexpr uint32_t kOptionClicksStopPlayback = 0x100;
    static constexpr uint32_t kResetOptions = 0x790;
    // The actor flag that keeps an actor on the stage into a new act or branch.
    static constexpr uint32_t kActorStays = 0x4;

    // Print flags.
    static constexpr uint32_t kPrintBuildList = 0x100;
    static constexpr uint32_t kPrintBranchesInline = 0x200;
    static constexpr uint32_t kPrintLabels = 0x1000;
    static constexpr uint32_t kPrintDefaultBit = 0x2000;
    static constexpr uint32_t kPrintTitle = 0x4000;
    static constexpr uint32_t kPrintPageNumbers = 0x8000;
    static constexpr uint32_t kPrintTitleBold = 0x10000;
    static constexpr uint32_t kPrintTitleItalic = 0x20000;
    static constexpr uint32_t kPrintTitleUnderline = 0x40000;
    static constexpr uint32_t kPrintAllowTitleBold = 0x80000;
    static constexpr uint32_t kPrintAllowTitleItalic = 0x100000;
    static constexpr uint32_t kPrintBodyBold = 0x1000000;
    static constexpr uint32_t kPrintBodyItalic = 0x2000000;
    static constexpr uint32_t kPrintBodyUnderline = 0x4000000;
    static constexpr uint32_t kPrintAllowBodyBold = 0x8000000;
    static constexpr uint32_t kPrintAllowBodyItalic = 0x10000000;
    static constexpr uint32_t kDefaultPrintFlags = 0x3100;

    // Defaults of the stored settings.
    static constexpr int32_t kDefaultTimelineSplitter = 260;
    static constexpr int32_t kDefaultSettingB = 100;
    static constexpr int32_t kDefaultTakeAwayLayout = 1;
    static constexpr uint32_t kOpaqueBlack = 0x000000FF;
    static constexpr int32_t kDefaultTitleFontSize = 18;
    static constexpr int32_t kDefaultBodyFontSize = 12;

    // A presentation with one act "Default Act" of one scene, that scene current.
    VQCPresentation();
    VQCPresentation(const VQCPresentation&) = delete;
    VQCPresentation& operator=(const VQCPresentation&) = delete;
    ~VQCPresentation() override;

    // Empties the layouts and the chain, restores the defaults and makes the first act.
    void ResetToDefaults();
    // Takes everything the engine's presentation stores (acts, layouts, the chain, the
    // name, id, aspect, colour and options) from a show built with the engine's classes,
    // which is left empty; the Studio's settings stay as they are.
    void AdoptContentOf(VQPresentation& built);

    // ---- settings ----
    int32_t GetTimelineSplitter() const { return m_timelineSplitter; }
    void SetTimelineSplitter(int32_t x) { m_timelineSplitter = x; }
    int32_t GetSettingB() const { return m_settingB; }
    void SetSettingB(int32_t value) { m_settingB = value; }
    int32_t GetOperatingMode() const { return m_operatingMode; }
    // From Presentation to Publish the current point is remembered and the show goes to
    // the chain's second point; from Publish back to Presentation it returns to the
    // remembered point. Recorded (7500) and sent; the remembered point and the current
    // point are recorded too, and an undo or redo of the change sets the mode alone (their
    // own records put the points back). False for a mode that is none of the Studio's
    // (nothing changes).
    bool SetOperatingMode(int32_t mode);
    int32_t GetPrintLayout() const { return m_printLayout; }
    int32_t GetTakeAwayLayout() const { return m_takeAwayLayout; }
    // Recorded and sent (7501, 7502) when the value changes; false for a layout out of
    // range (nothing changes).
    bool SetPrintLayout(int32_t layout);
    bool SetTakeAwayLayout(int32_t layout);
    // Sets or clears kOptionCloseActorsAtLayoutStart or kOptionClicksStopPlayback,
    // recorded (7504, described by description) and sent when it changes; false for any
    // other bit (nothing changes).
    bool SetStudioOption(uint32_t bit, bool on, const char16_t* description = nullptr);
    // The remembered point's id (null when none) and the point it names in the chain now.
    // A document stored without one remembers the point that was current when it loaded.
    const VQUniqueID& GetRememberedPointId() const;
    VQPresentationPlaybackPoint* GetRememberedPoint() const;
    const VQString& GetPrintTitle() const { return m_printTitle; }
    void SetPrintTitle(const VQString& title) { m_printTitle = title; }
    uint32_t GetTitleColor() const { return m_titleColor; }
    void SetTitleColor(uint32_t rgba) { m_titleColor = rgba; }
    const VQString& GetTitleFontFace() const { return m_titleFontFace; }
    void SetTitleFontFace(const VQString& face) { m_titleFontFace = face; }
    int32_t GetTitleFontSize() const { return m_titleFontSize; }
    void SetTitleFontSize(int32_t size) { m_titleFontSize = size; }
    uint32_t GetBodyColor() const { return m_bodyColor; }
    void SetBodyColor(uint32_t rgba) { m_bodyColor = rgba; }
    const VQString& GetBodyFontFace() const { return m_bodyFontFace; }
    void SetBodyFontFace(const VQString& face) { m_bodyFontFace = face; }
    int32_t GetBodyFontSize() const { return m_bodyFontSize; }
    void SetBodyFontSize(int32_t size) { m_bodyFontSize = size; }
    const VQString& GetTextB() const { return m_textB; }
    void SetTextB(const VQString& text) { m_textB = text; }
    const VQString& GetTextC() const { return m_textC; }
    void SetTextC(const VQString& text) { m_textC = text; }
    uint32_t GetPrintFlags() const { return m_printFlags; }
    void SetPrintFlags(uint32_t flags) { m_printFlags = flags; }
    // The bold and italic commands of the print options: a style bit toggles only while
    // its allow bit is set. True when the flags changed.
    bool ToggleTitleBold();
    bool ToggleTitleItalic();
    bool ToggleBodyBold();
    bool ToggleBodyItalic();

    // ---- acts and scenes ----
    // A new act with one scene, placed by a new layout in the layout list (the root
    // layout when there is none yet); returns the layout.
    VQPresentationLayout* AppendNewAct();
    VQPresentationSection* AddNewSection() override;
    VQPresentationPoint* CreatePoint() override;
    // A new scene at the end of the current layout's act, or after or before a scene of
    // it; the chain is rebuilt. Null, and nothing made, without a current layout.
    VQPresentationPoint* AppendPoint();
    VQPresentationPoint* InsertPointAfterCurrent(VQPresentationPoint* point);
    VQPresentationPoint* InsertPointBeforeCurrent(VQPresentationPoint* point);

    // ---- actors ----
    // A new action of the actor on the asset at the current scene (a new actor gets the
    // next depth); the current point's states are computed again. Null without a
    // current point.
    VQCPresentationPointAction* AddActorAction(int32_t actorId, VQPresentationAsset* asset,
                                               const VQString& actionName, const VQString& targetPath,
                                               uint32_t flags);
    // With option 0x80: the design elements on the stage where the layout starts leave
    // at its point 0 ("VQRemoveActor"), unless their actor stays; their later actions go.
    // withFollowing: the same for the layout that follows it (its child layout).
    void CloseActorsAtLayoutStart(VQPresentationLayout* layout, bool withFollowing);
    // Gives a copied element's lifetime (a chain of actions of one actor) a new actor and
    // depth and puts it into the current layout from the current point on. False without
    // a current point. The chain's actions keep the assets they were read with: read it,
    // as a document is read, with the theme as the archive's context.
    bool PasteActions(VQPresentationPlaybackPoint* chain);

    // ---- printing ----
    // Renders the previews of the chain into the playback points; with print flag 0x100
    // the printing list is built into list and the stage refreshed.
    void RenderPointPreviews(VQPresentationRenderer* renderer, VQPresentationOrderPointList& list,
                             const VQString& labelFormat);
    // The printed points from point on (its line, then its branches, or each branch after
    // the point it leaves from with print flag 0x200), labelled with the act name and the
    // scene number.
    void BuildPrintList(VQPresentationOrderPointList& list, VQPresentationPlaybackPoint* point, int32_t level,
                        const VQString& labelFormat) const;

    // ---- stored form, undo and listening ----
    void Serialize(VQArchive& archive) override;
    void ApplyUndo(VQUndoData* entry) override;
    void OnChange(VQChangeObject* sender, int code, void* parameter) override;

private:
    struct NoFirstAct {};
    explicit VQCPresentation(NoFirstAct);
    void RestoreDefaults();
    void MakeFirstAct();
    bool TogglePrintStyle(uint32_t style, uint32_t allow);
    // The mode and its run flag, recorded and sent, without moving the current point.
    void ChangeOperatingMode(int32_t mode);
    void SetRememberedPointId(const VQUniqueID& id);
    // A new scene made by CreatePoint and put in by insert; the chain is rebuilt.
    VQPresentationPoint* AddPointToCurrentLayout(void (*insert)(VQPresentationLayout&, VQPresentationPoint* reference,
                                                                VQPresentationPoint* point),
                                                 VQPresentationPoint* reference);
    void CloseActorsOfLayout(VQPresentationLayout* layout);
    void ReadStudio(VQArchive& archive, uint32_t version);
    void TakeStudioFrom(const VQCPresentation& loaded);

    int32_t m_timelineSplitter = kDefaultTimelineSplitter;
    int32_t m_settingB = kDefaultSettingB;
    int32_t m_operatingMode = kModeSelectTheme;
    int32_t m_printLayout = 0;
    int32_t m_takeAwayLayout = kDefaultTakeAwayLayout;
    VQUniqueID m_rememberedPointId;  // as stored; null when none
    VQUniqueID m_loadedCurrentId;    // the current point at loading, remembered without a stored one
    VQString m_printTitle;
    uint32_t m_titleColor = kOpaqueBlack;
    VQString m_titleFontFace;
    int32_t m_titleFontSize = kDefaultTitleFontSize;
    uint32_t m_bodyColor = kOpaqueBlack;
    VQString m_bodyFontFace;
    int32_t m_bodyFontSize = kDefaultBodyFontSize;
    VQString m_textC;
    VQString m_textB;
    uint32_t m_printFlags = kDefaultPrintFlags;
};
