#pragma once
// Names and targets: the current target of timeline commands, variable lookup through
// the scope chain, the special names ("this", "_global", "super", "_level" + number),
// slash, colon and dot paths, and assignment to variables.

#include "foundation/text/VQString.h"
#include "script/value/VQRenderActionObject.h"

class VQRenderActionContext;

// The target of timeline commands: the SetTarget override, else the innermost with
// object that is a MovieClip, else the innermost timeline scope's clip; null when none.
VQRenderActionObject* ResolveCurrentTarget(VQRenderActionContext& context);

// The clip a timeline scope stands for. A script goes on running after the clip it runs
// in was removed: from then on it runs in this (when a clip still on the stage), else in
// the root of the removed clip's level. Null when neither is there.
VQRenderActionObject* LiveTimelineTarget(VQRenderActionContext& context, VQRenderActionObject* target);

// Finds a variable: the override object, else each scope's with objects (newest first)
// and activation object, innermost scope first. holder receives the object it was found
// in.
bool Lookup(VQRenderActionContext& context, const VQRenderActionObject& name, VQRenderActionObject& out,
            VQRenderActionObject** holder = nullptr);

// The constructor "super" names in a call whose home (the prototype the running method
// was found on) is home: its "__constructor__" when it has one, else its "constructor";
// when that is the class whose prototype home is (a prototype linked to its superclass
// by hand, through "__proto__", or never linked and so reaching Object's prototype), the
// constructor of the prototype home links to. False (out undefined) when none is found.
bool SuperConstructorOf(VQRenderActionObject* home, VQRenderActionObject& out);

// "" (the current target), "this", "_global", "super" and "_level" + number, compared
// exactly; null for anything else or when nothing answers.
VQRenderActionObject* ResolveSpecialName(VQRenderActionContext& context, const VQString& name);

// Resolves a slash, colon or dot path: kNoPath when text is no path, else kFound (out
// holds what the path names) or kNotFound. text is left holding the last component,
// holder the object in which the last component was looked up (null when the walk
// ended before it).
enum VQActionPathResult { kNoPath = -1, kNotFound = 0, kFound = 1 };
VQActionPathResult ResolveTargetPath(VQRenderActionContext& context, VQString& text, VQRenderActionObject& out,
                       VQRenderActionObject** holder);

// A string as a path, else as a special name, else as a variable; any other value is
// itself. False when nothing is found.
bool ResolveTargetValue(VQRenderActionContext& context, const VQRenderActionObject& value, VQRenderActionObject& out,
                        VQRenderActionObject** holder = nullptr);

// Whether a variable name goes straight to the scope chain: not empty, no path, and none
// of the special names.
bool IsPlainVariableName(const VQString& name);

// The member that GetVariable (forWrite false) or SetVariable (forWrite true) of a plain
// name reads or writes in place: an own member, holding no accessor, of the first
// activation object of the scope chain, with no target override and no with object
// before it. A write also needs a member that is not read-only, an object without
// watchers, and a scope below the global one. Null for every other case, which the
// general lookup decides; holder receives the object of the member.
class VQRenderActionVariable;
VQRenderActionVariable* FindPlainVariable(VQRenderActionContext& context, const VQRenderActionObject& name,
                                          bool forWrite, VQRenderActionObject*& holder);

// SetVariable: assigns to a path, to an existing variable of the scope chain, or to a
// new variable of the innermost timeline.
void AssignVariable(VQRenderActionContext& context, const VQRenderActionObject& name, const VQRenderActionObject& value);
