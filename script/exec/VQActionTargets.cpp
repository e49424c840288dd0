#include "script/exec/VQActionTargets.h"

#include <vector>

#include "foundation/text/VQNumberText.h"
#include "script/exec/VQRenderActionContext.h"
#include "script/exec/VQVariableScope.h"
#include "script/player/VQActionPlayer.h"
#include "script/player/VQRenderActionDisplayObject.h"
#include "script/value/VQActionNames.h"
#include "script/value/VQRenderActionVariable.h"

namespace {
// Scope chains are short; a longer one loops.
constexpr int kMaxScopeChain = 1024;

// A text with a slash, a colon or a dot is a path.
// Every variable lookup asks this: a plain loop over the characters.
bool IsPathText(const VQString& text) {
    const char16_t* chars = text.c_str();
    for (int i = 0, n = text.GetLength(); i < n; ++i) {
        char16_t c = chars[i];
        if (c == u'/' || c == u':' || c == u'.') return true;
    }
    return false;
}

// A timeline scope's clip, or what stands in for it once the clip is gone.
inline VQRenderActionObject* TimelineTargetOf(VQRenderActionContext& context, VQVariableScope* scope) {
    VQRenderActionObject* target = scope->GetTarget();
    VQRenderActionDisplayObject* display = VQAsDisplayObject(target);
    return display && display->IsGone() ? LiveTimelineTarget(context, target) : target;
}
}  // namespace

// Returns the target itself unless it is a display object that is gone. A gone one is replaced by
// the context's "this" if that is a live movie clip, otherwise by the gone clip's movie root if
// that is still live. Null means that neither is left.
VQRenderActionObject* LiveTimelineTarget(VQRenderActionContext& context, VQRenderActionObject* target) {
    VQRenderActionDisplayObject* display = VQAsDisplayObject(target);
    if (!display || !display->IsGone()) return target;
    VQRenderActionDisplayObject* self = VQAsDisplayObject(context.GetThis());
    if (self && VQAsMovieClip(self) && !self->IsGone()) return self;
    VQRenderActionDisplayObject* root = VQAsDisplayObject(display->GetMovieRootObject());
    return root && !root->IsGone() ? root : nullptr;
}

VQRenderActionObject* ResolveCurrentTarget(VQRenderActionContext& context) {
    switch (context.GetOverrideKind()) {
    // An override that found nothing ends the search here: falling back to the scope would
    // silently act on a different clip.
    case VQRenderActionContext::Override::kNotFound:
        return nullptr;
    case VQRenderActionContext::Override::kObject:
        return context.GetTargetOverride();
    default:
        break;
    }
    int steps = 0;
    int visible = context.GetScope() ? context.GetScope()->GetWithCount() : 0;
    // The step expression must read VisibleParentWith() before moving to the parent, because the
    // inner scope decides how many of the parent's with-objects count. The innermost scope starts
    // with its full count.
    for (VQVariableScope* scope = context.GetScope(); scope && steps < kMaxScopeChain;
         visible = scope->VisibleParentWith(), scope = scope->GetParent(), ++steps) {
        // The highest index is the innermost with, so it gets the first say. Objects that are not
        // movie clips are passed over, since they cannot be a current target.
        for (int i = visible - 1; i >= 0; --i) {
            VQRenderActionObject* object = scope->GetWith(i).object.GetTarget();
            if (VQAsMovieClip(object)) return object;
        }
        if (scope->IsTimeline()) return TimelineTargetOf(context, scope);
    }
    return nullptr;
}

// Reads a name through the override or the scope chain. On success the holder receives the object
// whose GetMember answered; if that was through inheritance, the member need not be the holder's
// own. A kObject override is final: a miss there does not go on to the scopes.
bool Lookup(VQRenderActionContext& context, const VQRenderActionObject& name, VQRenderActionObject& out,
            VQRenderActionObject** holder) {
    if (holder) *holder = nullptr;
    switch (context.GetOverrideKind()) {
    case VQRenderActionContext::Override::kNotFound:
        return false;
    case VQRenderActionContext::Override::kObject: {
        VQRenderActionObject* object = context.GetTargetOverride();
        if (holder) *holder = object;
        return object->GetMember(name, out);
    }
    default:
        break;
    }
    int steps = 0;
    int visible = context.GetScope() ? context.GetScope()->GetWithCount() : 0;
    for (VQVariableScope* scope = context.GetScope(); scope && steps < kMaxScopeChain;
         visible = scope->VisibleParentWith(), scope = scope->GetParent(), ++steps) {
        for (int i = visible - 1; i >= 0; --i) {
            VQRenderActionObject* object = scope->GetWith(i).object.GetTarget();
            if (object && object->GetMember(name, out)) {
                if (holder) *holder = object;
                return true;
            }
        }
        VQRenderActionObject* activation = scope->ActivationFor(name, false);
        if (activation && scope->IsTimeline()) activation = TimelineTargetOf(context, scope);
        if (activation && activation->GetMember(name, out)) {
            if (holder) *holder = activation;
            return true;
        }
    }
    return false;
}

// Finds the constructor that super refers to for a method whose home is the given prototype. An
// own hidden link on home wins; then the constructor member is taken, provided it is not the class
// that home belongs to. When it is that class, the search moves one prototype up. A false result
// leaves the output undefined.
bool SuperConstructorOf(VQRenderActionObject* home, VQRenderActionObject& out) {
    out.SetUndefined();
    if (!home) return false;
    home = home->Dereference();
    // Own links of a prototype only: a link found further up names another class's super.
    auto ownLink = [&out](VQRenderActionObject* object, const VQRenderActionObject& name) {
        VQRenderActionVariable* member = object->FindOwnMember(name);
        // An accessor counts as no link, and the output is left untouched, so a failed attempt
        // needs no clean-up.
        if (!member || member->m_value.IsAccessor()) return false;
        out.CopyFrom(member->m_value, false);
        return true;
    };
    if (ownLink(home, VQActionName::HiddenConstructor())) return true;
    if (!home->GetMember(VQActionName::Constructor(), out)) {
        out.SetUndefined();
        return false;
    }
    // The class itself: its prototype is home.
    VQRenderActionObject* constructor = out.Dereference();
    VQRenderActionObject prototype;
    // If the constructor's prototype is some other object, the constructor found is not the class
    // of home and can be used as it is.
    if (!constructor->IsFunction() || !constructor->GetMember(VQActionName::Prototype(), prototype) ||
        prototype.Dereference() != home)
        return true;
    // A prototype never linked to a superclass goes on to its type's prototype (Object's
    // for a plain one), so that super() there calls Object, never the class itself.
    VQRenderActionVariable* link = home->FindOwnProtoMember();
    VQRenderActionObject* parent = link ? link->m_value.Dereference() : nullptr;
    if (!link) {
        VQActionPlayer* player = home->GetEffectiveOwner();
        parent = player ? player->GetTypePrototype(home->GetType()) : nullptr;
    }
    out.SetUndefined();
    // A parent equal to home would lead back to the same class, and super() would then call
    // itself.
    if (!parent || !parent->IsCounted() || parent == home) return false;
    if (ownLink(parent, VQActionName::HiddenConstructor())) return true;
    if (parent->GetMember(VQActionName::Constructor(), out) && out.Dereference() != constructor) return true;
    out.SetUndefined();
    return false;
}

// Maps reserved names to objects. Null covers both "not a special name" and "special but
// unavailable", such as super without a home, so the callers here go on with an ordinary lookup in
// both cases.
VQRenderActionObject* ResolveSpecialName(VQRenderActionContext& context, const VQString& name) {
    if (name.IsEmpty()) return ResolveCurrentTarget(context);
    // Every special name starts with one of these.
    if (char16_t first = name[0]; first != u't' && first != u'_' && first != u's') return nullptr;
    if (name == u"this") return context.GetThis();
    if (name == u"_global") return context.GetGlobal();
    if (name == u"super") {
        VQRenderActionObject* home = context.GetHome();
        VQRenderActionObject constructor;
        if (!home || !SuperConstructorOf(home, constructor)) return nullptr;
        // Only a heap object found through a reference can be super (never this local).
        VQRenderActionObject* super = constructor.IsReference() ? constructor.Dereference() : nullptr;
        if (!super || !super->IsCounted()) return nullptr;
        // The context takes a reference because the local that led to this object ends with the
        // call, while the caller still uses the returned pointer.
        context.m_pendingSuper.SetReference(super);
        return super;
    }
    // The length test demands something after the prefix: "_level12" asks for level 12, while
    // "_level" alone is an ordinary variable name.
    if (name.GetLength() > 6 && name.Left(6) == u"_level") {
        VQActionPlayer* player = context.GetPlayer();
        return player ? player->GetLevel(VQParseLong(name.c_str() + 6, nullptr, 10)) : nullptr;
    }
    return nullptr;
}

// True when a name can be looked up in the scopes without path or special-name handling. The cases
// must match ResolveSpecialName: a special name added there but not here would be treated as a
// variable.
bool IsPlainVariableName(const VQString& name) {
    if (name.IsEmpty() || IsPathText(name)) return false;
    switch (name[0]) {
    case u't': return name != u"this";
    case u's': return name != u"super";
    case u'_': return name != u"_global" && !(name.GetLength() > 6 && name.Left(6) == u"_level");
    default: return true;
    }
}

// Finds the variable itself in simple cases, so that it can be used in place. Null does not prove
// that the variable is missing; it also covers overrides, with-objects, accessors and inherited
// members. The name is taken literally, so paths and special names have to be ruled out
// beforehand, and the holder is set only on success.
VQRenderActionVariable* FindPlainVariable(VQRenderActionContext& context, const VQRenderActionObject& name,
                                          bool forWrite, VQRenderActionObject*& holder) {
    if (context.GetOverrideKind() != VQRenderActionContext::Override::kNone) return nullptr;
    int steps = 0;
    for (VQVariableScope* scope = context.GetScope(); scope && steps < kMaxScopeChain; scope = scope->GetParent(), ++steps) {
        // A with-object might hold the name, which needs the full search. The outermost scope is
        // refused for writing, as AssignVariable stops before it too.
        if (scope->GetWithCount() || (forWrite && !scope->GetParent())) return nullptr;
        VQRenderActionObject* activation = scope->ActivationFor(name, false);
        if (!activation) continue;
        // A mismatch means the clip is gone and another object stands in for it, so a member of
        // the old activation would be the wrong variable.
        if (scope->IsTimeline() && TimelineTargetOf(context, scope) != activation) return nullptr;
        VQRenderActionObject* target = activation->Dereference();
        if (!target->IsCounted() || !VQRenderActionObject::KeepsOwnMembersFirst(target->GetType())) return nullptr;
        VQRenderActionVariable* member = target->FindOwnMember(name);
        if (!member || member->m_value.IsAccessor()) return nullptr;
        // Storing straight into the returned variable would bypass both the read-only mark and the
        // watchers.
        if (forWrite && (member->IsReadOnly() || target->GetWatcherTable())) return nullptr;
        holder = target;
        return member;
    }
    return nullptr;
}

namespace {
// Empty parts are kept, so "a//b" gives "a", "" and "b", and an empty text gives one empty part.
// The loop runs one step past the last character to close the final part.
std::vector<VQString> Split(const VQString& text, char16_t separator) {
    std::vector<VQString> parts;
    int start = 0;
    for (int i = 0; i <= text.GetLength(); ++i) {
        if (i == text.GetLength() || text[i] == separator) {
            parts.push_back(text.Mid(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}
}  // namespace

// Follows a path and replaces the text with its last component. For "/clip:x" the separators
// become "/clip/x", the walk starts at the movie root, the holder is clip and the text becomes
// "x". If x is missing the result is kNotFound but the holder is still clip, which lets an
// assignment create x. If clip is missing, the holder is null. A text that is no path is left
// unchanged.
VQActionPathResult ResolveTargetPath(VQRenderActionContext& context, VQString& text, VQRenderActionObject& out,
                                     VQRenderActionObject** holder) {
    if (holder) *holder = nullptr;
    out.SetUndefined();
    if (!IsPathText(text)) return kNoPath;
    VQString path = text;
    // One slash anywhere makes slash the separator, and dots then stay part of the names: "a/b.c"
    // has the components "a" and "b.c". This is also what lets ".." survive as a component.
    char16_t separator = path.Find(u'/') >= 0 ? u'/' : u'.';
    if (separator == u'/') {
        path.Replace(u"/:", u"/");
        path.Replace(u':', u'/');
    } else {
        path.Replace(u".:", u".");
        path.Replace(u':', u'.');
    }

    VQRenderActionObject current;
    VQString rest;
    // An absolute path starts from the root of the innermost scope's target, and a target override
    // plays no part in it.
    if (path.GetLength() && path[0] == u'/') {
        rest = path.Mid(1);
        VQRenderActionObject* target = context.GetScope() ? context.GetScope()->GetTarget() : nullptr;
        VQRenderActionDisplayObject* display = VQAsDisplayObject(target);
        if (VQRenderActionObject* root = display ? display->GetMovieRootObject() : nullptr) current.SetReference(root);
    } else {
        int cut = path.Find(separator);
        bool found = false;
        // A leading separator gives a cut of 0 and skips the name lookup. ":x" becomes ".x", whose
        // empty first part is ignored, so x is sought on the current target.
        if (cut > 0) {
            VQString first = path.Left(cut);
            if (VQRenderActionObject* special = ResolveSpecialName(context, first)) {
                current.SetReference(special);
                found = true;
            } else if (Lookup(context, VQRenderActionObject(first), current)) {
                found = true;
            }
        }
        if (found) {
            rest = path.Mid(cut + 1);
        } else {
            // An unknown first component is not yet a failure: the whole path, that component
            // included, is retried from the current target. Slash paths that begin with ".." can
            // also start this way.
            rest = path;
            if (VQRenderActionObject* target = ResolveCurrentTarget(context)) current.SetReference(target);
        }
    }

    std::vector<VQString> components = Split(rest, separator);
    // The last component that names something (trailing separators name nothing).
    int lastIndex = int(components.size()) - 1;
    while (lastIndex >= 0 && components[size_t(lastIndex)].IsEmpty()) --lastIndex;
    // A start that is plain undefined cannot be walked, so the loop is skipped and the result is
    // kNotFound.
    bool reached = current.IsReference() || !current.IsUndefined();
    VQRenderActionObject* lastHolder = nullptr;
    VQString lastName;
    for (int i = 0; i < int(components.size()) && reached; ++i) {
        const VQString& component = components[size_t(i)];
        if (component.IsEmpty()) continue;
        VQRenderActionObject* object = current.Dereference();
        if (component == u"..") {
            VQRenderActionMovieClip* clip = VQAsMovieClip(object);
            VQRenderActionObject* parent = clip ? clip->GetParentClip() : nullptr;
            // Going above a clip without a parent, or from something that is not a clip, fails the
            // whole path.
            if (!parent) {
                reached = false;
                current.SetUndefined();
                break;
            }
            current.SetReference(parent);
            continue;
        }
        // Recorded before the member is read, so the holder is known even when the read fails.
        if (i == lastIndex) {
            // Only a heap object can hold a member (a primitive on the way is a copy).
            lastHolder = object->IsCounted() ? object : nullptr;
            lastName = component;
        }
        // The object may be the current value itself when that is not a reference, so the member
        // is read into a separate variable and moved over afterwards.
        VQRenderActionObject next;
        if (!object->GetMember(VQRenderActionObject(component), next)) {
            reached = false;
            current.SetUndefined();
            break;
        }
        current = std::move(next);
    }
    // Set on failure as well, since AssignVariable needs the name of the member to create. A path
    // ending in ".." names no member and yields an empty text.
    if (lastIndex >= 0 && components[size_t(lastIndex)] != u"..") text = components[size_t(lastIndex)];
    else text.Empty();
    if (holder) *holder = lastHolder;
    if (!reached) return kNotFound;
    out = std::move(current);
    return kFound;
}

// Resolves a script value to what it designates. Anything but a string stands for itself; a string
// is tried as a path, then as a special name, then as a variable. A path that fails is not final,
// so a member literally named "a.b" can still be found.
bool ResolveTargetValue(VQRenderActionContext& context, const VQRenderActionObject& value, VQRenderActionObject& out,
                        VQRenderActionObject** holder) {
    if (holder) *holder = nullptr;
    const VQRenderActionObject* v = value.Dereference();
    if (v->GetType() != kActionString) {
        out.CopyFrom(value, false);
        return true;
    }
    const VQString& text = v->GetString();
    if (IsPathText(text)) {
        // The path walk overwrites its text, so it works on a copy and the full string remains for
        // the later attempts.
        VQString last = text;
        if (ResolveTargetPath(context, last, out, holder) == kFound) return true;
    }
    if (VQRenderActionObject* special = ResolveSpecialName(context, text)) {
        out.SetReference(special);
        return true;
    }
    return Lookup(context, *v, out, holder);
}

// Writes a value by path, special name, override or scope, in that order. Among the scopes, the
// innermost holder of an existing member of that name gets the value; without one, the member goes
// to the innermost usable timeline rather than to a function's locals. Assigning an undeclared x
// inside a function therefore sets x on the timeline.
void AssignVariable(VQRenderActionContext& context, const VQRenderActionObject& name, const VQRenderActionObject& value) {
    const VQRenderActionObject* n = name.Dereference();
    if (n->GetType() == kActionString) {
        VQString last = n->GetString();
        VQRenderActionObject resolved;
        VQRenderActionObject* holder = nullptr;
        if (ResolveTargetPath(context, last, resolved, &holder) != kNoPath) {
            if (!holder) return;  // the path does not lead to the last component
            if (VQRenderActionVariable* member = holder->FindOwnMember(VQRenderActionObject(last))) {
                if (!member->m_value.IsAccessor()) {
                    member->m_value.Assign(value);
                    holder->NoteMemberValue(member->m_value);
                    return;
                }
            }
            // Reached when the holder has no such member of its own or has an accessor there.
            holder->SetMember(VQRenderActionObject(last), value, 0);
            return;
        }
        if (VQRenderActionObject* special = ResolveSpecialName(context, n->GetString())) {
            if (!n->GetString().IsEmpty()) {
                special->SetMember(*n, value, 0);
                return;
            }
        }
    }

    switch (context.GetOverrideKind()) {
    case VQRenderActionContext::Override::kNotFound:
        return;
    case VQRenderActionContext::Override::kObject:
        context.GetTargetOverride()->SetMember(*n, value, 0);
        return;
    default:
        break;
    }

    VQRenderActionObject* firstTimeline = nullptr;
    int steps = 0;
    int visible = context.GetScope() ? context.GetScope()->GetWithCount() : 0;
    for (VQVariableScope* scope = context.GetScope(); scope && steps < kMaxScopeChain;
         visible = scope->VisibleParentWith(), scope = scope->GetParent(), ++steps) {
        if (!scope->GetParent()) break;  // the player's global scope takes no new or found variables
        for (int i = visible - 1; i >= 0; --i) {
            VQRenderActionObject* object = scope->GetWith(i).object.GetTarget();
            // FindMember tests for existence first, because an unconditional SetMember would put
            // the variable on the first with-object met.
            if (object && object->FindMember(*n)) {
                object->SetMember(*n, value, 0);
                return;
            }
        }
        VQRenderActionObject* activation = scope->ActivationFor(*n, false);
        if (activation && scope->IsTimeline()) activation = TimelineTargetOf(context, scope);
        if (activation && activation->FindMember(*n)) {
            activation->SetMember(*n, value, 0);
            return;
        }
        // Remembered while the search goes on, since a scope further out may already have the
        // name. If this timeline has no live target, the pointer stays null and the next timeline
        // outward gets its turn.
        if (!firstTimeline && scope->IsTimeline()) firstTimeline = TimelineTargetOf(context, scope);
    }
    // Without a timeline target, the innermost scope is asked for an activation to write to; if it
    // gives none, the value is dropped.
    if (!firstTimeline && context.GetScope()) firstTimeline = context.GetScope()->ActivationFor(*n, true);
    if (firstTimeline) firstTimeline->SetMember(*n, value, 0);
}
