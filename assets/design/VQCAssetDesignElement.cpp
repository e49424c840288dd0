/*
 * Turns an actor symbol into a design element by running the actor's own script. ReadDescriptor
 * places an instance on the theme's actor renderer, hooks the callback through which actions
 * report their end, and has AnalyzeAction run them one by one on a simulated clock; an action that
 * reports in time becomes a child asset with the measured duration. AnalysisScope keeps the whole
 * pass under one script budget. The built-in folders filled this way are what lookup, preview
 * badges and action data read afterwards. BuildPropertyVariables works apart from the analysis and
 * merges an action's property panels into a variables object.
 */
#include "assets/design/VQCAssetDesignElement.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "assets/content/VQCAssetContentContainer.h"
#include "assets/core/VQAssetHandles.h"
#include "assets/core/VQAssetRenderers.h"
#include "assets/core/VQAssetScriptBudget.h"
#include "assets/core/VQAssetStrings.h"
#include "assets/design/VQActorsForAssets.h"
#include "assets/design/VQBadgeStrip.h"
#include "assets/design/VQSequenceActionOperations.h"
#include "assets/theme/VQCAssetTheme.h"
#include "foundation/archive/VQArchive.h"
#include "foundation/errors/VQException.h"
#include "foundation/messages/VQOutputSink.h"
#include "foundation/messages/VQOutputTexts.h"
#include "foundation/undo/VQUndoManager.h"
#include "player/display/VQRectMath.h"
#include "presentation/action/VQPresentationPointAction.h"
#include "presentation/data/VQActionDataList.h"
#include "presentation/data/VQActionTransformData.h"
#include "presentation/natives/VQRenderActionMovieClipEx.h"
#include "script/builtins/VQRenderActionDate.h"
#include "script/builtins/VQRenderActionTextFormat.h"
#include "script/exec/VQActionEngine.h"
#include "script/exec/VQRenderActionContext.h"
#include "script/player/VQRenderActionDisplayObject.h"
#include "script/value/VQActionHeap.h"
#include "script/value/VQRenderActionVariable.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/timeline/VQRenderSpriteDef.h"

VQ_IMPLEMENT_CLASS(VQCAssetDesignElement, VQCAsset, VQCAssetDesignElement::kClassId,
                   VQSchemaVersionable | VQCAssetDesignElement::kVersion)

namespace {
constexpr const char16_t* kAddActor = u"VQAddActor";
constexpr const char16_t* kRemoveActor = u"VQRemoveActor";
constexpr const char16_t* kPreviewAction = u"VQPreview";
constexpr const char16_t* kExchange = u"VQExchange";
constexpr const char16_t* kAddContent = u"VQAddContent";
constexpr const char16_t* kRemoveContent = u"VQRemoveContent";
constexpr const char16_t* kTransformActor = u"VQTransformActor";
constexpr const char16_t* kCallbackName = u"VQSequenceCallback";
// Temporary member of the presentation clip that holds the handle of the element under analysis,
// so that the native callback, which has no other context, can find it.
constexpr const char16_t* kElementMarker = u"VQDesignElementAsset";
// The transform action is created without running the actor, so its duration is fixed here instead
// of measured.
constexpr int32_t kTransformMilliseconds = 2000;

// The value of a member of an object (undefined when it has none); false when missing.
bool ReadMember(VQRenderActionObject* object, const char16_t* name, VQRenderActionObject& out) {
    // Reset first, so that a caller who reuses one value for several members does not see the text
    // of the previous one when a member is missing.
    out.Reset();
    return object && object->Dereference()->GetMember(name, out);
}

bool IsStringValue(VQRenderActionObject& value) { return value.Dereference()->IsString(); }
VQString TextOf(VQRenderActionObject& value) { return value.Dereference()->ToText(); }
int TypeOf(VQRenderActionObject& value) { return value.Dereference()->GetType(); }

// What the analysis tells the theme author (level 2; one or two names as arguments).
void ReportAnalysis(uint32_t colour, const char16_t* format, const VQString& first,
                    const VQString& second = VQString()) {
    if (!VQOutput::IsEnabled(VQOutput::kLevelErrors)) return;
    WriteOutputMessage(VQOutput::kLevelErrors, colour, format, first.c_str(), second.c_str());
}

VQString SymbolNameOf(const VQPlayerMovieClip* instance) { return instance->GetSymbolName(); }

// An action's menu prompt must be a text that is not empty.
void ReportMenuPrompt(const VQPlayerMovieClip* instance, const VQString& actionName) {
    if (!VQOutput::IsEnabled(VQOutput::kLevelErrors)) return;
    WriteOutputMessage(VQOutput::kLevelErrors, VQOutput::kColourError, VQOutputText::kMenuPromptInvalid,
                       SymbolNameOf(instance).c_str(), actionName.c_str(), actionName.c_str(), u"VQMenuPrompt");
}

// The design element a marker value names, while it is analysing an action.
VQCAssetDesignElement* ElementOfMarker(VQRenderActionObject& marker) {
    const double number = marker.Dereference()->ToNumber();
    // The test is written as a negation so that NaN fails it too: both comparisons are then false.
    // It also has to precede the conversion, because a double outside the range of uint32_t must
    // not be cast. Handle 0 names no asset.
    if (!(number >= 1 && number <= double(UINT32_MAX))) return nullptr;
    VQCAsset* asset = VQAssetHandles::Find(uint32_t(number));
    return asset && asset->IsKindOf(VQ_RUNTIME_CLASS(VQCAssetDesignElement))
               ? static_cast<VQCAssetDesignElement*>(asset)
               : nullptr;
}

// "VQSequenceCallback" while an actor is analysed: this is the presentation clip the
// actor reported to; the second argument is the argument of the action that ended.
void NativeAnalysisCallback(VQRenderActionContext& context, int argumentCount) {
    VQActionArguments arguments(context, argumentCount);
    VQRenderActionObject clip, argument;
    // The clip is read only to reach the argument behind it.
    arguments.Next(clip);
    const bool hasArgument = arguments.Next(argument);
    arguments.DropRest();
    VQRenderActionMovieClip* self = VQAsMovieClip(context.GetThis());
    VQRenderActionObject marker;
    // The function sits on a prototype that other clips may share, but the marker is set on the
    // presentation clip alone. A call on a clip without the marker, or outside an analysis, ends
    // here.
    if (!self || !self->GetMember(kElementMarker, marker)) return;
    if (VQCAssetDesignElement* element = ElementOfMarker(marker))
        element->NoteSequenceCallback(hasArgument ? &argument : nullptr);
}

// The bounds of an instance in its parent's space, when all four sides are set.
VQRect PlacedBounds(VQPlayerMovieClip& instance) {
    return instance.IsRemoved() ? VQRect() : VQMapRect(instance.GetMatrix(), instance.GetBounds());
}

void AddBounds(VQRect& into, const VQRect& bounds) {
    if (bounds.IsEmpty()) return;
    // The first real rectangle replaces the empty one instead of being united with it, so an unset
    // rectangle's corner at the origin does not widen the result.
    if (into.IsEmpty()) into = bounds;
    else into.UnionWith(bounds);
}

std::vector<VQCAsset*> ChildrenOf(VQCAsset* folder) {
    // A snapshot, so that callers can remove children from the folder while they loop. The
    // pointers carry no reference: a removed child must not be used after its removal.
    std::vector<VQCAsset*> children;
    if (folder && folder->GetChildren())
        for (VQUndoObject* child : *folder->GetChildren()) children.push_back(static_cast<VQCAsset*>(child));
    return children;
}

// The objects of the instance's "VQCustomActions" array in index order, at most limit of
// them; listed receives the array's length.
std::vector<VQRenderActionObject> CustomActionObjects(VQRenderActionObject* instance, int32_t limit, int32_t& listed) {
    std::vector<VQRenderActionObject> objects;
    listed = 0;
    VQRenderActionObject customs;
    if (!ReadMember(instance, u"VQCustomActions", customs) || TypeOf(customs) != kActionArray) return objects;
    VQRenderActionObject* list = customs.Dereference();
    VQRenderActionObject lengthValue;
    list->GetMember(u"length", lengthValue);
    const double length = lengthValue.ToNumber();
    // A length that is negative or NaN fails the comparison and counts as 0; a huge one is capped
    // before the cast. A length of 3.7 gives 3.
    listed = length > 0 ? int32_t(std::min(length, double(INT32_MAX))) : 0;
    for (int32_t i = 0; i < std::min(listed, limit); ++i) {
        VQRenderActionObject item;
        // Entries that are not plain objects are left out, so the result can be shorter than the
        // listed length: five entries with one string among them give four objects, while listed
        // is still 5.
        if (list->GetMember(VQRenderActionObject(i), item) && TypeOf(item) == kActionObject) objects.push_back(item);
    }
    return objects;
}

VQCAsset* MakeFolder(VQCAsset* owner, int32_t type, uint32_t nameId) {
    VQCAsset* folder = owner->AddFolder(type, nameId);
    // The folder is null when the owner already has a child of that name; the caller's member then
    // stays null, which the methods using it have to allow for.
    if (folder) folder->AddFlags(VQAssetFlag::kBuiltInFolder);
    return folder;
}
}  // namespace

// Holds what one analysis of an actor needs around its script runs: a script budget job
// for the whole analysis (or its part of an import's), whose actions, not the wall
// clock, bound what the analysis finds, and the per-run limits of the library renderers
// for the calls into the actor made outside a renderer tick. A scope opened while
// another is open is inert. Spent() tells when the job was spent, and stops the
// analysis with the reason.
class VQCAssetDesignElement::AnalysisScope {
public:
    // The element's m_analysis pointer marks the open scope. ReadDescriptor opens the outer one,
    // and the scopes of its AnalyzeAction calls find the pointer set and stay inactive, so all
    // actions of one actor draw on a single job. An AnalyzeAction call made on its own opens a job
    // for itself.
    explicit AnalysisScope(VQCAssetDesignElement& element) : m_element(element) {
        if (element.m_analysis) return;
        m_active = true;
        element.m_analysis = this;
        element.m_analysisMessage.Empty();
        element.m_analysisStopped = false;
        m_job.emplace();
        m_run.emplace();
    }
    ~AnalysisScope() {
        if (!m_active) return;
        // The run was started inside the job, so it ends before the job does.
        m_run.reset();
        m_job.reset();
        m_element.m_analysis = nullptr;
    }
    AnalysisScope(const AnalysisScope&) = delete;
    AnalysisScope& operator=(const AnalysisScope&) = delete;

    // Once the analysis is stopped it stays stopped until a new outer scope opens. Inner, inactive
    // scopes can ask as well, since the budget is queried globally and the result is kept in the
    // element.
    bool Spent() {
        if (!m_element.m_analysisStopped && VQAssetScriptBudget::IsSpent()) {
            const VQString reason = VQAssetScriptBudget::GetReason();
            m_element.StopAnalysis(reason.IsEmpty() ? VQString(u"a script ran too long") : reason);
        }
        return m_element.m_analysisStopped;
    }

private:
    VQCAssetDesignElement& m_element;
    bool m_active = false;
    std::optional<VQAssetScriptBudget> m_job;
    std::optional<VQAssetScriptBudget::Run> m_run;
};

VQCAssetDesignElement::VQCAssetDesignElement() {
    m_type = VQAssetType::kDesignElement;
    m_kindText = VQAssetString(VQAssetText::kActor);
    // The folder names come from the string table. Serialize looks the folders up by the same
    // texts after a load, so both places have to use the same ids.
    m_actionsFolder = MakeFolder(this, VQAssetType::kSequenceActionsFolder, VQAssetText::kSequenceActions);
    m_customFolder = MakeFolder(this, VQAssetType::kSequenceActionsFolder, VQAssetText::kCustomSequenceActions);
    m_containersFolder = MakeFolder(this, VQAssetType::kContentContainersFolder, VQAssetText::kContentContainers);
    // Only the first element of the process builds the strip; later ones find it ready.
    VQBadgeStrip::Get();
}

VQCAssetDesignElement::~VQCAssetDesignElement() = default;

VQAssetRenderer* VQCAssetDesignElement::GetActorRenderer() const {
    VQCAssetTheme* theme = GetTheme();
    return theme ? theme->GetActorRenderer() : nullptr;
}

// The first reason wins. It replaces a note left earlier in the same analysis, because a stop
// matters more than a remark.
void VQCAssetDesignElement::StopAnalysis(const VQString& reason) {
    if (m_analysisStopped) return;
    m_analysisStopped = true;
    m_analysisMessage = VQString::Formatted(u"The analysis of the actor \"%s\" was stopped: %s", m_name.c_str(),
                                            reason.c_str());
    ReportProgress(m_analysisMessage);
}

// Unlike a stop, a note lets the analysis go on, and it gives way to a message that is already
// there. Only the first note of an analysis is kept and shown.
void VQCAssetDesignElement::NoteAnalysis(const VQString& note) {
    if (!m_analysisMessage.IsEmpty()) return;
    m_analysisMessage = VQString::Formatted(u"The analysis of the actor \"%s\": %s", m_name.c_str(), note.c_str());
    ReportProgress(m_analysisMessage);
}

void VQCAssetDesignElement::NoteSequenceCallback(VQRenderActionObject* argument) {
    if (m_actionUnderAnalysis.IsEmpty()) return;
    // While the action's function is still running, its return value, which is the argument to
    // compare with, is not known yet. Such reports are queued here and judged by AnalyzeAction
    // after the call.
    if (m_callingAction) {
        // The argument is known once the call returns: the report is judged then.
        if (argument) m_reportsDuringCall.emplace_back(*argument);
        return;
    }
    // This is an identity test: the report must pass the very object the action returned, and
    // another object with equal members does not count. An action that returned undefined accepts
    // a report with any argument or none.
    if (m_argumentUnderAnalysis && (!argument || argument->Dereference() != m_analysedArgument.Dereference()))
        return;
    m_completionSeen = true;
}

// ---- the analysis ----

bool VQCAssetDesignElement::ReadDescriptor(VQPlayerMovieClip* instance, bool update) {
    // Without an instance a temporary preview actor is created and removed again at the end; an
    // instance passed in is left for its owner to remove. The result is true only when the add,
    // remove and preview actions all completed within the budget. On false, whatever had been read
    // by then stays in the element.
    VQAssetRenderer* renderer = GetActorRenderer();
    if (!renderer) return false;
    AnalysisScope scope(*this);
    VQPlayerMovieClip* created = nullptr;
    if (!instance) {
        created = VQCreateActorPreviewForAsset(renderer, this, nullptr);
        if (!created) return false;
        instance = created;
    }
    // Holds the clip for the rest of the pass: the script can take it off the stage, and the code
    // below still reads its members and matrix.
    VQRenderActionObject holdInstance(instance);
    // AnalyzeAction unites the actor's bounds into this rectangle on each tick, so an older result
    // has to go first.
    m_mediaRect.SetEmpty();
    // Gives a fresh instance one tick to run before its members are read.
    renderer->Tick(0, false);

    VQRenderActionMovieClipEx* stage = renderer->GetPresentationClip();
    if (!stage) return false;
    VQRenderActionObject holdStage(stage);
    // The callback goes on the prototype of the presentation clip and is taken off again below.
    // Without a prototype object nothing is hooked, and the reports do not reach this element.
    VQRenderActionObject prototypeValue;
    VQRenderActionObject* prototype = nullptr;
    if (stage->GetMember(u"__proto__", prototypeValue) && prototypeValue.Dereference()->IsCounted())
        prototype = prototypeValue.Dereference();
    VQRenderActionObject savedCallback;
    // Asks for an own member on purpose. An inherited callback must not be written back as an own
    // one afterwards; for that case the temporary member is deleted instead.
    const bool hadCallback = prototype && prototype->FindOwnMember(kCallbackName);
    if (hadCallback) prototype->GetMember(kCallbackName, savedCallback);
    if (prototype) prototype->SetMember(kCallbackName, VQRenderActionObject(&NativeAnalysisCallback));
    // A handle is stored rather than a pointer, because a handle resolves to nothing once its
    // asset is gone.
    stage->SetMember(kElementMarker, VQRenderActionObject(double(GetHandle())));

    VQRenderActionObject text;
    if (ReadMember(instance, u"VQDescription", text)) {
        if (IsStringValue(text)) SetDescription(TextOf(text));
        else ReportAnalysis(VQOutput::kColourWarning, VQOutputText::kDescriptionNotString, TextOf(text));
    }
    if (ReadMember(instance, u"VQDisplayName", text)) {
        if (IsStringValue(text)) SetName(TextOf(text).c_str());
        else ReportAnalysis(VQOutput::kColourWarning, VQOutputText::kDisplayNameNotString, TextOf(text));
    }

    // The add action runs first: the content containers are read from the actor in its added
    // state, and the content actions are tried only if it completed.
    const bool add = AnalyzeAction(instance, kAddActor, update, nullptr);
    if (update) VQCAssetContentContainer::UpdateContentContainers(instance, this);
    else VQCAssetContentContainer::CreateContentContainers(this, instance);
    if (add) {
        for (const char16_t* name : {kExchange, kAddContent, kRemoveContent}) AnalyzeAction(instance, name, update, nullptr);
    }
    // Receives the full length of the array, not the number of entries read, so the note can name
    // both.
    int32_t listed = 0;
    const std::vector<VQRenderActionObject> customs = CustomActionObjects(instance, kMaxCustomActions, listed);
    if (listed > kMaxCustomActions)
        NoteAnalysis(VQString::Formatted(u"it lists %d custom actions; the first %d were read", listed,
                                         kMaxCustomActions));
    for (const VQRenderActionObject& custom : customs) {
        // Leaves the loop instead of returning, so that the callback and the marker are still
        // removed from the renderer below.
        if (scope.Spent()) break;
        VQRenderActionObject item(custom), actionName;
        ReadMember(&item, u"VQActionName", actionName);
        // An entry whose name is empty or matches no member of the actor makes this call return
        // false. That does not affect the entries after it, nor the result of the whole pass.
        AnalyzeAction(instance, TextOf(actionName), update, item.Dereference());
    }
    const bool preview = AnalyzeAction(instance, kPreviewAction, update, nullptr);
    // Removal comes last because the other actions need an actor that is still on the stage.
    const bool remove = AnalyzeAction(instance, kRemoveActor, update, nullptr);

    if (prototype) {
        if (hadCallback) prototype->SetMember(kCallbackName, savedCallback);
        else prototype->DeleteMember(VQRenderActionObject(kCallbackName));
    }
    stage->DeleteMember(VQRenderActionObject(kElementMarker));

    // Only a rectangle the actor reported is made relative to its origin: an unset one
    // moved by the translation would read as a real (and wrong) rectangle.
    if (!m_mediaRect.IsEmpty()) m_mediaRect.Offset(-instance->GetMatrix().tx, -instance->GetMatrix().ty);

    // The actor may already have left the stage during its own actions, hence the test.
    if (created && !created->IsRemoved()) created->Remove(false, false);
    renderer->Tick(0, false);
    return add && remove && preview && !scope.Spent();
}

// Calls one function of the actor and then ticks the renderer until the actor reports the end, the
// time limit passes or the budget is spent. The time of the tick that saw the report becomes the
// duration. Returns true when the action completed and its menu prompt was acceptable; the child
// asset is then created or, for an update, changed in place.
bool VQCAssetDesignElement::AnalyzeAction(VQPlayerMovieClip* instance, const VQString& name, bool update,
                                          VQRenderActionObject* customAction) {
    VQAssetRenderer* renderer = GetActorRenderer();
    VQRenderActionMovieClipEx* actor = VQRenderActionMovieClipEx::From(instance);
    if (!renderer || !actor || name.IsEmpty()) return false;
    AnalysisScope scope(*this);
    if (scope.Spent()) return false;
    VQRenderActionObject holdActor(actor);
    m_argumentUnderAnalysis = false;
    m_analysedArgument.Reset();
    // Each action starts at time 0, so its duration does not depend on the actions that ran before
    // it.
    renderer->ResetClock(0);
    VQRenderActionObject function;
    // A missing function is no error: the action is simply not offered, and nothing is reported.
    if (!actor->GetMember(VQRenderActionObject(name), function)) return false;

    m_actionUnderAnalysis = name;
    m_completionSeen = false;
    m_reportsDuringCall.clear();
    // Reports that arrive between here and the end of the call are queued by NoteSequenceCallback.
    m_callingAction = true;
    m_analysedArgument = actor->CallThemeFunction(name, false);
    m_callingAction = false;
    m_argumentUnderAnalysis = !m_analysedArgument.IsUndefined();
    // An action that returns an object and has already reported that object during the call is
    // complete at once: the first tick below then ends the wait, with a duration of 0.
    for (VQRenderActionObject& reported : m_reportsDuringCall)
        if (!m_argumentUnderAnalysis || reported.Dereference() == m_analysedArgument.Dereference()) m_completionSeen = true;
    m_reportsDuringCall.clear();

    int64_t time = 0;
    int64_t stoppedAt = 0;
    // A report that first arrives in the extra tick came after the wait ended: the action
    // took longer than the analysis waits and is no action.
    bool completed = false;
    for (;;) {
        // The tick comes before the tests, so even an action that reported at once is drawn and
        // measured one time.
        renderer->Tick(time, false);
        AddBounds(m_mediaRect, PlacedBounds(*actor));
        // A spent budget or a removed actor ends the wait with completed still false, whether or
        // not a report has come in.
        if (scope.Spent() || actor->IsRemoved()) break;
        if (m_completionSeen || time > kActionTimeLimitMs) {
            // The clock runs 0, one step, two steps and so on, so a report first seen at the
            // fourth tick gives a duration of three times kTickStepMs. The precision is one step.
            stoppedAt = time;
            completed = m_completionSeen;
            // One more tick, further on in time, adds the place where the actor comes to rest to
            // the rectangle. It does not change the duration.
            renderer->Tick(time + kSettleMs, false);
            AddBounds(m_mediaRect, PlacedBounds(*actor));
            break;
        }
        time += kTickStepMs;
    }
    m_argumentUnderAnalysis = false;
    m_analysedArgument.Reset();
    // A spent budget has already been reported by StopAnalysis, so the message about an incomplete
    // sequence would only mislead.
    if (!completed && !scope.Spent())
        ReportAnalysis(VQOutput::kColourError, VQOutputText::kSequenceIncomplete, SymbolNameOf(instance), name);
    if (!completed || scope.Spent()) return false;

    const bool custom = customAction != nullptr;
    VQRenderActionObject value;
    VQString prompt;
    bool hasPrompt = false;
    bool promptMember = false;
    // A custom action carries its texts on its entry in the actor's list, a built-in one as
    // members of the function itself.
    if (custom) {
        promptMember = ReadMember(customAction, u"VQMenuPrompt", value);
    } else {
        promptMember = ReadMember(&function, u"VQMenuPrompt", value);
    }
    if (promptMember && IsStringValue(value)) {
        prompt = TextOf(value);
        hasPrompt = true;
    }
    VQString shortName;
    bool hasShortName = false;
    bool parse = false;
    if (custom) {
        // A custom action without a short name takes its prompt instead: an entry with the prompt
        // "Shake" and no VQShortName is called "Shake" in both places. A short name that is
        // present but not a text gives none at all.
        if (ReadMember(customAction, u"VQShortName", value)) {
            if (IsStringValue(value)) {
                shortName = TextOf(value);
                hasShortName = true;
            }
        } else {
            shortName = prompt;
            hasShortName = hasPrompt;
        }
        parse = ReadMember(customAction, u"VQParseContainers", value) && value.Dereference()->ToBoolean();
        // A custom action needs a prompt; a missing one, an empty one and one that is not a text
        // are all refused here.
        if (prompt.IsEmpty()) {
            ReportMenuPrompt(instance, name);
            return false;
        }
    } else if (promptMember && TextOf(value).IsEmpty()) {
        // A built-in action may do without a prompt, but one that is present and empty is refused.
        // The value still holds the prompt member here, because only the custom branch reads other
        // members into it.
        ReportMenuPrompt(instance, name);
        return false;
    }

    const int32_t duration = int32_t(stoppedAt);
    // In an update the existing child is changed in place, so that pointers to it stay valid. An
    // action found for the first time falls through to the creation below.
    VQCAsset* existing = update && m_actionsFolder ? FindSequenceAction(name) : nullptr;
    const VQSequenceActionOperations& operations = VQGetSequenceActionOperations();
    if (existing && operations.IsComplete()) {
        operations.setDuration(existing, duration);
        // An absent prompt or short name is written as an empty text, which clears what the
        // previous analysis had stored. Creation, in contrast, leaves an absent text unset.
        operations.setMenuPrompt(existing, prompt);
        operations.setShortName(existing, shortName);
        operations.setParseContainers(existing, parse);
        return true;
    }
    CreateSequenceAction(name, duration, hasShortName ? &shortName : nullptr, parse, custom,
                         hasPrompt ? &prompt : nullptr);
    return true;
}

// Makes an action asset through the operations table and puts it in the custom or the built-in
// folder. The returned pointer is borrowed: the folder's child list owns the action.
VQCAsset* VQCAssetDesignElement::CreateSequenceAction(const VQString& name, int32_t duration,
                                                      const VQString* shortName, bool parse, bool custom,
                                                      const VQString* menuPrompt) {
    const VQSequenceActionOperations& operations = VQGetSequenceActionOperations();
    if (!m_actionsFolder || !operations.IsComplete()) return nullptr;
    VQCAsset* action = operations.create();
    if (!action) return nullptr;
    action->SetName(name.c_str());
    action->SetSourceId(m_sourceId);
    operations.setDuration(action, duration);
    operations.setParseContainers(action, parse);
    if (menuPrompt) operations.setMenuPrompt(action, *menuPrompt);
    if (shortName) operations.setShortName(action, *shortName);
    VQCAsset* folder = custom ? m_customFolder : m_actionsFolder;
    const bool added = folder && folder->AddChild(action, true);
    // Drops the reference held since creation. An action the folder took lives on through the
    // child list; one refused because of its name has no owner left, which is why null is returned
    // for it.
    action->Release();
    return added ? action : nullptr;
}

VQCAsset* VQCAssetDesignElement::FindSequenceAction(const VQString& name) const {
    // The built-in folder is asked first, so a built-in action hides a custom one of the same
    // name.
    if (VQCAsset* found = m_actionsFolder ? m_actionsFolder->FindChildByName(name) : nullptr) return found;
    return m_customFolder ? m_customFolder->FindChildByName(name) : nullptr;
}

// Only removes: built-in actions whose name is no longer a member of the instance, and custom
// actions its list no longer names. New actions are not added here.
void VQCAssetDesignElement::RebuildCustomActions(VQPlayerMovieClip* instance) {
    if (!instance) return;
    VQRenderActionObject hold(instance);
    for (VQCAsset* action : ChildrenOf(m_actionsFolder)) {
        VQRenderActionObject member;
        if (!instance->GetMember(VQRenderActionObject(action->GetName()), member)) m_actionsFolder->RemoveChild(action);
    }
    std::set<VQString> listed;
    int32_t count = 0;
    // Applies the same limit as the analysis, so an entry beyond it counts as not listed.
    for (const VQRenderActionObject& custom : CustomActionObjects(instance, kMaxCustomActions, count)) {
        VQRenderActionObject item(custom), actionName;
        if (ReadMember(&item, u"VQActionName", actionName) && !TextOf(actionName).IsEmpty())
            listed.insert(TextOf(actionName));
    }
    for (VQCAsset* action : ChildrenOf(m_customFolder))
        if (!listed.count(action->GetName())) m_customFolder->RemoveChild(action);
}

// ---- virtual operations ----

void VQCAssetDesignElement::Serialize(VQArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteU32(kVersion);
        SerializeAsset(ar);
        return;
    }
    // Exactly this version is accepted; an older or newer one throws before anything in the
    // element is changed.
    if (ar.ReadU32() != kVersion) VQThrowArchiveException(VQArchiveException::badSchema);
    // The stored children replace the folders made by the constructor.
    m_actionsFolder = m_customFolder = m_containersFolder = nullptr;
    SerializeAsset(ar);
    // The folder members are still null at this point, so the container lookup in FindByName finds
    // nothing and the plain search by name runs. A folder that was not stored leaves its member
    // null.
    m_actionsFolder = FindByName(VQAssetString(VQAssetText::kSequenceActions));
    m_customFolder = FindByName(VQAssetString(VQAssetText::kCustomSequenceActions));
    m_containersFolder = FindByName(VQAssetString(VQAssetText::kContentContainers));
}

bool VQCAssetDesignElement::CreateWrapperSymbol(VQString& symbolName, int32_t, int32_t, VQObject* owner) {
    // The name stays empty on each failure path and is set only after the wrapper has been made
    // and exported.
    symbolName.Empty();
    VQRenderDefinition* definition = FindThemeDefinition();
    VQRenderDictionary* dictionary = GetThemeDictionary();
    if (!definition || !dictionary) return false;
    auto* action = dynamic_cast<VQPresentationPointAction*>(owner);
    // An actor with the linkage name "Lamp" in an action with the symbol name "Intro" gives
    // "__Lamp__Intro__"; without an action it is "__Lamp____". The name is thus the same each time
    // for one pair.
    const VQString name = VQString::Formatted(u"__%s__%s__", definition->GetLinkageName().c_str(),
                                              action ? action->GetSymbolName().c_str() : u"");
    int32_t id = -1;
    // An existing wrapper of that name passes its id on, so repeated calls for one pair do not use
    // up new ids. Otherwise a free one is taken, and a negative result means that there was none.
    if (auto* existing = dynamic_cast<VQRenderSpriteDef*>(dictionary->FindByName(name))) id = existing->GetId();
    if (id < 0) id = dictionary->FindFreeIdHigh();
    if (id < 0) return false;
    VQRect bounds = m_mediaRect;
    // The media rectangle is in twips, 20 to a pixel, and the wrapper takes pixels: a left edge of
    // 410 becomes 20, as the division drops the remainder. An empty rectangle is passed on as it
    // is.
    if (!bounds.IsEmpty()) bounds = VQRect(bounds.left / 20, bounds.top / 20, bounds.right / 20, bounds.bottom / 20);
    VQRenderSpriteDef* wrapper =
        definition->CreateWrapperSprite(dictionary, id, name, definition->GetLinkageName(), bounds, VQRect(), false);
    if (!wrapper) return false;
    wrapper->SetOptions(wrapper->GetOptions() | VQRenderSpriteDef::kOptionPlayerFlag);
    dictionary->SetExportName(name, id);
    symbolName = name;
    return true;
}

VQPlayerMovieClip* VQCAssetDesignElement::CreateStageInstance(VQPresentationRenderer* renderer,
                                                              const VQPoint* position, VQPlayerMovieClip*) {
    if (m_name.IsEmpty() || !renderer) return nullptr;
    // The linkage name is taken from the theme's definition, so an actor whose symbol the theme
    // lacks gives null without reaching the renderer.
    VQRenderDefinition* definition = FindThemeDefinition();
    if (!definition) return nullptr;
    return renderer->CreateActorInstance(definition->GetLinkageName(), 0, position, nullptr, true, false);
}

VQCAsset* VQCAssetDesignElement::FindContainerPath(const VQString& path) const {
    if (!m_containersFolder || path.IsEmpty()) return nullptr;
    VQCAsset* level = m_containersFolder;
    int start = 0;
    for (;;) {
        const int dot = path.Find(u'.', start);
        // The prefix runs from the start of the path, not from the last dot, because nested
        // containers are named with their full path. "Body.Left" first finds "Body" in the folder
        // and then a child called "Body.Left" inside it.
        const VQString prefix = dot < 0 ? path : path.Left(dot);
        level = level->FindChildByName(prefix);
        if (!level) return nullptr;
        if (dot < 0) return level;
        start = dot + 1;
    }
}

VQCAsset* VQCAssetDesignElement::FindByName(const VQString& name) const {
    // Containers go first, so a container path hides any other descendant of the same name.
    if (VQCAsset* container = FindContainerPath(name)) return container;
    return VQCAsset::FindByName(name);
}

VQCAsset* VQCAssetDesignElement::FindBySymbolName(const VQString& symbolName) const {
    if (VQCAsset* container = FindContainerPath(symbolName)) return container;
    return VQCAsset::FindBySymbolName(symbolName);
}

void VQCAssetDesignElement::UpdateFromDefinition() {
    // The result is ignored on purpose of the next step: the transform action is offered even for
    // an actor whose analysis was incomplete.
    ReadDescriptor(nullptr, false);
    CreateSequenceAction(kTransformActor, kTransformMilliseconds, nullptr, false, false, nullptr);
}

void VQCAssetDesignElement::AddActionData(VQActionDataList* list, const VQString& actionName) {
    // The transform action gets no transform record of its own.
    if (!list || actionName == kTransformActor) return;
    auto* data = new VQActionTransformData;
    data->SetRefCounted();
    // This reference keeps the record alive until it is in the list; the release at the end leaves
    // it to the list.
    data->AddRef();
    data->SetName(actionName.c_str());
    // The transform lasts as long as the actor's own action (an exchange that reports at
    // once has none), so that the action's duration is the element's whether it is taken
    // before or after its data is bound: when the action is made, and when a stored
    // presentation is read again. The data is new and part of the new action: setting it
    // is no undo step of its own.
    if (const VQCAsset* action = FindSequenceAction(actionName)) {
        VQUndoRecordingSuspender quiet;
        // The lower bound matters because of the cast: a duration of -1 would turn into
        // 4294967295.
        data->SetDuration(uint32_t(std::max(action->GetDuration(), 0)));
    }
    list->AddTail(data);
    data->Release();
}

void VQCAssetDesignElement::UpdateActionData(VQActionDataList* list, VQPresentationPoint* point, bool onlyExisting) {
    // Only the content containers have data to update; the sequence actions are not visited.
    for (VQCAsset* child : ChildrenOf(m_containersFolder)) child->UpdateActionData(list, point, onlyExisting);
}

void VQCAssetDesignElement::Refresh(VQCAsset* owner, int32_t sourceId) {
    VQAssetRenderer* renderer = GetActorRenderer();
    // An id of -1 means that no source is set. Without the first test, an element that has no
    // source would match a refresh that names none.
    if (sourceId != -1 && sourceId == m_sourceId && renderer) {
        renderer->Tick(0, false);
        if (VQPlayerMovieClip* instance = VQCreateActorPreviewForAsset(renderer, this, nullptr)) {
            VQRenderActionObject hold(instance);
            renderer->Tick(0, false);
            for (VQCAsset* folder : {m_actionsFolder, m_customFolder}) {
                for (VQCAsset* action : ChildrenOf(folder)) {
                    VQRenderActionObject function, properties;
                    // Properties are read from the action's function. If the function or its
                    // VQProperties is missing, the undefined value is stored all the same and
                    // replaces properties from before the refresh.
                    if (instance->GetMember(VQRenderActionObject(action->GetName()), function))
                        ReadMember(&function, u"VQProperties", properties);
                    action->SetPropertyObject(&properties);
                }
            }
            if (!instance->IsRemoved()) instance->Remove(false, false);
            renderer->Tick(0, false);
            GeneratePreview();
        }
    }
    // The base class and the notification run for each refresh, also when the source is another
    // one or no renderer exists.
    VQCAsset::Refresh(owner, sourceId);
    NotifyChange(kChangeCustomActions, nullptr);
}

void VQCAssetDesignElement::DetachUserInterface(void* argument) {
    VQCAsset::DetachUserInterface(argument);
    if (m_customCategory) NotifyChange(kChangeDropCustomCategory, nullptr);
}

void VQCAssetDesignElement::GeneratePreview() {
    VQCAssetTheme* theme = GetTheme();
    VQAssetRenderer* renderer = theme ? theme->GetPreviewRenderer() : nullptr;
    if (!renderer) return;
    VQCAsset::GeneratePreview();
    // The stage is emptied before and after the drawing, so neither earlier content nor this actor
    // shows up in another picture.
    renderer->ResetStage();
    std::unique_ptr<VQMemoryDIB> picture;
    if (VQPlayerMovieClip* instance = VQCreateActorPreviewForAsset(renderer, this, nullptr)) {
        VQRenderActionObject hold(instance);
        // The picture has to be taken while the instance is on the stage; the removal follows.
        picture = RenderPreviewImage(nullptr);
        if (!instance->IsRemoved()) instance->Remove(false, false);
    }
    renderer->ResetStage();
    // Without a new picture the badges go on the old one.
    if (!picture) {
        picture = std::make_unique<VQMemoryDIB>();
        if (!m_preview.Unpack(*picture)) return;
    }
    DrawBadges(*picture);
    // The picture is moved from and must not be used after this call.
    SetPreviewPicture(std::move(*picture));
}

void VQCAssetDesignElement::DrawBadges(VQMemoryDIB& picture) const {
    if (!picture.IsValid()) return;
    // Badges are laid out from the lower right corner to the left, 22 pixels apart: 20 for the
    // badge and 2 for the gap. In a picture of 200 x 150 with all three, they start at x = 175,
    // 153 and 131, with y = 125. A missing badge leaves no hole. In a very small picture the
    // positions turn negative, and Draw clips them.
    int32_t right = picture.GetWidth() - 25;
    const int32_t top = picture.GetHeight() - 25;
    const bool hasContainers = m_containersFolder && m_containersFolder->GetChildren()->GetCount() > 0;
    if (hasContainers) {
        VQBadgeStrip::Draw(picture, 2, right, top);
        right = picture.GetWidth() - 47;
    }
    if (FindSequenceAction(kAddContent)) {
        VQBadgeStrip::Draw(picture, 1, right, top);
        right -= 22;
    }
    if (FindSequenceAction(kExchange)) VQBadgeStrip::Draw(picture, 0, right, top);
}

// ---- point action variables ----

namespace {
// The formatting fields an author's TextFormat variable takes from a panel's default.
constexpr VQRenderActionTextFormat::Property kFormatFields[] = {
    VQRenderActionTextFormat::kFont,      VQRenderActionTextFormat::kSize,       VQRenderActionTextFormat::kColor,
    VQRenderActionTextFormat::kBold,      VQRenderActionTextFormat::kItalic,     VQRenderActionTextFormat::kUnderline,
    VQRenderActionTextFormat::kAlign,     VQRenderActionTextFormat::kLeftMargin, VQRenderActionTextFormat::kRightMargin,
    VQRenderActionTextFormat::kIndent,    VQRenderActionTextFormat::kLeading};

// A new variable for a panel item's value: arrays give their initial index, dates and
// formats a copy, colours their initial colour without the low byte.
VQRenderActionObject MakeVariable(VQRenderActionObject& value, VQRenderActionObject* item,
                                  VQActionPlayer* owner) {
    VQRenderActionObject* target = value.Dereference();
    VQRenderActionObject member;
    switch (target->GetType()) {
    case kActionArray:
        // The variable for a list of choices is the index of the chosen entry, not the array.
        if (ReadMember(item, u"VQInitialValue", member)) return VQRenderActionObject(member.ToNumber());
        return VQRenderActionObject(0);
    case kActionDate: {
        // A copy, so that changing the variable does not change the default in the panel.
        auto* date = VQGetActionHeap().Adopt(new VQRenderActionDate(*static_cast<VQRenderActionDate*>(target)), owner);
        return VQRenderActionObject(static_cast<VQRenderActionObject*>(date));
    }
    case kActionColor: {
        // The initial colour is a member of the Color object; a theme may give it on the
        // panel item instead.
        if (!ReadMember(target, u"VQInitialColor", member)) ReadMember(item, u"VQInitialColor", member);
        const double number = member.ToNumber();
        // The cast goes through int64_t because a negative double must not be converted straight
        // to an unsigned type. NaN becomes 0. An initial colour of 0x3366CCFF ends up as 0x3366CC
        // after the shift.
        const uint32_t color = VQRenderActionObject::IsNaNValue(number) ? 0 : uint32_t(int64_t(number));
        return VQRenderActionObject(double(color >> 8));
    }
    case kActionTextFormat: {
        auto* format = VQRenderActionTextFormat::Create(owner);
        *format = *static_cast<VQRenderActionTextFormat*>(target);
        return VQRenderActionObject(static_cast<VQRenderActionObject*>(format));
    }
    default:
        return value;
    }
}

// The stored value of an own member, changed in place (a number keeps the members set on
// it only where it is stored); null when there is none.
VQRenderActionObject* StoredValue(VQRenderActionObject* object, const VQRenderActionObject& name) {
    VQRenderActionVariable* record = object->FindOwnMember(name);
    return record ? record->m_value.Dereference() : nullptr;
}

// Every member of an object, by name (the list may change while they are visited).
std::vector<VQRenderActionObject> MemberNames(VQRenderActionObject* object) {
    std::vector<VQRenderActionObject> names;
    for (VQRenderActionVariable* at = object->GetFirstMember(); at; at = at->m_next) names.push_back(at->m_name);
    return names;
}
}  // namespace

// Works by mark and sweep: each existing variable is first marked with the command id -1, each
// usable panel item then gives its variable a real id, and what is still negative at the end is
// deleted. Variables that survive keep their value, so an author's settings outlive a change of
// the panels.
void VQCAssetDesignElement::BuildPropertyVariables(VQCAsset* action, VQRenderActionObject* variables,
                                                   VQRenderActionObject* overrides) {
    if (!variables) return;
    VQRenderActionObject* target = variables->Dereference();
    VQActionPlayer* owner = target->GetOwner();
    for (VQRenderActionObject& name : MemberNames(target))
        if (VQRenderActionObject* slot = StoredValue(target, name)) slot->SetMember(u"VQCommandID", VQRenderActionObject(-1));
    VQRenderActionObject panels;
    if (action && ReadMember(&action->GetPropertyObject(), u"VQPanels", panels) && TypeOf(panels) == kActionArray) {
        VQRenderActionObject* panelList = panels.Dereference();
        VQRenderActionObject lengthValue;
        panelList->GetMember(u"length", lengthValue);
        // The cap bounds the loop whatever length the script reports: 1000000 is cut to 100000.
        const int32_t panelCount = int32_t(std::clamp(lengthValue.ToNumber(), 0.0, 100000.0));
        for (int32_t p = 0; p < panelCount; ++p) {
            VQRenderActionObject panel;
            if (!panelList->GetMember(VQRenderActionObject(p), panel) || TypeOf(panel) != kActionArray) continue;
            VQRenderActionObject itemCountValue;
            panel.Dereference()->GetMember(u"length", itemCountValue);
            const int32_t itemCount = int32_t(std::clamp(itemCountValue.ToNumber(), 0.0, 100000.0));
            for (int32_t i = 0; i < itemCount; ++i) {
                VQRenderActionObject itemValue;
                if (!panel.Dereference()->GetMember(VQRenderActionObject(i), itemValue) ||
                    TypeOf(itemValue) != kActionObject)
                    continue;
                VQRenderActionObject* item = itemValue.Dereference();
                VQRenderActionObject value, title, variableName, commandId;
                const bool hasValue = ReadMember(item, u"VQValue", value) && !value.Dereference()->IsNull() &&
                                      !value.Dereference()->IsUndefined();
                // An item lacking one of these members is skipped, which leaves an existing
                // variable of its name marked and so has it deleted below.
                if (!hasValue || !ReadMember(item, u"VQTitle", title) ||
                    !ReadMember(item, u"VQVariableName", variableName) || !ReadMember(item, u"VQCommandID", commandId))
                    continue;
                const VQRenderActionObject key(TextOf(variableName));
                VQRenderActionObject overridden;
                // An override takes the place of the panel's default. It shows in variables
                // created now and in text formats; other existing variables keep their own value.
                if (overrides && overrides->Dereference()->GetMember(key, overridden)) value = overridden;
                VQString titleText = TextOf(title);
                // An empty title falls back to the description title.
                if (titleText.IsEmpty()) {
                    VQRenderActionObject descriptionTitle;
                    ReadMember(item, u"VQDescriptionTitle", descriptionTitle);
                    titleText = TextOf(descriptionTitle);
                }
                VQRenderActionObject visuals;
                const bool affectsVisuals =
                    ReadMember(item, u"VQAffectsVisuals", visuals) ? visuals.Dereference()->ToBoolean() : true;

                VQRenderActionObject member;
                // Only a missing variable is created; an existing one gets a new command id, title
                // and visuals flag, but not a new value.
                if (!target->GetMember(key, member)) {
                    member = MakeVariable(value, item, owner);
                    target->SetMember(key, member);
                } else if (TypeOf(member) == kActionTextFormat && TypeOf(value) == kActionTextFormat) {
                    auto* into = static_cast<VQRenderActionTextFormat*>(member.Dereference());
                    const auto* from = static_cast<VQRenderActionTextFormat*>(value.Dereference());
                    // The fields are copied one by one into the existing object, so the members
                    // attached to it stay.
                    for (VQRenderActionTextFormat::Property field : kFormatFields)
                        into->SetProperty(field, from->GetProperty(field));
                }
                // Looked up only now, after a new variable has been stored: the members below have
                // to go on the stored value, not on the local copy.
                VQRenderActionObject* slot = StoredValue(target, key);
                if (!slot) continue;
                slot->SetMember(u"VQCommandID", commandId);
                slot->SetMember(u"VQTitle", VQRenderActionObject(titleText));
                slot->SetMember(u"VQAffectsVisuals", VQRenderActionObject(affectsVisuals));
            }
        }
    }
    for (VQRenderActionObject& name : MemberNames(target)) {
        VQRenderActionObject* slot = StoredValue(target, name);
        VQRenderActionObject command;
        // A variable that carries no command id was not marked and is left alone.
        if (!slot || !slot->GetMember(u"VQCommandID", command)) continue;
        // A panel item that itself gives a negative command id loses its variable here as well.
        if (command.Dereference()->IsNumber() && command.Dereference()->ToNumber() < 0) target->DeleteMember(name);
    }
}
