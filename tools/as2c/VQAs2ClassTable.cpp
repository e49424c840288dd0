/*
 * Turns class names into parsed class trees and answers questions about the resulting hierarchy. A
 * name goes from Resolve, which tries imports and packages, to Find, which looks among the loaded
 * classes, then on the class path through FindFile and Load, and last among the player's classes,
 * so a file hides a built-in class of the same name. Load sends the superclass and interfaces down
 * the same route, so one lookup can recurse through a whole hierarchy. Loaded classes, missing
 * names and file searches are remembered, so a file added after its name was looked up is not
 * noticed. The table owns the classes it returns as raw pointers. MarkUsed has to run before
 * UsedInDefinitionOrder, which orders just the marked classes.
 */
#include "VQAs2ClassTable.h"

#include <filesystem>
#include <functional>

#include "VQAs2Parser.h"

namespace fs = std::filesystem;

namespace {
// The player's own classes as scripts name them (public names of the player's API).
const char* const kBuiltInClasses[] = {
    "Object", "Array", "String", "Number", "Boolean", "Function", "Void", "Math", "Date", "Error", "MovieClip",
    "TextField", "TextFormat", "Button", "Sound", "Color", "Key", "Mouse", "Stage", "Selection", "System",
    "XML", "XMLNode", "XMLSocket", "LoadVars", "LocalConnection", "SharedObject", "NetConnection", "NetStream",
    "Video", "Camera", "Microphone", "ContextMenu", "ContextMenuItem", "MovieClipLoader", "PrintJob",
    "TextSnapshot", "CustomActions", "Accessibility", "AsBroadcaster", "TextField.StyleSheet",
    "System.capabilities", "System.security", "System.IME",
    "flash.display.BitmapData", "flash.geom.Point", "flash.geom.Rectangle", "flash.geom.Matrix",
    "flash.geom.ColorTransform", "flash.geom.Transform", "flash.filters.BitmapFilter", "flash.filters.BlurFilter",
    "flash.filters.DropShadowFilter", "flash.filters.GlowFilter", "flash.filters.BevelFilter",
    "flash.filters.GradientBevelFilter", "flash.filters.GradientGlowFilter", "flash.filters.ConvolutionFilter",
    "flash.filters.ColorMatrixFilter", "flash.filters.DisplacementMapFilter", "flash.external.ExternalInterface",
    "flash.net.FileReference", "flash.net.FileReferenceList", "flash.text.TextRenderer"};

// Folds the 26 ASCII letters by hand, so the result does not depend on the locale and other bytes,
// such as those of UTF-8 names, pass unchanged.
std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return text;
}

// Read by IsObjectMember alone. The Object entry of kBuiltInMembers is a separate list without
// __constructor__ and registerClass, so a name added to one list is not seen through the other.
const char* const kObjectMembers[] = {"toString",  "valueOf",  "hasOwnProperty", "isPrototypeOf", "isPropertyEnumerable",
                                      "addProperty", "watch",  "unwatch",        "constructor",   "__proto__",
                                      "__resolve", "__constructor__", "registerClass"};
// The instance members of the player's classes that a class extending one reaches by
// their bare names (as this.name), each class with the class it extends; every class
// extends Object.
struct VQAs2BuiltInMembers {
    // Full dotted name, compared exactly and with case against VQAs2Class::fullName.
    const char* cls;
    // Names the entry to search next; null ends the search. A parent without an entry here would
    // be searched as Object.
    const char* parent;
    // One space between names, and an empty text when the class adds none. A text continued on
    // another source line needs its trailing space, or the two names at the joint merge into one
    // word.
    const char* members;  // separated by spaces
};
// Object has to stay first, since IsBuiltInMember falls back to element 0 for a class that has no
// entry.
const VQAs2BuiltInMembers kBuiltInMembers[] = {
    {"Object", nullptr,
     "__proto__ __resolve constructor addProperty hasOwnProperty isPropertyEnumerable isPrototypeOf toString unwatch "
     "valueOf watch"},
    {"MovieClip", "Object",
     "_alpha _currentframe _droptarget _focusrect _framesloaded _height _lockroot _name _parent _quality _rotation "
     "_soundbuftime _target _totalframes _url _visible _width _x _xmouse _xscale _y _ymouse _yscale blendMode "
     "cacheAsBitmap enabled filters focusEnabled hitArea menu opaqueBackground scale9Grid scrollRect tabChildren "
     "tabEnabled tabIndex trackAsMenu transform useHandCursor attachAudio attachBitmap attachMovie beginBitmapFill "
     "beginFill beginGradientFill clear createEmptyMovieClip createTextField curveTo duplicateMovieClip endFill "
     "getBounds getBytesLoaded getBytesTotal getDepth getInstanceAtDepth getNextHighestDepth getRect getSWFVersion "
     "getTextSnapshot getURL globalToLocal gotoAndPlay gotoAndStop hitTest lineGradientStyle lineStyle lineTo "
     "loadMovie loadVariables localToGlobal moveTo nextFrame play prevFrame removeMovieClip setMask startDrag stop "
     "stopDrag swapDepths unloadMovie onData onDragOut onDragOver onEnterFrame onKeyDown onKeyUp onKillFocus onLoad "
     "onMouseDown onMouseMove onMouseUp onPress onRelease onReleaseOutside onRollOut onRollOver onSetFocus onUnload"},
    {"Array", "Object", "length concat join pop push reverse shift slice sort sortOn splice unshift"},
    {"String", "Object",
     "length charAt charCodeAt concat indexOf lastIndexOf slice split substr substring toLowerCase toUpperCase"},
    {"Number", "Object", ""},
    {"Boolean", "Object", ""},
    {"Function", "Object", "apply call"},
    {"Error", "Object", "message name"},
    {"Date", "Object",
     "getDate getDay getFullYear getHours getMilliseconds getMinutes getMonth getSeconds getTime getTimezoneOffset "
     "getUTCDate getUTCDay getUTCFullYear getUTCHours getUTCMilliseconds getUTCMinutes getUTCMonth getUTCSeconds "
     "getUTCYear getYear setDate setFullYear setHours setMilliseconds setMinutes setMonth setSeconds setTime "
     "setUTCDate setUTCFullYear setUTCHours setUTCMilliseconds setUTCMinutes setUTCMonth setUTCSeconds setYear"},
    {"XMLNode", "Object",
     "attributes childNodes firstChild lastChild localName namespaceURI nextSibling nodeName nodeType nodeValue "
     "parentNode prefix previousSibling appendChild cloneNode getNamespaceForPrefix getPrefixForNamespace "
     "hasChildNodes insertBefore removeNode"},
    {"XML", "XMLNode",
     "contentType docTypeDecl idMap ignoreWhite loaded status xmlDecl addRequestHeader createElement createTextNode "
     "getBytesLoaded getBytesTotal load onData onHTTPStatus onLoad parseXML send sendAndLoad"},
    {"LoadVars", "Object",
     "contentType loaded addRequestHeader decode getBytesLoaded getBytesTotal load onData onHTTPStatus onLoad send "
     "sendAndLoad"},
    {"Sound", "Object",
     "checkPolicyFile duration id3 position attachSound getBytesLoaded getBytesTotal getPan getTransform getVolume "
     "loadSound onID3 onLoad onSoundComplete setPan setTransform setVolume start stop"},
    {"Color", "Object", "getRGB getTransform setRGB setTransform"},
    {"XMLSocket", "Object", "close connect onClose onConnect onData onXML send"},
    {"LocalConnection", "Object", "allowDomain allowInsecureDomain close connect domain onStatus send"},
    {"MovieClipLoader", "Object",
     "addListener broadcastMessage checkPolicyFile getProgress loadClip removeListener unloadClip"},
    {"ContextMenu", "Object", "builtInItems customItems copy hideBuiltInItems onSelect"},
    {"TextFormat", "Object",
     "align blockIndent bold bullet color display font indent italic kerning leading leftMargin letterSpacing "
     "rightMargin size tabStops target underline url getTextExtent"},
    {"flash.geom.Point", "Object", "length x y add clone equals normalize offset subtract"},
    {"flash.geom.Rectangle", "Object",
     "bottom bottomRight height left right size top topLeft width x y clone contains containsPoint containsRectangle "
     "equals inflate inflatePoint intersection intersects isEmpty offset offsetPoint setEmpty union"},
};
}  // namespace

// Finds the nearest built-in ancestor, then climbs the parent names in kBuiltInMembers. For a
// class that extends XML, "nodeName" is not in XML's list but is found one step up, in XMLNode's.
// Members declared in class files are not looked at here; FindMember covers those.
bool VQAs2ClassTable::IsBuiltInMember(const VQAs2Class* cls, const std::string& name) {
    const VQAs2Class* c = cls;
    while (c && !c->IsBuiltIn()) c = c->super;
    // A chain can end without a built-in class, as for an interface loaded from a file, whose
    // superclass Load leaves unset; Object's members then apply.
    std::string owner = c ? c->fullName : "Object";
    // The spaces make the search match whole words: a plain search for "x" would also hit "_x" and
    // "_xmouse".
    std::string word = " " + name + " ";
    while (!owner.empty()) {
        const VQAs2BuiltInMembers* entry = nullptr;
        for (const VQAs2BuiltInMembers& e : kBuiltInMembers)
            if (owner == e.cls) entry = &e;
        // A player's class without a list of its own still has Object's members.
        if (!entry) entry = &kBuiltInMembers[0];
        std::string members = " ";  // appended, not inserted before: GCC 12 warns of an overlap
        members += entry->members;
        members += ' ';
        if (members.find(word) != std::string::npos) return true;
        // Object's entry has no parent, so the empty owner ends the loop. A class that fell back
        // to that entry, such as Video, therefore stops after one round.
        owner = entry->parent ? entry->parent : "";
    }
    return false;
}

// The folder order is the search order. The source table is kept by reference and has to outlive
// this object.
VQAs2ClassTable::VQAs2ClassTable(VQAs2SourceTable& sources, std::vector<std::string> classPath)
    : m_sources(sources), m_classPath(std::move(classPath)) {
    // Registered before any file is read, because Load takes Object from here as the default
    // superclass.
    for (const char* name : kBuiltInClasses) AddBuiltIn(name);
}

VQAs2ClassTable::~VQAs2ClassTable() = default;

// Splits at the last dot: "flash.geom.Point" gives the short name "Point" and the package
// "flash.geom", while "Array" gets an empty package. No superclass is recorded; the parents of the
// player's classes are known just to kBuiltInMembers.
void VQAs2ClassTable::AddBuiltIn(const std::string& fullName) {
    auto cls = std::make_unique<VQAs2Class>();
    cls->fullName = fullName;
    size_t dot = fullName.rfind('.');
    cls->shortName = dot == std::string::npos ? fullName : fullName.substr(dot + 1);
    cls->packageName = dot == std::string::npos ? "" : fullName.substr(0, dot);
    cls->isDynamic = true;
    // Keeps MarkUsed from listing the class among those the movie has to carry.
    cls->isIntrinsic = true;
    m_builtIns[fullName] = std::move(cls);
}

// Does not consult the class path, so it can return a different object than Find does when a file
// defines a class of the same name.
const VQAs2Class* VQAs2ClassTable::BuiltIn(const std::string& name) const {
    auto it = m_builtIns.find(name);
    return it == m_builtIns.end() ? nullptr : it->second.get();
}

bool VQAs2ClassTable::IsObjectMember(const std::string& name) {
    for (const char* m : kObjectMembers)
        if (name == m) return true;
    return false;
}

// Makes two passes over the folders, so an exact file name in the last folder wins over one that
// differs in case in the first. The path comes from the name alone: "a.b.C" becomes "a/b/C.as".
// Whether the file really defines that class is left to Load.
std::string VQAs2ClassTable::FindFile(const std::string& fullName) const {
    auto cached = m_fileCache.find(fullName);
    if (cached != m_fileCache.end()) return cached->second;
    // Creates the entry at once, still empty, so falling through to the end records the failure
    // too. The returns below assign through this reference, which is why a hit is cached as well.
    std::string& found = m_fileCache[fullName];
    std::string relative = fullName;
    for (char& c : relative)
        if (c == '.') c = '/';
    relative += ".as";
    for (const std::string& folder : m_classPath) {
        fs::path candidate = fs::path(folder) / relative;
        // With an error code, a folder that is missing or can't be read counts as having no such
        // file instead of throwing.
        std::error_code ec;
        if (fs::is_regular_file(candidate, ec)) return found = candidate.string();
    }
    // Sources written where file names ignore case: a file whose name differs only in
    // case, when no file has the exact name (the class inside must still match exactly).
    for (const std::string& folder : m_classPath) {
        fs::path candidate = fs::path(folder) / relative;
        std::error_code ec;
        fs::path dir = candidate.parent_path();
        // Just the last part of the path is compared without case; the package folders have to be
        // found as spelled.
        if (!fs::is_directory(dir, ec)) continue;
        std::string wanted = Lower(candidate.filename().string());
        // If several names differ only in case, the first one the directory yields is taken, and
        // that order is not specified.
        for (const auto& entry : fs::directory_iterator(dir, ec))
            if (entry.is_regular_file(ec) && Lower(entry.path().filename().string()) == wanted)
                return found = entry.path().string();
    }
    return found;
}

// The built-in classes come last. The first lookup of "Array" without an Array.as puts the name in
// m_missing, and later lookups go straight to BuiltIn.
const VQAs2Class* VQAs2ClassTable::Find(const std::string& fullName, const VQAs2Location& where) {
    if (fullName.empty()) return nullptr;
    auto found = m_classes.find(fullName);
    // The class may still be loading, with its superclass and interfaces not yet filled in,
    // because Load registers it before resolving them. Load recognises this case through
    // m_loading.
    if (found != m_classes.end()) return found->second.get();
    if (!m_missing.count(fullName)) {
        // Names with empty parts must not reach the file system: ".C" would become "/C.as", an
        // absolute path that replaces the class path folder when the two are joined.
        bool plausible = fullName.front() != '.' && fullName.back() != '.' && fullName.find("..") == std::string::npos;
        std::string path = plausible ? FindFile(fullName) : std::string();
        if (!path.empty()) return Load(fullName, path, where);
        m_missing.insert(fullName);
    }
    return BuiltIn(fullName);
}

// Parses the file, checks the name it defines, registers the class, then resolves its superclass
// and interfaces, which may call Load again for other files. The name stays in m_loading during
// that last step, and this is how a cycle is noticed.
const VQAs2Class* VQAs2ClassTable::Load(const std::string& fullName, const std::string& path,
                                        const VQAs2Location& where) {
    int file = m_sources.Load(path);
    if (file < 0) throw VQAs2Error(where, "The class or interface '" + fullName + "' could not be loaded.");
    VQAs2Program program = VQAs2Parser(m_sources, file).ParseProgram();
    auto asPath = [](std::string name) {
        for (char& c : name)
            if (c == '.') c = '/';
        return name + ".as";
    };
    // Asked for "a.b.point", the search without case may find Point.as, which defines "a.b.Point".
    // That counts as no such class rather than as an error, so the caller can still get a built-in
    // class or null.
    if (!program.cls || (program.cls->fullName != fullName && Lower(program.cls->fullName) == Lower(fullName))) {
        // A script, or a class of another case found where file names ignore case: no
        // class of that name.
        m_missing.insert(fullName);
        return BuiltIn(fullName);
    }
    // Here the names differ by more than case: a file found for "a.b.C" that defines "a.C" is
    // reported with "a/C.as", the place where its class belongs.
    if (program.cls->fullName != fullName)
        throw VQAs2Error(program.cls->where, "The class '" + program.cls->fullName +
                                                 "' needs to be defined in a file whose relative path is '" +
                                                 asPath(program.cls->fullName) + "'.");
    // Taken before the move below empties program.cls; the object itself stays where it is, so the
    // pointer remains valid.
    VQAs2Class* cls = program.cls.get();
    cls->file = path;
    // Must come before the superclass and interfaces are resolved. Otherwise a circular reference
    // would not find the class here and would parse the same files again without end.
    m_classes[fullName] = std::move(program.cls);
    m_loading.insert(fullName);
    if (cls->superName.IsSet()) {
        // Tests the name as written, before any lookup. If A extends B and B extends A, loading B
        // meets "A" in m_loading and stops here.
        if (m_loading.count(cls->superName.name) || cls->superName.name == cls->shortName)
            throw VQAs2Error(cls->superName.where, "A class may not extend itself, directly or through other classes.");
        const VQAs2Class* super = ResolveType(cls->superName, cls->imports, cls->packageName);
        // A short name becomes a full one only by resolving: "B" written in package a may turn out
        // to be "a.B", which the first test could not match.
        if (m_loading.count(super->fullName))
            throw VQAs2Error(cls->superName.where, "A class may not extend itself, directly or through other classes.");
        if (super->isInterface) throw VQAs2Error(cls->superName.where, "A class may not extend an interface.");
        cls->super = super;
    } else if (!cls->isInterface) {
        // An interface gets no superclass, so walks up its chain end in null instead of at Object.
        cls->super = BuiltIn("Object");
    }
    // Kept in source order. A built-in class is accepted without the interface test, since
    // AddBuiltIn does not mark any class as an interface.
    for (const VQAs2TypeRef& name : cls->interfaceNames) {
        const VQAs2Class* iface = ResolveType(name, cls->imports, cls->packageName);
        if (m_loading.count(iface->fullName))
            throw VQAs2Error(name.where, "An interface may not extend itself, directly or through other interfaces.");
        if (!iface->IsBuiltIn() && !iface->isInterface)
            throw VQAs2Error(name.where, "'" + iface->fullName + "' is a class, not an interface.");
        cls->interfaces.push_back(iface);
    }
    // Removed only when the whole hierarchy above is resolved; from here on, other classes may
    // extend or implement this one.
    m_loading.erase(fullName);
    return cls;
}

// Tests that a file or built-in class exists, without parsing it. FindFile caches the answer, so
// the Find that follows does not search the folders again.
bool VQAs2ClassTable::PackageHasClass(const std::string& package, const std::string& name) const {
    return !FindFile(package + "." + name).empty() || BuiltIn(package + "." + name);
}

// A dotted name is taken as it stands. A short one is tried as a named import, in its own package,
// in the wildcard imports and finally without a package; the first match wins.
const VQAs2Class* VQAs2ClassTable::Resolve(const std::string& name, const std::vector<std::string>& imports,
                                           const std::string& package, const VQAs2Location& where) {
    if (name.find('.') != std::string::npos) return Find(name, where);
    for (const std::string& import : imports) {
        size_t dot = import.rfind('.');
        // Wildcards wait for the second loop, so that a class of the own package comes before
        // them. An import without a dot needs no handling here, as the last line looks up the bare
        // name.
        if (dot == std::string::npos || import.compare(dot + 1, std::string::npos, "*") == 0) continue;
        // A matching named import decides the result even when Find gives null; no other package
        // is tried after it.
        if (import.compare(dot + 1, std::string::npos, name) == 0) return Find(import, where);
    }
    if (!package.empty() && PackageHasClass(package, name)) return Find(package + "." + name, where);
    for (const std::string& import : imports) {
        // The length test comes first because size() - 2 would wrap around for a shorter text.
        // Below, "flash.geom.*" is cut to "flash.geom".
        if (import.size() < 2 || import.compare(import.size() - 2, 2, ".*") != 0) continue;
        std::string pkg = import.substr(0, import.size() - 2);
        if (PackageHasClass(pkg, name)) return Find(pkg + "." + name, where);
    }
    return Find(name, where);
}

// Does not return null, which lets Load use the superclass and interfaces without testing them.
const VQAs2Class* VQAs2ClassTable::ResolveType(const VQAs2TypeRef& type, const std::vector<std::string>& imports,
                                               const std::string& package) {
    const VQAs2Class* cls = Resolve(type.name, imports, package, type.where);
    if (!cls) throw VQAs2Error(type.where, "The class or interface '" + type.name + "' could not be loaded.");
    return cls;
}

// Adds the class, then what it extends and implements, so in m_used a subclass can stand before
// its superclass. The walk stops at an intrinsic class and marks nothing above it.
void VQAs2ClassTable::MarkUsed(const VQAs2Class* cls) {
    if (!cls || cls->IsBuiltIn() || cls->isIntrinsic || m_usedSet.count(cls)) return;
    // The set answers whether a class was seen, the vector keeps the order; both have to be
    // updated together, and before the recursion, so that a class reached twice is listed once.
    m_usedSet.insert(cls);
    m_used.push_back(cls);
    MarkUsed(cls->super);
    for (const VQAs2Class* iface : cls->interfaces) MarkUsed(iface);
}

// Walks depth first and appends a class after the classes it leads to. If C extends B and C was
// used first, place(C) visits B before appending C, giving B, C.
std::vector<const VQAs2Class*> VQAs2ClassTable::UsedInDefinitionOrder() const {
    std::vector<const VQAs2Class*> order;
    std::set<const VQAs2Class*> placed;
    std::function<void(const VQAs2Class*)> place = [&](const VQAs2Class* cls) {
        // Classes that were not marked, such as built-in ones, are left out even when a marked
        // class refers to them.
        if (!cls || !m_usedSet.count(cls) || placed.count(cls)) return;
        // Noted on entry, not when appended: two classes whose initial values name each other
        // would otherwise recurse without end.
        placed.insert(cls);
        place(cls->super);
        for (const VQAs2Class* iface : cls->interfaces) place(iface);
        // Classes its fields' initial values name (a cycle among them keeps first-use order).
        for (const VQAs2Class* dependency : cls->initDependencies) place(dependency);
        order.push_back(cls);
    };
    for (const VQAs2Class* cls : m_used) place(cls);
    return order;
}

// An unknown type, passed as null, is accepted on either side, so it causes no mismatch. Full
// names are compared besides pointers because BuiltIn and Find can give two objects for one name.
bool VQAs2ClassTable::IsSubtype(const VQAs2Class* from, const VQAs2Class* to) {
    if (!from || !to || from == to || to->fullName == "Object" || from->fullName == to->fullName) return true;
    // Follows the interfaces that an interface itself extends; the loop below adds those reached
    // through superclasses.
    std::function<bool(const VQAs2Class*)> implements = [&](const VQAs2Class* c) {
        for (const VQAs2Class* iface : c->interfaces)
            if (iface == to || iface->fullName == to->fullName || implements(iface)) return true;
        return false;
    };
    for (const VQAs2Class* c = from; c; c = c->super) {
        if (c == to || c->fullName == to->fullName || implements(c)) return true;
    }
    return false;
}

// Searches a class, then its interfaces, and then moves to its superclass, so the nearest
// declaration wins. On a miss the result is null and owner is left untouched. Constructors are not
// found, since FindOwnMember skips them.
const VQAs2Member* VQAs2ClassTable::FindMember(const VQAs2Class* cls, const std::string& name, bool isStatic,
                                               const VQAs2Class** owner) {
    for (const VQAs2Class* c = cls; c; c = c->super) {
        if (const VQAs2Member* m = c->FindOwnMember(name, isStatic)) {
            if (owner) *owner = c;
            return m;
        }
        // An interface's methods, for an interface type.
        for (const VQAs2Class* iface : c->interfaces)
            if (const VQAs2Member* m = FindMember(iface, name, isStatic, owner)) return m;
    }
    return nullptr;
}

// Reaching Object means closed, while any other built-in class means open, so a class that extends
// MovieClip is not closed. One dynamic class on the way opens the chain.
bool VQAs2ClassTable::IsClosed(const VQAs2Class* cls) {
    for (const VQAs2Class* c = cls; c; c = c->super) {
        if (c->IsBuiltIn()) return c->fullName == "Object";
        if (c->isDynamic) return false;
    }
    // Reached when the chain ends without a built-in class, as for an interface, and also for
    // null.
    return true;
}

// A static and an instance member may share a name, so both have to match. For a getter and setter
// pair the one declared first is returned. The pointer refers into the members list and is valid
// only while that list is unchanged.
const VQAs2Member* VQAs2Class::FindOwnMember(const std::string& name, bool isStatic) const {
    for (const VQAs2Member& m : members)
        if (m.name == name && m.isStatic == isStatic && !(m.function && m.function->isConstructor)) return &m;
    return nullptr;
}
