/*
 * Turns a tree of playback points into ActionScript classes, one per point, and puts them into a
 * theme movie's dictionary and first frame. Each scene's constructor creates the scenes that
 * follow it, so creating the head builds the tree. Scenes nested too deep are left out of that
 * recursion and built afterwards by the definition class, which finds their parents through a
 * temporary member on their class. For each class the names are collected first, then the constant
 * pool is written, then the code. Publishing writes the bytecode before it changes the dictionary.
 */
#include "presentation/publish/VQSceneCodeGenerator.h"

#include <functional>
#include <string>
#include <unordered_set>
#include <utility>

#include "foundation/archive/VQArchive.h"
#include "foundation/io/VQMemoryFile.h"
#include "foundation/undo/containers/VQUndoObjectUndoList.h"
#include "presentation/action/VQPresentationPointAction.h"
#include "presentation/document/VQPresentation.h"
#include "presentation/playback/VQPresentationPlaybackPoint.h"
#include "presentation/publish/VQPresentationDefinition.h"
#include "presentation/section/VQPresentationLists.h"
#include "presentation/state/VQPresentationElementState.h"
#include "presentation/state/VQPresentationState.h"
#include "swf/action/VQRenderDoInitAction.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/timeline/VQRenderFrame.h"
#include "swf/timeline/VQRenderSpriteDef.h"

namespace {

using Def = VQPresentationDefinition;
using V = VQPushValue;

// Names pushed by the scene code must be in the pool before the code is written, or the push
// throws; a new literal in the scene constructor belongs here too. These are added first, so they
// keep low indices and one-byte references.
const char16_t* const kSceneFixedNames[] = {
    u"_global",         u"mPointID",           u"mAutoPlayDelay",     u"mActorState",
    u"mPrev",           u"mNext",              u"mLayoutList",        u"__VQPresentationPoint",
    u"__VQPresentationPointAction", u"mActionList", u"mActionDuration", u"mActionStartTime",
    u"mSequenceActionName", u"mSequenceActionType", u"mActorName",   u"mActorInstanceID",
    u"mActorDepth",     u"mActorTarget",       u"mDependentActionID", u"mDependentActorID",
    u"mAlpha",          u"mX",                 u"mY",                 u"mXScale",
    u"mYScale",         u"mRotation",          u"Object",             u"Date",
    u"mActionVariables", u"true",              u"false",              u"prototype",
    u"ASSetPropFlags",  u"Array",              u"TextFormat"};

// The counterpart for the definition class. The link members used for deferred scenes are added
// separately, when there are any.
const char16_t* const kDefinitionNames[] = {u"_global",
                                            u"__VQPresentationDefinition",
                                            u"mPlayerControls",
                                            u"mClickToAdvance",
                                            u"mPresentationLayout",
                                            u"GetPresentationLayout",
                                            u"prototype",
                                            u"ASSetPropFlags"};

// The export name of a sprite that the theme movie must already hold; its init action receives the
// definition class's code.
constexpr const char16_t* kDefinitionStubName = u"__Packages.__VQPresentationDefinition";
constexpr const char16_t* kPointBaseClass = u"__VQPresentationPoint";

// Where a class's finished bytes go (they live in the writer's memory file until then).
using VQSceneClassBytes = std::function<void(const uint8_t* data, size_t size)>;

// A store-mode SWF archive over a growing memory file, as the generator writes classes.
struct VQSceneCodeArchive {
    // Declared before the archive, which is built over it and so must be destroyed first.
    VQMemoryFile file{4096};
    // With noFlushOnDelete, the archive has to be flushed by hand before the file's bytes are
    // read.
    VQArchive archive{&file, VQArchive::store | VQArchive::swfTagMode | VQArchive::noFlushOnDelete, false, 4096};
};

V SceneConst(const char16_t* name) { return V::Constant(VQString(name)); }

// _global[name] test: Push "_global"; GetVariable; Push name; GetMember; Not; Not; If.
int64_t WriteDefinedTest(Def& def, const VQString& name) {
    // The two Nots turn the member into a plain boolean, and the If jumps when it is true. The
    // code from here to the matching EndIf therefore runs when the class does not exist yet, and a
    // second load leaves the first definition in place.
    def.Push({SceneConst(u"_global")});
    def.Action(Def::kGetVariable);
    def.Push({V::Constant(name)});
    def.Action(Def::kGetMember);
    def.Action(Def::kNot);
    def.Action(Def::kNot);
    return def.BeginIf();
}

// ASSetPropFlags(_global[name].prototype, null, flags).
void WriteHidePrototype(Def& def, const VQString& name, int32_t flags) {
    // Arguments are pushed last to first, so the flags go down first and the prototype ends on
    // top, followed by the count of 3 and the function name. In the flags, 1 hides members from
    // enumeration, 2 forbids deletion and 4 forbids writing.
    def.Push({V::Int(flags), V::Null(), SceneConst(u"_global")});
    def.Action(Def::kGetVariable);
    def.Push({V::Constant(name)});
    def.Action(Def::kGetMember);
    def.Push({SceneConst(u"prototype")});
    def.Action(Def::kGetMember);
    def.Push({V::Int(3), SceneConst(u"ASSetPropFlags")});
    def.Action(Def::kCallFunction);
    def.Action(Def::kPop);
}

// The ids of the elements that stay on the stage at the point, in the state's order.
std::vector<int32_t> StayingActors(VQPresentationPlaybackPoint& point) {
    std::vector<int32_t> ids;
    const VQPresentationState& state = point.GetState();
    for (VQPosition p = state.mElements.GetHeadPosition(); p;) {
        const VQPresentationElementState* element = state.mElements.GetNext(p);
        // Null entries and actors not present at this point are left out, so the list can be
        // empty.
        if (element && element->IsPresentAt(element->mActorID)) ids.push_back(element->mActorID);
    }
    return ids;
}

}  // namespace

VQString VQSceneCodeGenerator::PointIdText(const VQPresentationPlaybackPoint& point) {
    VQString text;
    point.GetId().Format(&text);
    return text;
}

VQString VQSceneCodeGenerator::SceneClassName(const VQPresentationPlaybackPoint& point) {
    VQString name = VQString(u"Scene_") + PointIdText(point);
    // A hyphen cannot stand in an identifier: an id text of 12-AB gives Scene_12_AB. The pool, the
    // constructors and the export names must all take the name from here to agree.
    name.Replace(u'-', u'_');
    return name;
}

void VQSceneCodeGenerator::AddFixedSceneNames(VQPresentationDefinition& def) {
    for (const char16_t* name : kSceneFixedNames) def.AddName(VQString(name));
}

// Must cover what WriteSceneConstructor pushes as constants: the point's own id and class, the
// classes of its next point and branches, and the names its actions use. Repeated names do no
// harm, as AddName keeps the first index.
void VQSceneCodeGenerator::CollectSceneNames(VQPresentationPlaybackPoint& point, VQPresentationDefinition& def) {
    AddFixedSceneNames(def);
    const VQString className = SceneClassName(point);
    def.AddName(PointIdText(point));
    def.AddName(className);
    if (point.GetNext()) def.AddName(SceneClassName(*point.GetNext()));
    if (VQPresentationPointActionList* actions = point.GetActions())
        for (VQPosition p = actions->GetHeadPosition(); p;)
            if (auto* action = static_cast<VQPresentationPointAction*>(actions->GetNext(p)))
                action->CollectNames(def.GetPool());
    for (VQPresentationPlaybackPoint* branch : point.GetBranches())
        if (branch) def.AddName(SceneClassName(*branch));
}

namespace {

// The scene constructor: a DefineFunction2 record and its body, leaving the function on
// the stack.
// _global[deferredClass].mPrev = this: the deferred scene's parent, for the definition.
void WriteHangOnDeferred(Def& def, const VQPresentationPlaybackPoint& deferred) {
    // Needs the deferred class to be in _global when the parent's constructor runs. The member
    // sits on the class itself, not on an instance, and WriteDeferredScene reads it and then
    // deletes it.
    def.Push({SceneConst(u"_global")});
    def.Action(Def::kGetVariable);
    def.Push({V::Constant(VQSceneCodeGenerator::SceneClassName(deferred))});
    def.Action(Def::kGetMember);
    def.Push({SceneConst(u"mPrev"), V::Register(1)});
    def.Action(Def::kSetMember);
}

void WriteSceneConstructor(Def& def, VQPresentationPlaybackPoint& point, const VQDeferredScenes& deferred) {
    VQPresentationPlaybackPoint* next = point.GetNext();
    // Seven registers, 0 to 6: the flags preload this into 1 and super into 2, and the code below
    // sets 3 to 6 itself.
    def.BeginFunction(7, Def::kSceneConstructorFlags);

    // super(); the action registers start undefined; register 5 = this.
    def.Push({V::Double(0.0), V::Register(2), V::Undefined()});
    // CallMethod takes the method name, the object and the argument count from the top down. An
    // undefined method name calls the object itself, here super with 0 arguments; the Pop drops
    // its result.
    def.Action(Def::kCallMethod);
    def.Action(Def::kPop);
    def.ClearRegister(4, V::kUndefined);
    def.ClearRegister(3, V::kUndefined);
    def.ClearRegister(6, V::kUndefined);
    def.Push({V::Register(1)});
    def.StoreRegister(5, true);

    def.SetMemberOfRegister(1, VQString(u"mPointID"), V::Constant(VQSceneCodeGenerator::PointIdText(point)));
    // Starts as null because a scene does not know its parent while it is being constructed; the
    // parent sets it once the new object is back.
    def.SetMemberOfRegister(1, VQString(u"mPrev"), V::Null());
    // A deferred next scene is not created here, which is what stops the recursion. The member
    // stays null until the definition's constructor fills it.
    if (next && deferred.count(next)) {
        def.SetMemberOfRegister(1, VQString(u"mNext"), V::Null());
        WriteHangOnDeferred(def, *next);
    } else if (next) {
        // NewObject uses up the class name and the argument count and leaves the new scene on top
        // of this and mNext, just as SetMember needs them. Running it also runs the next scene's
        // constructor, and so the rest of the line.
        def.Push({V::Register(1), SceneConst(u"mNext"), V::Double(0.0), V::Constant(VQSceneCodeGenerator::SceneClassName(*next))});
        def.Action(Def::kNewObject);
        def.Action(Def::kSetMember);
        // SetMember has consumed the new scene, so it is read back from mNext to receive its
        // parent.
        def.Push({V::Register(1), SceneConst(u"mNext")});
        def.Action(Def::kGetMember);
        def.Push({SceneConst(u"mPrev"), V::Register(1)});
        def.Action(Def::kSetMember);
    } else {
        def.SetMemberOfRegister(1, VQString(u"mNext"), V::Null());
    }
    // -1 (wait for the user) is the unsigned 4294967295.
    def.SetMemberOfRegister(1, VQString(u"mAutoPlayDelay"),
                            V::Double(double(uint32_t(point.GetAutoPlayDelay()))));

    // mActorState: new Array(ids...), the ids in reverse (the first argument is pushed
    // last); a single id gets -1 beside it so that it is not taken for a length.
    const std::vector<int32_t> ids = StayingActors(point);
    // The Push record stays open over the loop, so the ids, the count and the class name share one
    // record.
    def.Push(true, false, {V::Register(1), SceneConst(u"mActorState")});
    for (int32_t id : ids) def.Push(false, false, {V::Int(id)});
    int32_t count = int32_t(ids.size());
    // For the single id 7 the stack gets 7, -1, 2, which makes new Array(-1, 7); new Array(7)
    // would be an empty array of length 7. Ids 4 and 9 give new Array(9, 4), and no ids give an
    // empty array.
    if (count == 1) {
        def.Push(false, false, {V::Int(-1)});
        count = 2;
    }
    def.Push(false, true, {V::Int(count), SceneConst(u"Array")});
    def.Action(Def::kNewObject);
    def.Action(Def::kSetMember);

    if (VQPresentationPointActionList* actions = point.GetActions())
        VQPresentationPointAction::EmitListCode(*actions, def, 0);

    const std::vector<VQPresentationPlaybackPoint*>& branches = point.GetBranches();
    if (!branches.empty()) {
        // The list is read, not created, in this code, so it has to exist by the time super() has
        // returned.
        def.Push({V::Register(1), SceneConst(u"mLayoutList")});
        def.Action(Def::kGetMember);
        // Slot 0 repeats the main line, so the branches start at 1. If the next scene is deferred,
        // mNext is still null here, and WriteDeferredScene sets both places later.
        if (next) {
            def.Push({V::Int(0), V::Register(1), SceneConst(u"mNext")});
            def.Action(Def::kGetMember);
        } else {
            def.Push({V::Int(0), V::Null()});
        }
        def.Action(Def::kSetMember);
        // Counts the branches that are not null: for A, null, B the slots are 1 and 2.
        // DeferredScenes numbers them the same way, and the two must stay in step or a deferred
        // scene lands in the wrong slot.
        int32_t k = 1;
        for (VQPresentationPlaybackPoint* branch : branches) {
            if (!branch) continue;
            // A deferred branch still takes up its slot, with null as a placeholder, so later
            // branches keep their numbers.
            if (deferred.count(branch)) {
                def.Push({V::Register(1), SceneConst(u"mLayoutList")});
                def.Action(Def::kGetMember);
                def.Push({V::Int(k), V::Null()});
                def.Action(Def::kSetMember);
                WriteHangOnDeferred(def, *branch);
                ++k;
                continue;
            }
            def.Push({V::Register(1), SceneConst(u"mLayoutList")});
            def.Action(Def::kGetMember);
            def.Push({V::Int(k), V::Double(0.0), V::Constant(VQSceneCodeGenerator::SceneClassName(*branch))});
            def.Action(Def::kNewObject);
            def.Action(Def::kSetMember);
            // As with mNext, the new scene is fetched back from its slot to be given its parent.
            def.Push({V::Register(1), SceneConst(u"mLayoutList")});
            def.Action(Def::kGetMember);
            def.Push({V::Int(k)});
            def.Action(Def::kGetMember);
            def.Push({SceneConst(u"mPrev"), V::Register(1)});
            def.Action(Def::kSetMember);
            ++k;
        }
    }
    def.EndFunction();
}

// The class of one point in one of two layouts. The usual one defines the constructor
// inside the "not yet defined" branch; when the constructor is too long for that branch
// to skip (32,767 bytes), the constructor is made first and kept in register 3, and the
// branch only skips the short code that installs it. Answers false (and no bytes) when
// the usual layout does not fit.
bool WriteSceneClassLayout(VQPresentationPlaybackPoint& point, bool constructorFirst, const VQDeferredScenes& deferred,
                           const VQSceneClassBytes& take) {
    VQSceneCodeArchive out;
    Def def;
    def.SetArchive(&out.archive);
    // Has to come before WriteConstantPool, which fixes the names that can be pushed by index.
    VQSceneCodeGenerator::CollectSceneNames(point, def);
    const VQString className = VQSceneCodeGenerator::SceneClassName(point);

    def.WriteConstantPool();
    // A function body may reach 65,535 bytes but a branch 32,767. A constructor of 40,000 bytes
    // thus fits its own record but cannot lie inside the If. Beyond the function limit,
    // EndFunction throws in either layout.
    if (constructorFirst) {
        WriteSceneConstructor(def, point, deferred);
        def.StoreRegister(3, true);
    }
    const int64_t skip = WriteDefinedTest(def, className);
    def.Push({SceneConst(u"_global")});
    def.Action(Def::kGetVariable);
    def.Push({V::Constant(className)});
    // Both ways leave _global, the class name and the function on the stack for the SetMember
    // below.
    if (constructorFirst) def.Push({V::Register(3)});
    else WriteSceneConstructor(def, point, deferred);
    // The function stays on the stack for SetMember. At this level register 1 holds the class, not
    // an instance.
    def.StoreRegister(1, false);
    def.Action(Def::kSetMember);

    // The class extends the theme's point class; its prototype's members are hidden,
    // permanent and read-only.
    def.Push({SceneConst(u"_global")});
    def.Action(Def::kGetVariable);
    def.Push({V::Constant(className)});
    def.Action(Def::kGetMember);
    def.Push({SceneConst(kPointBaseClass)});
    def.Action(Def::kGetVariable);
    // Takes the base class from the top and the new class below it. Extends gives the class a new
    // prototype, so the prototype is fetched and its flags are set after this.
    def.Action(Def::kExtends);
    def.Push({V::Register(1), SceneConst(u"prototype")});
    def.Action(Def::kGetMember);
    def.StoreRegister(2, true);
    WriteHidePrototype(def, className, 7);
    // Asked before EndIf, which would throw on a branch that is too long. The attempt is dropped
    // with its archive, and take has not been called.
    if (!def.BranchFits(skip)) return false;
    def.EndIf(skip);
    def.Action(Def::kEnd);
    out.archive.Flush();
    // The bytes belong to the local archive, so the pointer is good for the duration of the call.
    take(out.file.GetData(), size_t(out.file.GetLength()));
    return true;
}

// The class's bytes handed to take, in whichever layout fits.
void WriteSceneClassBytes(VQPresentationPlaybackPoint& point, const VQDeferredScenes& deferred,
                          const VQSceneClassBytes& take) {
    // The usual layout is tried first. In the second one the skipped part no longer grows with the
    // scene's actors, actions and branches.
    if (!WriteSceneClassLayout(point, false, deferred, take)) WriteSceneClassLayout(point, true, deferred, take);
}

}  // namespace

std::vector<uint8_t> VQSceneCodeGenerator::WriteSceneClass(VQPresentationPlaybackPoint& point,
                                                           const VQDeferredScenes& deferred) {
    std::vector<uint8_t> bytes;
    WriteSceneClassBytes(point, deferred,
                         [&bytes](const uint8_t* data, size_t size) { bytes.assign(data, data + size); });
    return bytes;
}

// Finds the scenes whose constructors would nest too deep, each with its parent and slot: 0 for
// the next scene, 1 and up for a branch. A deferral's parent belongs to an earlier construction,
// so building the scenes in list order finds each parent in place.
std::vector<VQSceneDeferral> VQSceneCodeGenerator::DeferredScenes(VQPresentationPlaybackPoint& head) {
    std::vector<VQSceneDeferral> deferrals;
    // Each construction (the head's, then each deferred scene's in turn) walked depth first
    // without recursion; a scene deeper than the limit starts a construction of its own.
    std::vector<VQPresentationPlaybackPoint*> roots{&head};
    // Walked by index because the loop body appends to roots, which may move its elements.
    for (size_t r = 0; r < roots.size(); ++r) {
        std::vector<std::pair<VQPresentationPlaybackPoint*, int32_t>> pending{{roots[r], 1}};
        while (!pending.empty()) {
            // Copied, not referenced, since the entry is removed on the next line.
            const auto [point, depth] = pending.back();
            pending.pop_back();
            std::vector<std::pair<VQPresentationPlaybackPoint*, int32_t>> children;
            if (point->GetNext()) children.push_back({point->GetNext(), 0});
            int32_t k = 1;
            for (VQPresentationPlaybackPoint* branch : point->GetBranches())
                if (branch) children.push_back({branch, k++});
            for (const auto& [child, slot] : children) {
                // The root of a construction has depth 1. Were the limit 3, a line A, B, C, D
                // would nest A to C and defer D with parent C and slot 0; D would then start again
                // at depth 1.
                if (depth + 1 > kMaxConstructionDepth) {
                    deferrals.push_back({point, child, slot});
                    roots.push_back(child);
                } else {
                    pending.push_back({child, depth + 1});
                }
            }
        }
    }
    return deferrals;
}

namespace {

// The definition's constructor builds a deferred scene, its parent being the class's
// "mPrev" (kept in register 2), links both ways and removes the class's member.
void WriteDeferredScene(Def& def, const VQSceneDeferral& deferral) {
    const VQString className = VQSceneCodeGenerator::SceneClassName(*deferral.point);
    def.Push({SceneConst(u"_global")});
    def.Action(Def::kGetVariable);
    def.Push({V::Constant(className)});
    def.Action(Def::kGetMember);
    def.Push({SceneConst(u"mPrev")});
    def.Action(Def::kGetMember);
    // This use of register 2 is why WriteDefinitionClass reserves a third register when there are
    // deferrals.
    def.StoreRegister(2, true);
    if (deferral.slot == 0) {
        def.Push({V::Register(2), SceneConst(u"mNext"), V::Double(0.0), V::Constant(className)});
        def.Action(Def::kNewObject);
        def.Action(Def::kSetMember);
        def.Push({V::Register(2), SceneConst(u"mNext")});
        def.Action(Def::kGetMember);
        def.Push({SceneConst(u"mPrev"), V::Register(2)});
        def.Action(Def::kSetMember);
        // A parent with branches wrote null into slot 0 while its mNext was null, so the slot is
        // now pointed at the new scene too.
        if (!deferral.parent->GetBranches().empty()) {
            def.Push({V::Register(2), SceneConst(u"mLayoutList")});
            def.Action(Def::kGetMember);
            def.Push({V::Int(0), V::Register(2), SceneConst(u"mNext")});
            def.Action(Def::kGetMember);
            def.Action(Def::kSetMember);
        }
    } else {
        def.Push({V::Register(2), SceneConst(u"mLayoutList")});
        def.Action(Def::kGetMember);
        def.Push({V::Int(deferral.slot), V::Double(0.0), V::Constant(className)});
        def.Action(Def::kNewObject);
        def.Action(Def::kSetMember);
        def.Push({V::Register(2), SceneConst(u"mLayoutList")});
        def.Action(Def::kGetMember);
        def.Push({V::Int(deferral.slot)});
        def.Action(Def::kGetMember);
        def.Push({SceneConst(u"mPrev"), V::Register(2)});
        def.Action(Def::kSetMember);
    }
    // The parent now has a real link to the scene, so the temporary member is removed from the
    // class; the final Pop drops the result of Delete.
    def.Push({SceneConst(u"_global")});
    def.Action(Def::kGetVariable);
    def.Push({V::Constant(className)});
    def.Action(Def::kGetMember);
    def.Push({SceneConst(u"mPrev")});
    def.Action(Def::kDelete);
    def.Action(Def::kPop);
}

}  // namespace

// Writes the class whose constructor sets the player options, creates the head scene and then the
// deferred scenes, and whose one method hands out the head. The registers in a function body are
// its own, so register 1 is this inside and the class outside.
std::vector<uint8_t> VQSceneCodeGenerator::WriteDefinitionClass(uint32_t options, const VQString& headClass,
                                                                const std::vector<VQSceneDeferral>& deferrals) {
    VQSceneCodeArchive out;
    Def def;
    def.SetArchive(&out.archive);
    for (const char16_t* name : kDefinitionNames) def.AddName(VQString(name));
    def.AddName(headClass);
    if (!deferrals.empty())
        for (const char16_t* name : {u"mNext", u"mPrev", u"mLayoutList"}) def.AddName(VQString(name));
    for (const VQSceneDeferral& deferral : deferrals) def.AddName(SceneClassName(*deferral.point));
    const VQString className(u"__VQPresentationDefinition");

    def.WriteConstantPool();
    const int64_t skip = WriteDefinedTest(def, className);
    def.Push({SceneConst(u"_global")});
    def.Action(Def::kGetVariable);
    def.Push({V::Constant(className)});
    // Registers 0 to 1, and 2 for the parent of a deferred scene.
    def.BeginFunction(deferrals.empty() ? 2 : 3, Def::kDefinitionFunctionFlags);
    def.SetMemberOfRegister(1, VQString(u"mPlayerControls"),
                            V::Bool((options & VQPresentation::kOptionPlayerControls) != 0));
    def.SetMemberOfRegister(1, VQString(u"mClickToAdvance"),
                            V::Bool((options & VQPresentation::kOptionClickToAdvance) != 0));
    // Creating the head builds the scenes that are not deferred and leaves the mPrev members that
    // WriteDeferredScene reads, so the loop below must follow it.
    def.Push({V::Register(1), SceneConst(u"mPresentationLayout"), V::Double(0.0), V::Constant(headClass)});
    def.Action(Def::kNewObject);
    def.Action(Def::kSetMember);
    for (const VQSceneDeferral& deferral : deferrals) WriteDeferredScene(def, deferral);
    def.Push({V::Undefined()});
    def.Action(Def::kReturn);
    def.EndFunction();
    def.StoreRegister(1, false);
    def.Action(Def::kSetMember);

    def.Push({V::Register(1), SceneConst(u"prototype")});
    def.Action(Def::kGetMember);
    def.StoreRegister(2, true);

    // The prototype and the method name wait on the stack while the function is defined; the
    // function then lands on top of them and SetMember takes all three.
    def.Push({V::Register(2), SceneConst(u"GetPresentationLayout")});
    def.BeginFunction(2, Def::kDefinitionFunctionFlags);
    def.Push({V::Register(1), SceneConst(u"mPresentationLayout")});
    def.Action(Def::kGetMember);
    def.Action(Def::kReturn);
    def.EndFunction();
    def.Action(Def::kSetMember);

    WriteHidePrototype(def, className, 1);
    // There is no second layout here: if the deferred scenes make the code longer than the branch
    // can skip, the archive exception is raised.
    def.EndIf(skip);
    def.Action(Def::kEnd);
    return Def::TakeBytes(out.archive);
}

VQSceneCodeGenerator::Status VQSceneCodeGenerator::GenerateSceneClass(VQPresentationPlaybackPoint& head,
                                                                      VQRenderDictionary* dictionary) {
    // A null dictionary, a root that is not a sprite and a root without a first frame all end in
    // the same status, before anything is changed.
    VQRenderSpriteDef* root = dictionary ? VQDynamicCast<VQRenderSpriteDef>(dictionary->GetRootSprite()) : nullptr;
    VQRenderFrame* firstFrame = root ? root->GetFrame(0) : nullptr;
    if (!firstFrame) return kRootNotSprite;

    // Post-order without recursion: a point's next line and branches come before it.
    std::vector<VQPresentationPlaybackPoint*> order;
    // Each entry holds a point and the number of its children already visited; a point is listed
    // when none are left. A head A with next B and branch C gives B, C, A.
    std::vector<std::pair<VQPresentationPlaybackPoint*, size_t>> pending{{&head, 0}};
    while (!pending.empty()) {
        auto& [point, child] = pending.back();
        std::vector<VQPresentationPlaybackPoint*> children;
        if (point->GetNext()) children.push_back(point->GetNext());
        for (VQPresentationPlaybackPoint* branch : point->GetBranches())
            if (branch) children.push_back(branch);
        if (child < children.size()) {
            // The count moves on before push_back, which may reallocate the vector and leave the
            // references point and child dangling.
            VQPresentationPlaybackPoint* nextChild = children[child++];
            pending.push_back({nextChild, 0});
        } else {
            order.push_back(point);
            pending.pop_back();
        }
    }

    const int32_t firstId = dictionary->GetMaxId() + 1;
    // The last id needed is the largest in use plus the number of classes: with 10 in use and 3
    // classes, the ids are 11 to 13. The sum is made in 64 bits so that it cannot wrap.
    if (int64_t(firstId) - 1 + int64_t(order.size()) > kMaxCharacterId) return kIdsExhausted;
    // Every class is written, straight into its init action, before the dictionary
    // changes: an error leaves the dictionary as it was (and the actions go).
    VQDeferredScenes deferred;
    for (const VQSceneDeferral& deferral : DeferredScenes(head)) deferred.insert(deferral.point);
    std::vector<VQRenderDoInitAction*> inits;
    // With the room reserved, push_back cannot fail between AddRef and the moment the holder knows
    // the action.
    inits.reserve(order.size());
    struct Holder {
        std::vector<VQRenderDoInitAction*>& inits;
        // Gives back the references taken below on each way out, be it a normal return or an
        // exception while a class is written.
        ~Holder() {
            for (VQRenderDoInitAction* init : inits) init->Release();
        }
    } holder{inits};
    for (size_t i = 0; i < order.size(); ++i) {
        auto* init = new VQRenderDoInitAction(firstId + int32_t(i));
        init->SetRefCounted();
        init->AddRef();
        inits.push_back(init);
        WriteSceneClassBytes(*order[i], deferred, [init](const uint8_t* data, size_t size) {
            init->SetActionBytes(data, int32_t(size));
        });
    }

    // A class goes before the frame's first class that extends it, else at the end. The
    // scene classes extend the theme's point class, never one another, so only a class
    // of the theme's own can name one of them as its base: the frame is read once for
    // those, not once a scene.
    std::unordered_set<std::u16string> bases;
    // Gathers the base names of the init actions already in the frame, before any scene class is
    // added.
    for (VQUndoObject* object : *firstFrame->GetTagList())
        if (auto* existing = VQDynamicCast<VQRenderDoInitAction>(object))
            if (!existing->GetDependencyName().IsEmpty()) bases.emplace(existing->GetDependencyName().View());

    // Uses the same order and numbering as the loop above, so the init action made for an id meets
    // the sprite of that id.
    for (size_t i = 0; i < order.size(); ++i) {
        // Each new id is one above the largest in use: the previous class's.
        const int32_t id = firstId + int32_t(i);
        const VQString className = SceneClassName(*order[i]);
        auto* sprite = new VQRenderSpriteDef(id, 0, dictionary);
        sprite->SetRefCounted();
        dictionary->SetDefinition(id, sprite);
        dictionary->SetExportName(VQString(u"__Packages.") + className, id);
        VQRenderDoInitAction* init = inits[i];
        init->SetClassName(className);
        init->SetDependencyName(VQString(kPointBaseClass));
        // Appending in list order keeps a scene's class behind those of the scenes it creates.
        if (bases.count(std::u16string(className.View()))) firstFrame->InsertInitAction(init);
        else firstFrame->AddTag(init);
        VQRenderSpriteDef::AttachFrameTag(init, dictionary);
    }
    return kGenerated;
}

VQSceneCodeGenerator::Status VQSceneCodeGenerator::GenerateSceneCode(const VQPresentation& presentation,
                                                                     VQRenderDictionary* dictionary) {
    return GenerateSceneCode(presentation.GetHeadPoint(), presentation.GetOptions(), dictionary);
}

VQSceneCodeGenerator::Status VQSceneCodeGenerator::GenerateSceneCode(VQPresentationPlaybackPoint* head,
                                                                     uint32_t options,
                                                                     VQRenderDictionary* dictionary) {
    if (!head) return kNoChain;
    // Written before the dictionary is touched, so an exception here leaves it unchanged.
    // GenerateSceneClass works out the deferrals again from the same points, and both must agree
    // on which scenes the constructors skip.
    const std::vector<uint8_t> code = WriteDefinitionClass(options, SceneClassName(*head), DeferredScenes(*head));
    // The scene classes first: a definition whose classes could not be made is left out.
    const Status scenes = GenerateSceneClass(*head, dictionary);
    // Also covers a null dictionary, which GenerateSceneClass reports, so the lookup below does
    // not meet one.
    if (scenes != kGenerated) return scenes;
    auto* stub = VQDynamicCast<VQRenderSpriteDef>(dictionary->FindByName(VQString(kDefinitionStubName)));
    VQRenderDoInitAction* init = stub ? stub->GetInitAction() : nullptr;
    // At this point the scene classes are already in the dictionary and the frame.
    if (!init) return kMissingStubClass;
    init->SetActionBytes(code.data(), int32_t(code.size()));
    init->SetSWFVersion(0);  // the texts are UTF-8, whatever the theme movie's version
    return kGenerated;
}
