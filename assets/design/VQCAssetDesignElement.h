#pragma once
// VQCAssetDesignElement: an actor of the theme. The authoring program learns what an
// actor offers by running it in the theme's actor renderer: each sequence function is
// called in analysing mode and the movie is stepped until the script reports the action
// done, and a small vocabulary of script members ("VQDisplayName", "VQCustomActions",
// "VQProperties" ...) describes the actor, its actions and what an author can set. The
// element keeps what the analysis found: its media rectangle, one sequence action per
// action (standard and custom, in two folders) and one content container per slot.
//
// Actors come from theme movies other people write, so an analysis is bounded in movie
// time, in script actions and in wall time; one that is stopped says which actor it was.

#include <cstdint>
#include <vector>

#include "assets/core/VQCAsset.h"

class VQAssetRenderer;
class VQRenderActionMovieClipEx;

class VQCAssetDesignElement : public VQCAsset {
    VQ_DECLARE_CLASS(VQCAssetDesignElement)
public:
    static constexpr int32_t kClassId = VQAssetClassId::kDesignElement;
    static constexpr uint32_t kVersion = 1;
    static constexpr int32_t kChangeCustomActions = 7400;
    static constexpr int32_t kChangeDropCustomCategory = 7401;

    // Movie time: an action that has not reported within this is not an action; one that
    // has gets one more tick this much later so that its last frame counts in the bounds.
    static constexpr int64_t kActionTimeLimitMs = 30000;
    static constexpr int64_t kTickStepMs = 10;
    static constexpr int64_t kSettleMs = 1000;
    // The custom actions read from one actor.
    static constexpr int32_t kMaxCustomActions = 1000;
    // The badge strip: six badges of 20 x 20 side by side.
    static constexpr int32_t kBadgeSize = 20;
    static constexpr int32_t kBadgeCount = 6;

    VQCAssetDesignElement();
    ~VQCAssetDesignElement() override;

    VQCAsset* GetSequenceActionsFolder() const { return m_actionsFolder; }
    VQCAsset* GetCustomActionsFolder() const { return m_customFolder; }
    VQCAsset* GetContainersFolder() const { return m_containersFolder; }
    void* GetCustomCategoryElement() const { return m_customCategory; }
    void SetCustomCategoryElement(void* element) { m_customCategory = element; }
    // What the last analysis has to say: why it was stopped, or what of the actor it left
    // out (empty when it read the whole actor).
    const VQString& GetAnalysisMessage() const { return m_analysisMessage; }
    bool WasAnalysisStopped() const { return m_analysisStopped; }

    // ---- the analysis ----
    // Runs every sequence function of the actor (a preview of the element's symbol when
    // no instance is given). True when "VQAddActor", "VQRemoveActor" and "VQPreview" all
    // exist and reported their end.
    bool ReadDescriptor(VQPlayerMovieClip* instance, bool update);
    bool AnalyzeAction(VQPlayerMovieClip* instance, const VQString& name, bool update,
                       VQRenderActionObject* customAction);
    VQCAsset* CreateSequenceAction(const VQString& name, int32_t duration, const VQString* shortName, bool parse,
                                   bool custom, const VQString* menuPrompt);
    // The action of that name in the standard folder, else in the custom one, else null.
    VQCAsset* FindSequenceAction(const VQString& name) const;
    // Drops the standard actions the instance no longer has and the custom actions its
    // "VQCustomActions" no longer lists.
    void RebuildCustomActions(VQPlayerMovieClip* instance);
    // Called by the analysis callback: the action under analysis reported its end (with
    // the argument it was called with, when one is given).
    void NoteSequenceCallback(VQRenderActionObject* argument);
    bool IsCompletionSeen() const { return m_completionSeen; }

    // The variables of a point action from the property panels of a sequence action:
    // missing variables are made from the panel items' defaults, existing ones keep their
    // values, and variables no panel item describes are deleted.
    static void BuildPropertyVariables(VQCAsset* action, VQRenderActionObject* variables,
                                       VQRenderActionObject* overrides);
    using VQCAsset::BuildPropertyVariables;

    // ---- virtual operations ----
    void Serialize(VQArchive& archive) override;
    bool CreateWrapperSymbol(VQString& symbolName, int32_t first, int32_t second, VQObject* owner) override;
    VQPlayerMovieClip* CreateStageInstance(VQPresentationRenderer* renderer, const VQPoint* position,
                                           VQPlayerMovieClip* parentClip) override;
    VQCAsset* FindByName(const VQString& name) const override;
    VQCAsset* FindBySymbolName(const VQString& symbolName) const override;
    int32_t GetImageIndex() const override { return m_imageIndex; }
    void UpdateFromDefinition() override;
    void AddActionData(VQActionDataList* list, const VQString& actionName) override;
    void Refresh(VQCAsset* owner, int32_t sourceId) override;
    void DetachUserInterface(void* argument) override;
    void SetImageIndex(int32_t index) override { m_imageIndex = index; }
    void UpdateActionData(VQActionDataList* list, VQPresentationPoint* point, bool onlyExisting) override;
    void GeneratePreview() override;

private:
    class AnalysisScope;
    VQAssetRenderer* GetActorRenderer() const;
    // A dotted path among the containers folder, level by level; null when a level is
    // missing.
    VQCAsset* FindContainerPath(const VQString& path) const;
    // The badges of what the actor offers, in the picture's bottom-right corner.
    void DrawBadges(VQMemoryDIB& picture) const;
    // Ends the analysis with a message naming the actor.
    void StopAnalysis(const VQString& reason);
    // Says, naming the actor, what the analysis leaves out; it goes on.
    void NoteAnalysis(const VQString& note);

    VQCAsset* m_actionsFolder = nullptr;
    VQCAsset* m_customFolder = nullptr;
    VQCAsset* m_containersFolder = nullptr;
    bool m_completionSeen = false;
    VQString m_actionUnderAnalysis;
    // The argument the analysed function was called with; a callback with another one
    // does not end the action.
    VQRenderActionObject m_analysedArgument;
    bool m_argumentUnderAnalysis = false;
    // Reports made while the action's function runs, judged once it returned its argument.
    bool m_callingAction = false;
    std::vector<VQRenderActionObject> m_reportsDuringCall;
    void* m_customCategory = nullptr;
    int32_t m_imageIndex = -1;
    // Set while ReadDescriptor runs.
    AnalysisScope* m_analysis = nullptr;
    VQString m_analysisMessage;
    bool m_analysisStopped = false;
};
