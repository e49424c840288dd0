#pragma once
// Short forms for the tests of the built-in objects: dotted paths, method calls and
// listener objects whose handlers trace what they were called with.

#include <initializer_list>
#include <string>
#include <vector>

#include "script/tests/script_test_support.h"

namespace steps {

// An argument: a constant, or (a text starting with '$') the variable of that name.
using Arg = A::Item;

inline A& PushArg(A& a, const Arg& arg) {
    if (const auto* text = std::get_if<const char*>(&arg); text && (*text)[0] == '$')
        return a.Push(*text + 1).GetVariable();
    return a.Push({arg});
}

// Pushes the value at a dotted path ("Key.ENTER", "s.getTransform" ...).
inline A& Get(A& a, const std::string& path) {
    size_t dot = path.find('.');
    a.Push(path.substr(0, dot)).GetVariable();
    while (dot != std::string::npos) {
        size_t next = path.find('.', dot + 1);
        a.Push(path.substr(dot + 1, next == std::string::npos ? std::string::npos : next - dot - 1)).GetMember();
        dot = next;
    }
    return a;
}

// Pushes the result of path(arguments), path being "object.method".
inline A& Call(A& a, const std::string& path, std::vector<Arg> arguments = {}) {
    for (auto it = arguments.rbegin(); it != arguments.rend(); ++it) PushArg(a, *it);
    a.Push(int32_t(arguments.size()));
    size_t dot = path.rfind('.');
    Get(a, path.substr(0, dot));
    return a.Push(path.substr(dot + 1)).CallMethod();
}

// object.name = value, the object at a dotted path.
inline A& Set(A& a, const std::string& path, const Arg& value) {
    size_t dot = path.rfind('.');
    Get(a, path.substr(0, dot));
    a.Push(path.substr(dot + 1));
    PushArg(a, value);
    return a.SetMember();
}

// variable = new className(arguments).
inline A& New(A& a, const char* variable, const char* className, std::vector<Arg> arguments = {}) {
    a.Push(variable);
    for (auto it = arguments.rbegin(); it != arguments.rend(); ++it) PushArg(a, *it);
    return a.Push(int32_t(arguments.size())).Push(className).NewObject().SetVariable();
}

// variable = {} with one handler per name; each traces "variable.name" followed by its
// arguments (up to two) joined by commas.
inline A& Listener(A& a, const char* variable, std::initializer_list<const char*> handlers, int argumentCount = 0) {
    a.Push(variable).Push(0).InitObject().SetVariable();
    for (const char* handler : handlers) {
        A body;
        body.Push(std::string(variable) + "." + handler);
        const char* names[] = {"p", "q"};
        for (int i = 0; i < argumentCount; ++i) body.Push(i == 0 ? " " : ",").Add2().Push(names[i]).GetVariable().Add2();
        body.Trace();
        a.Push(variable).GetVariable().Push(handler);
        a.DefineFunction("", std::vector<std::string>(names, names + argumentCount), body);
        a.SetMember();
    }
    return a;
}

}  // namespace steps
