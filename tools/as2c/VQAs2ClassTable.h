#pragma once
// VQAs2ClassTable: the classes and interfaces a compilation knows. A class "a.b.C" is
// the file a/b/C.as in the first folder of the class path that has it; files are read
// and parsed on first use, their superclass and interfaces loaded with them. The
// player's own classes (Object, MovieClip, flash.geom.Point ...) are known by name
// without a file: their members are not checked. The table also records which classes
// the program uses, in the order they were first used, for the movie to carry them.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "VQAs2Ast.h"

class VQAs2ClassTable {
public:
    VQAs2ClassTable(VQAs2SourceTable& sources, std::vector<std::string> classPath);
    ~VQAs2ClassTable();

    // The class of that full name, loading its file on first use; null when there is none.
    // A file that does not define the class it is named for is an error at `where`.
    const VQAs2Class* Find(const std::string& fullName, const VQAs2Location& where);
    // A name as written in a class or script (short or dotted) with its imports and package.
    const VQAs2Class* Resolve(const std::string& name, const std::vector<std::string>& imports,
                              const std::string& package, const VQAs2Location& where);
    // As Resolve, but a name that names nothing is an error.
    const VQAs2Class* ResolveType(const VQAs2TypeRef& type, const std::vector<std::string>& imports,
                                  const std::string& package);
    // A built-in class by name (Number, String, Boolean, Array, Object, Function, Void ...).
    const VQAs2Class* BuiltIn(const std::string& name) const;

    // Classes defined by files that the program uses (not intrinsic ones), in first-use order.
    void MarkUsed(const VQAs2Class* cls);
    const std::vector<const VQAs2Class*>& Used() const { return m_used; }
    // The used classes ordered so that every class follows its superclass and interfaces.
    std::vector<const VQAs2Class*> UsedInDefinitionOrder() const;

    // A class's mutable form (for the analysis, which notes what it finds in the tree).
    VQAs2Class* Mutable(const VQAs2Class* cls) const { return const_cast<VQAs2Class*>(cls); }

    // True when `from` may stand where `to` is expected (its class, a superclass or an
    // interface it implements).
    static bool IsSubtype(const VQAs2Class* from, const VQAs2Class* to);
    // A member of the class or of its superclasses (static or not), with the class that
    // declares it.
    static const VQAs2Member* FindMember(const VQAs2Class* cls, const std::string& name, bool isStatic,
                                         const VQAs2Class** owner = nullptr);
    // True when the class and all its superclasses are files whose members are known and
    // none is dynamic: a member missing from them (and from Object) is an error.
    static bool IsClosed(const VQAs2Class* cls);
    // True when the name is an instance member of the player's class that the class
    // extends (MovieClip's _x, Array's push, Error's message, Object's toString ...).
    static bool IsBuiltInMember(const VQAs2Class* cls, const std::string& name);
    // The members every object has from Object (toString, valueOf ...).
    static bool IsObjectMember(const std::string& name);

private:
    const VQAs2Class* Load(const std::string& fullName, const std::string& path, const VQAs2Location& where);
    std::string FindFile(const std::string& fullName) const;
    bool PackageHasClass(const std::string& package, const std::string& name) const;
    void AddBuiltIn(const std::string& fullName);

    VQAs2SourceTable& m_sources;
    std::vector<std::string> m_classPath;
    std::map<std::string, std::unique_ptr<VQAs2Class>> m_classes;   // loaded from files, by full name
    std::map<std::string, std::unique_ptr<VQAs2Class>> m_builtIns;  // the player's own, by full name
    std::set<std::string> m_missing;
    mutable std::map<std::string, std::string> m_fileCache;  // full name -> file, empty for none
    std::set<std::string> m_loading;  // classes whose file is being read (circular inheritance)
    std::vector<const VQAs2Class*> m_used;
    std::set<const VQAs2Class*> m_usedSet;
};
