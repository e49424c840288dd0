#include "VQAs2Analyzer.h"

namespace {
using EK = VQAs2ExprKind;
using SK = VQAs2StmtKind;

// Members every function object has (a class named as a value is a function).
bool IsFunctionMember(const std::string& name) {
    return name == "prototype" || name == "apply" || name == "call" || name == "__proto__" ||
           name == "constructor" || name == "toString" || name == "valueOf";
}

// Calls of these classes convert their argument; other classes called with one argument
// are casts.
bool IsConversionFunction(const VQAs2Class* cls) {
    static const char* const names[] = {"Number", "String", "Boolean", "Array", "Object", "Date", "Function", "Error"};
    for (const char* n : names)
        if (cls->fullName == n) return true;
    return false;
}

bool IsStrictBuiltIn(const VQAs2Class* cls) {
    return cls->IsBuiltIn() && (cls->fullName == "Number" || cls->fullName == "String" || cls->fullName == "Boolean");
}
}  // namespace

VQAs2Analyzer::VQAs2Analyzer(VQAs2ClassTable& classes, int swfVersion) : m_classes(classes), m_version(swfVersion) {}

std::string VQAs2Analyzer::LocalKey(const std::string& name) const {
    if (m_version >= 7) return name;
    std::string key = name;
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return key;
}

const VQAs2Class* VQAs2Analyzer::ResolveType(const VQAs2TypeRef& type) {
    if (!type.IsSet()) return nullptr;
    const VQAs2Class* cls = m_classes.ResolveType(type, m_context.imports, m_context.package);
    m_classes.MarkUsed(cls);
    return cls;
}

const VQAs2Class* VQAs2Analyzer::ResolveClassName(const std::string& name, const VQAs2Location& where) {
    return m_classes.Resolve(name, m_context.imports, m_context.package, where);
}

VQAs2VarInfo* VQAs2Analyzer::Declare(VQAs2Function& fn, const std::string& name, const VQAs2TypeRef& type,
                                     const VQAs2Location&) {
    std::string key = LocalKey(name);
    auto found = fn.localIndex.find(key);
    if (found != fn.localIndex.end()) {
        if (!found->second->type && type.IsSet()) found->second->type = ResolveType(type);
        return found->second;
    }
    auto info = std::make_unique<VQAs2VarInfo>();
    info->name = name;
    info->type = ResolveType(type);
    VQAs2VarInfo* raw = info.get();
    fn.locals.push_back(std::move(info));
    fn.localIndex.emplace(key, raw);
    return raw;
}

void VQAs2Analyzer::CollectDeclarations(VQAs2Function& fn, std::vector<VQAs2StmtPtr>& body) {
    for (VQAs2StmtPtr& s : body) {
        if (!s) continue;
        switch (s->kind) {
            case SK::kVar:
            case SK::kForIn:
                for (VQAs2VarDecl& d : s->vars) d.var = Declare(fn, d.name, d.type, d.where);
                break;
            case SK::kFunction: {
                VQAs2VarInfo* info = Declare(fn, s->function->name, {}, s->where);
                info->isFunction = true;
                info->type = m_classes.BuiltIn("Function");
                break;
            }
            case SK::kTry:
                for (VQAs2Catch& c : s->catches) {
                    c.var = Declare(fn, c.name, c.type, c.where);
                    CollectDeclarations(fn, c.body);
                }
                break;
            case SK::kSwitch:
                for (VQAs2SwitchCase& c : s->cases) CollectDeclarations(fn, c.body);
                break;
            default: break;
        }
        CollectDeclarations(fn, s->body);
    }
}

void VQAs2Analyzer::AnalyzeFunction(VQAs2Function& fn) {
    for (VQAs2Param& p : fn.params) {
        p.var = Declare(fn, p.name, p.type, p.where);
        p.var->isParam = true;
    }
    fn.returnClass = ResolveType(fn.returnType);
    CollectDeclarations(fn, fn.body);
    m_functions.push_back(&fn);
    AnalyzeStatements(fn.body);
    m_functions.pop_back();
    bool needsReturn = fn.returnClass && fn.returnClass->fullName != "Void" && fn.hasBody && !fn.isConstructor &&
                       fn.accessor != VQAs2Accessor::kSetter && !fn.isTopLevel;
    if (needsReturn && !fn.returnsValue) throw VQAs2Error(fn.end, "A return statement is required in this function.");
    if (fn.isConstructor && m_context.cls && m_context.cls->super && m_context.cls->super->fullName != "Object" &&
        !fn.callsSuper) {
        // A subclass's constructor calls its superclass's constructor first.
        fn.implicitSuper = true;
        fn.usesSuper = true;
    }
    if (!fn.isTopLevel && m_version >= 7) AssignRegisters(fn);
}

void VQAs2Analyzer::AssignRegisters(VQAs2Function& fn) {
    int reg = 1;
    if (fn.usesThis) fn.thisReg = reg++;
    if (fn.usesArguments) fn.argumentsReg = reg++;
    if (fn.usesSuper) fn.superReg = reg++;
    if (fn.usesRoot) fn.rootReg = reg++;
    if (fn.usesParent) fn.parentReg = reg++;
    if (fn.usesGlobal) fn.globalReg = reg++;
    // eval and with look names up at run time: everything stays by name.
    bool allowed = !fn.usesEval && !fn.usesWith;
    // The register count is a byte: registers 1 to 254 hold locals, the rest live by name.
    for (auto& local : fn.locals) {
        if (!allowed || local->captured || local->isFunction || reg >= VQAs2Function::kMaxRegisters) continue;
        local->reg = reg++;
    }
    fn.registerCount = reg;
}

VQAs2VarInfo* VQAs2Analyzer::FindLocal(const std::string& name, bool& outer, bool& timeline) {
    std::string key = LocalKey(name);
    for (size_t i = m_functions.size(); i-- > 0;) {
        VQAs2Function* fn = m_functions[i];
        auto found = fn->localIndex.find(key);
        if (found == fn->localIndex.end()) continue;
        outer = i + 1 != m_functions.size();
        timeline = fn->isTopLevel;
        if (outer && !timeline) found->second->captured = true;
        return found->second;
    }
    return nullptr;
}

void VQAs2Analyzer::AnalyzeScript(VQAs2Function& script) {
    m_context = Context();
    for (VQAs2StmtPtr& s : script.body) {
        if (s->kind != SK::kImport) continue;
        m_context.imports.push_back(s->text);
    }
    script.isTopLevel = true;
    AnalyzeFunction(script);
}

void VQAs2Analyzer::CheckInterfaces(const VQAs2Class& cls) {
    std::vector<const VQAs2Class*> pending(cls.interfaces.begin(), cls.interfaces.end());
    while (!pending.empty()) {
        const VQAs2Class* iface = pending.back();
        pending.pop_back();
        if (iface->IsBuiltIn()) continue;
        for (const VQAs2Member& m : iface->members) {
            if (m.kind != VQAs2Member::kFunction) continue;
            const VQAs2Member* own = nullptr;
            for (const VQAs2Class* c = &cls; c && !c->IsBuiltIn() && !own; c = c->super)
                own = c->FindOwnMember(m.name, false);
            if (!own || own->kind != VQAs2Member::kFunction)
                throw VQAs2Error(cls.where, "The class must implement method '" + m.name + "' from interface '" +
                                                iface->fullName + "'.");
        }
        pending.insert(pending.end(), iface->interfaces.begin(), iface->interfaces.end());
    }
}

void VQAs2Analyzer::AnalyzeClass(const VQAs2Class& constCls) {
    VQAs2Class& cls = *m_classes.Mutable(&constCls);
    m_context = Context();
    m_context.cls = &cls;
    m_context.imports = cls.imports;
    m_context.package = cls.packageName;
    for (const std::string& import : cls.imports) {
        if (import.size() > 2 && import.compare(import.size() - 2, 2, ".*") == 0) continue;
        if (!m_classes.Find(import, cls.where))
            throw VQAs2Error(cls.where, "The class or interface '" + import + "' could not be loaded.");
    }
    if (!cls.isInterface && !cls.isIntrinsic) {
        CheckInterfaces(cls);
        bool hasConstructor = false;
        for (const VQAs2Member& m : cls.members)
            if (m.function && m.function->isConstructor) hasConstructor = true;
        if (!hasConstructor) {
            // A class without a constructor gets an empty one.
            VQAs2Member ctor;
            ctor.kind = VQAs2Member::kFunction;
            ctor.name = cls.shortName;
            ctor.where = cls.where;
            ctor.function = std::make_unique<VQAs2Function>();
            ctor.function->name = cls.shortName;
            ctor.function->isConstructor = true;
            ctor.function->where = ctor.function->end = cls.where;
            cls.members.push_back(std::move(ctor));
        }
    }
    for (VQAs2Member& m : cls.members) {
        if (m.kind == VQAs2Member::kVar) {
            const VQAs2Class* type = ResolveType(m.type);
            if (!m.init) continue;
            VQAs2Function init;
            init.isTopLevel = true;
            m_context.isStatic = true;
            m_functions.assign(1, &init);
            m_initDependencies = &cls.initDependencies;
            Type value = AnalyzeExpr(*m.init);
            m_initDependencies = nullptr;
            m_functions.clear();
            CheckAssign({type, false}, value, m.init->where, "assignment");
            continue;
        }
        VQAs2Function& fn = *m.function;
        m_context.isStatic = fn.isStatic;
        m_functions.clear();
        if (!fn.hasBody) {
            for (VQAs2Param& p : fn.params) ResolveType(p.type);
            fn.returnClass = ResolveType(fn.returnType);
            continue;
        }
        AnalyzeFunction(fn);
    }
    m_context = Context();
}

void VQAs2Analyzer::AnalyzeStatements(std::vector<VQAs2StmtPtr>& body) {
    for (VQAs2StmtPtr& s : body)
        if (s) AnalyzeStatement(*s);
}

void VQAs2Analyzer::AnalyzeStatement(VQAs2Stmt& s) {
    VQAs2Function& fn = Current();
    switch (s.kind) {
        case SK::kExpression:
        case SK::kThrow: AnalyzeExpr(*s.exprs[0]); break;
        case SK::kVar:
            for (VQAs2VarDecl& d : s.vars) {
                if (!d.init) continue;
                Type value = AnalyzeExpr(*d.init);
                CheckAssign({d.var->type, false}, value, d.init->where, "assignment");
            }
            break;
        case SK::kFunction: {
            std::vector<VQAs2Function*> saved = m_functions;
            AnalyzeFunction(*s.function);
            m_functions = saved;
            break;
        }
        case SK::kReturn:
            if (s.exprs.empty() || fn.isTopLevel) {
                if (!s.exprs.empty()) AnalyzeExpr(*s.exprs[0]);
                break;
            }
            {
                Type value = AnalyzeExpr(*s.exprs[0]);
                fn.returnsValue = true;
                if (fn.returnClass && fn.returnClass->fullName == "Void")
                    throw VQAs2Error(s.where, "A function with return type Void may not return a value.");
                CheckAssign({fn.returnClass, false}, value, s.where, "return");
            }
            break;
        case SK::kWith:
            if (!fn.isTopLevel) fn.usesWith = true;
            AnalyzeExpr(*s.exprs[0]);
            break;
        case SK::kForIn:
            AnalyzeExpr(*s.exprs[0]);
            if (s.exprs.size() > 1) AnalyzeExpr(*s.exprs[1]);
            break;
        case SK::kSwitch:
            AnalyzeExpr(*s.exprs[0]);
            for (VQAs2SwitchCase& c : s.cases) {
                if (c.test) AnalyzeExpr(*c.test);
                AnalyzeStatements(c.body);
            }
            break;
        case SK::kIf:
            // Each condition before its body, in source order.
            for (size_t i = 0; i < s.body.size(); ++i) {
                if (i < s.exprs.size()) AnalyzeExpr(*s.exprs[i]);
                AnalyzeStatement(*s.body[i]);
            }
            return;
        case SK::kTry:
            for (VQAs2Catch& c : s.catches) {
                c.typeClass = ResolveType(c.type);
                AnalyzeStatements(c.body);
            }
            break;
        case SK::kImport:
            if (s.text.size() > 2 && s.text.compare(s.text.size() - 2, 2, ".*") == 0) break;
            if (!m_classes.Find(s.text, s.where))
                throw VQAs2Error(s.where, "The class or interface '" + s.text + "' could not be loaded.");
            break;
        default:
            for (VQAs2ExprPtr& e : s.exprs)
                if (e) AnalyzeExpr(*e);
            break;
    }
    if (s.kind != SK::kFunction) AnalyzeStatements(s.body);
}

VQAs2Analyzer::Type VQAs2Analyzer::AnalyzeExpr(VQAs2Expr& e, bool asCallee) {
    VQAs2Function& fn = Current();
    switch (e.kind) {
        case EK::kNumber: return {m_classes.BuiltIn("Number"), false};
        case EK::kString: return {m_classes.BuiltIn("String"), false};
        case EK::kTrue:
        case EK::kFalse: return {m_classes.BuiltIn("Boolean"), false};
        case EK::kNull:
        case EK::kUndefined:
        case EK::kSlashPath: return {};
        case EK::kName: return AnalyzeName(e, asCallee);
        case EK::kThis:
            if (!fn.isTopLevel) fn.usesThis = true;
            if (m_context.cls && !m_context.isStatic && !m_context.cls->isInterface) return {m_context.cls, false};
            return {};
        case EK::kSuper:
            if (!fn.isTopLevel) fn.usesSuper = true;
            if (m_context.cls && m_context.cls->super) return {m_context.cls->super, false};
            return {};
        case EK::kMember: return AnalyzeMember(e, asCallee);
        case EK::kIndex:
            AnalyzeExpr(*e.items[0]);
            AnalyzeExpr(*e.items[1]);
            return {};
        case EK::kCall: return AnalyzeCall(e);
        case EK::kNew: {
            Type callee = AnalyzeExpr(*e.items[0]);
            for (size_t i = 1; i < e.items.size(); ++i) AnalyzeExpr(*e.items[i]);
            if (callee.isClass) {
                if (callee.cls->isInterface)
                    throw VQAs2Error(e.where, "The interface '" + callee.cls->fullName + "' cannot be instantiated.");
                return {callee.cls, false};
            }
            return {};
        }
        case EK::kUnary: {
            Type operand = AnalyzeExpr(*e.items[0]);
            (void)operand;
            if (e.text == "!" || e.text == "delete") return {m_classes.BuiltIn("Boolean"), false};
            if (e.text == "typeof") return {m_classes.BuiltIn("String"), false};
            if (e.text == "void") return {};
            return {m_classes.BuiltIn("Number"), false};
        }
        case EK::kPostfix:
            AnalyzeExpr(*e.items[0]);
            return {m_classes.BuiltIn("Number"), false};
        case EK::kBinary:
        case EK::kLogical: return AnalyzeChain(e);
        case EK::kConditional:
            for (VQAs2ExprPtr& item : e.items) AnalyzeExpr(*item);
            return {};
        case EK::kAssign: {
            Type target = AnalyzeExpr(*e.items[0]);
            Type value = AnalyzeExpr(*e.items[1]);
            if (e.text == "=") {
                CheckAssign(target, value, e.where, "assignment");
                return value;
            }
            return target;
        }
        case EK::kArray:
            for (VQAs2ExprPtr& item : e.items) AnalyzeExpr(*item);
            return {m_classes.BuiltIn("Array"), false};
        case EK::kObject:
            for (VQAs2ExprPtr& item : e.items) AnalyzeExpr(*item);
            return {m_classes.BuiltIn("Object"), false};
        case EK::kFunction: {
            std::vector<VQAs2Function*> saved = m_functions;
            AnalyzeFunction(*e.function);
            m_functions = saved;
            return {m_classes.BuiltIn("Function"), false};
        }
        case EK::kComma: {
            Type last;
            for (VQAs2ExprPtr& item : e.items) last = AnalyzeExpr(*item);
            return last;
        }
    }
    return {};
}

VQAs2Analyzer::Type VQAs2Analyzer::AnalyzeChain(VQAs2Expr& e) {
    // An operator chain nests on its left as deep as it is long: walked without recursion.
    std::vector<VQAs2Expr*> spine;
    for (VQAs2Expr* node = &e; node->kind == EK::kBinary || node->kind == EK::kLogical; node = node->Item(0))
        spine.push_back(node);
    Type left = AnalyzeExpr(*spine.back()->Item(0));
    for (size_t i = spine.size(); i-- > 0;) {
        const VQAs2Expr& node = *spine[i];
        Type right = AnalyzeExpr(*node.Item(1));
        left = node.kind == EK::kLogical ? Type() : BinaryType(node.text, left, right);
    }
    return left;
}

VQAs2Analyzer::Type VQAs2Analyzer::BinaryType(const std::string& op, const Type& left, const Type& right) const {
    if (op == "+") {
        auto is = [](const Type& t, const char* name) { return t.cls && !t.isClass && t.cls->fullName == name; };
        if (is(left, "String") || is(right, "String")) return {m_classes.BuiltIn("String"), false};
        if (is(left, "Number") && is(right, "Number")) return {m_classes.BuiltIn("Number"), false};
        return {};
    }
    if (op == "add") return {m_classes.BuiltIn("String"), false};
    if (op == "==" || op == "!=" || op == "===" || op == "!==" || op == "<" || op == ">" || op == "<=" || op == ">=" ||
        op == "instanceof" || op == "eq" || op == "ne" || op == "lt" || op == "gt" || op == "le" || op == "ge")
        return {m_classes.BuiltIn("Boolean"), false};
    return {m_classes.BuiltIn("Number"), false};
}

void VQAs2Analyzer::NoteClass(const VQAs2Class* cls) {
    m_classes.MarkUsed(cls);
    if (m_initDependencies && cls && cls != m_context.cls) m_initDependencies->push_back(cls);
}

VQAs2Analyzer::Type VQAs2Analyzer::AnalyzeName(VQAs2Expr& e, bool asCallee) {
    VQAs2Function& fn = Current();
    const std::string& name = e.text;
    bool outer = false, timeline = false;
    if (VQAs2VarInfo* local = FindLocal(name, outer, timeline)) {
        e.var = local;
        e.nameKind = timeline ? VQAs2NameKind::kGlobal : VQAs2NameKind::kLocal;
        return {local->type, false};
    }
    const VQAs2Class* cls = m_context.cls;
    if (cls && !cls->isInterface) {
        const VQAs2Class* owner = nullptr;
        if (const VQAs2Member* m = VQAs2ClassTable::FindMember(cls, name, false, &owner)) {
            if (m_context.isStatic)
                throw VQAs2Error(e.where, "Instance variables cannot be accessed in static functions.");
            e.nameKind = VQAs2NameKind::kInstanceMember;
            e.owner = owner;
            if (!fn.isTopLevel) fn.usesThis = true;
            return MemberType(*m, owner, asCallee);
        }
        if (const VQAs2Member* m = VQAs2ClassTable::FindMember(cls, name, true, &owner)) {
            e.nameKind = VQAs2NameKind::kStaticMember;
            e.owner = owner;
            NoteClass(owner);
            return MemberType(*m, owner, asCallee);
        }
        if (!m_context.isStatic && VQAs2ClassTable::IsBuiltInMember(cls, name)) {
            e.nameKind = VQAs2NameKind::kInstanceMember;
            if (!fn.isTopLevel) fn.usesThis = true;
            return {};
        }
    }
    if (const VQAs2Class* named = ResolveClassName(name, e.where)) {
        e.nameKind = VQAs2NameKind::kClass;
        e.classRef = named;
        NoteClass(named);
        return {named, true};
    }
    e.nameKind = VQAs2NameKind::kGlobal;
    e.dottedPath = name;
    if (!fn.isTopLevel) {
        if (name == "arguments") fn.usesArguments = true;
        else if (name == "_root") fn.usesRoot = true;
        else if (name == "_parent") fn.usesParent = true;
        else if (name == "_global") fn.usesGlobal = true;
    }
    if (name == "newline") return {m_classes.BuiltIn("String"), false};
    return {};
}

VQAs2Analyzer::Type VQAs2Analyzer::MemberType(const VQAs2Member& member, const VQAs2Class* owner, bool asCallee) {
    Context saved = m_context;
    m_context.imports = owner->imports;
    m_context.package = owner->packageName;
    Type type;
    if (member.kind == VQAs2Member::kVar) {
        type = {ResolveType(member.type), false};
    } else if (member.function->accessor == VQAs2Accessor::kGetter) {
        type = {ResolveType(member.function->returnType), false};
    } else if (member.function->accessor == VQAs2Accessor::kSetter) {
        // A property with a setter only: the setter's parameter gives its type; its getter,
        // when declared after it, is found under the same name.
        const VQAs2Member* getter = nullptr;
        for (const VQAs2Member& m : owner->members)
            if (m.name == member.name && m.function && m.function->accessor == VQAs2Accessor::kGetter) getter = &m;
        type = {ResolveType(getter ? getter->function->returnType : member.function->params[0].type), false};
    } else if (asCallee) {
        const VQAs2Class* returns = ResolveType(member.function->returnType);
        type = {returns && returns->fullName == "Void" ? nullptr : returns, false};
    } else {
        type = {m_classes.BuiltIn("Function"), false};
    }
    m_context = saved;
    return type;
}

void VQAs2Analyzer::CheckAccess(const VQAs2Member& member, const VQAs2Class* owner, const VQAs2Location& where) {
    if (!member.isPrivate) return;
    if (m_context.cls && VQAs2ClassTable::IsSubtype(m_context.cls, owner)) return;
    throw VQAs2Error(where, "The member is private and cannot be accessed.");
}

VQAs2Analyzer::Type VQAs2Analyzer::AnalyzeMember(VQAs2Expr& e, bool asCallee) {
    VQAs2Expr& object = *e.items[0];
    Type base = AnalyzeExpr(object);
    const std::string& name = e.text;
    auto missing = [&](const VQAs2Class*) -> Type {
        throw VQAs2Error(e.where, asCallee ? "There is no method with the name '" + name + "'."
                                           : "There is no property with the name '" + name + "'.");
    };
    if (base.isClass) {
        const VQAs2Class* cls = base.cls;
        if (cls->IsBuiltIn()) return {};
        const VQAs2Class* owner = nullptr;
        if (const VQAs2Member* m = VQAs2ClassTable::FindMember(cls, name, true, &owner)) {
            CheckAccess(*m, owner, e.where);
            return MemberType(*m, owner, asCallee);
        }
        if (VQAs2ClassTable::IsClosed(cls) && !IsFunctionMember(name)) return missing(cls);
        return {};
    }
    if (!object.dottedPath.empty() && object.nameKind != VQAs2NameKind::kClass) {
        std::string path = object.dottedPath + "." + name;
        if (const VQAs2Class* named = m_classes.Find(path, e.where)) {
            e.classRef = named;
            NoteClass(named);
            return {named, true};
        }
        e.dottedPath = path;
        return {};
    }
    const VQAs2Class* cls = base.cls;
    if (!cls || cls->IsBuiltIn()) return {};
    const VQAs2Class* owner = nullptr;
    if (const VQAs2Member* m = VQAs2ClassTable::FindMember(cls, name, false, &owner)) {
        CheckAccess(*m, owner, e.where);
        // The superclass's get and set functions are called directly, with this.
        if (object.kind == EK::kSuper && m->function && m->function->accessor != VQAs2Accessor::kNone)
            e.superAccessor = true;
        return MemberType(*m, owner, asCallee);
    }
    if (VQAs2ClassTable::FindMember(cls, name, true))
        throw VQAs2Error(e.where, "Static members can only be accessed directly through classes.");
    if (VQAs2ClassTable::IsClosed(cls) && !VQAs2ClassTable::IsObjectMember(name)) return missing(cls);
    return {};
}

VQAs2Analyzer::Type VQAs2Analyzer::AnalyzeCall(VQAs2Expr& e) {
    VQAs2Expr& callee = *e.items[0];
    Type type = AnalyzeExpr(callee, true);
    for (size_t i = 1; i < e.items.size(); ++i) AnalyzeExpr(*e.items[i]);
    VQAs2Function& fn = Current();
    if (callee.kind == EK::kName && callee.nameKind == VQAs2NameKind::kGlobal && !callee.var &&
        callee.text == "eval" && !fn.isTopLevel)
        fn.usesEval = true;
    if (callee.kind == EK::kSuper) fn.callsSuper = true;
    if (type.isClass) {
        const VQAs2Class* cls = type.cls;
        if (cls->IsBuiltIn() && IsConversionFunction(cls)) return {cls, false};
        if (e.items.size() != 2) {
            if (cls->IsBuiltIn()) return {};
            throw VQAs2Error(e.where, "A type cast needs exactly one value.");
        }
        e.isCast = true;
        return {cls, false};
    }
    if (callee.kind == EK::kMember || callee.kind == EK::kName) return type;
    return {};
}

void VQAs2Analyzer::CheckAssign(const Type& to, const Type& from, const VQAs2Location& where, const char* what) {
    if (!to.cls || !from.cls || to.isClass || from.isClass) return;
    if (VQAs2ClassTable::IsSubtype(from.cls, to.cls)) return;
    // The player's classes are checked against each other only where values are plainly
    // of another kind (a number where a string is expected).
    if (from.cls->IsBuiltIn() && to.cls->IsBuiltIn() && !IsStrictBuiltIn(from.cls) && !IsStrictBuiltIn(to.cls)) return;
    if (std::string(what) == "return")
        throw VQAs2Error(where, "The expression returned must match the function's return type.");
    throw VQAs2Error(where, "Type mismatch in assignment statement: found " + from.cls->fullName + " where " +
                                to.cls->fullName + " is required.");
}
