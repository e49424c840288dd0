// The init actions that define one class or interface, as the authoring tool lays them
// out (register 1 holds the class, register 2 its prototype):
//
//   if (!_global.a) _global.a = new Object();          one test per package level
//   if (!_global.a.b.C) {
//       _global.a.b.C = R1 = function (...) {...};     the constructor
//       R1 extends a.b.Base;                           SWF 7 on; before, prototype = new Base()
//       R2 = R1.prototype;
//       implements: ImplementsOp with every interface (those they extend too)
//       R2.method = function ...; R1.staticMethod = function ...;
//       R2.__get__p = function ...; R2.__set__p = function ...;
//       R2.field = value; R1.staticField = value;     fields that have an initial value
//       R2.addProperty("p", R2.__get__p, R2.__set__p);
//       ASSetPropFlags(a.b.C.prototype, null, 1);
//   }
//
// The names of this frame are pushed as inline texts; the code of the members' values
// and bodies uses the constant pool.

#include <functional>
#include <set>

#include "VQAs2Actions.h"
#include "VQAs2CodeGen.h"

namespace {
namespace Op = VQAs2Op;

void CollectInterfaces(const VQAs2Class* cls, std::vector<const VQAs2Class*>& out) {
    for (const VQAs2Class* iface : cls->interfaces) {
        bool seen = false;
        for (const VQAs2Class* c : out) seen = seen || c == iface;
        if (seen) continue;
        out.push_back(iface);
        CollectInterfaces(iface, out);
    }
}
}  // namespace

std::vector<uint8_t> VQAs2CodeGen::CompileClass(const VQAs2Class& cls) {
    VQAs2Function top;
    top.isTopLevel = true;
    // Registers 1 and 2 hold the class and its prototype, 3 the guard of a long class.
    return Block(top, {}, [&] { EmitClassDefinition(cls); });
}

void VQAs2CodeGen::EmitClassDefinition(const VQAs2Class& cls) {
    m_w->SetLocation(cls.where);
    std::vector<std::string> parts = VQAs2SplitPath(cls.fullName);
    // The package objects.
    for (size_t level = 1; level < parts.size(); ++level) {
        int skip = m_w->NewLabel();
        EmitGlobalPath(parts, level);
        Op(Op::kNot);
        Op(Op::kNot);
        m_w->If(skip);
        EmitGlobalPath(parts, level - 1);
        m_w->PushString(parts[level - 1], false);
        m_w->PushNumber(0);
        m_w->PushString("Object", false);
        Op(Op::kNewObject);
        Op(Op::kSetMember);
        m_w->Bind(skip);
    }
    // The definition is made of units (the constructor with its superclass and
    // interfaces, each member, each property, the hiding of the prototype), each written
    // whole; they are guarded together by one test, or, when together they are too long
    // for one branch to pass over, in groups by a flag kept in register 3.
    std::vector<std::vector<uint8_t>> units;
    auto unit = [&](const std::function<void()>& emit) {
        VQAs2ActionWriter writer(m_w->Pool());
        VQAs2ActionWriter* saved = m_w;
        m_w = &writer;
        emit();
        m_w = saved;
        units.push_back(writer.Finish());
    };
    if (cls.isInterface) {
        unit([&] {
            EmitGlobalPath(parts, parts.size() - 1);
            m_w->PushString(parts.back(), false);
            VQAs2Function empty;
            EmitFunction(empty, std::string(), &cls);
            Op(Op::kSetMember);
        });
    } else {
        unit([&] { EmitClassHead(cls); });
        EmitClassMembers(cls, unit);
    }
    size_t total = 0;
    for (const std::vector<uint8_t>& u : units) total += u.size();
    constexpr size_t kBranchReach = 32000;
    if (total <= kBranchReach) {
        int end = m_w->NewLabel();
        EmitGlobalPath(parts, parts.size());
        Op(Op::kNot);
        Op(Op::kNot);
        m_w->If(end);
        for (const std::vector<uint8_t>& u : units) m_w->Append(u);
        m_w->Bind(end);
        return;
    }
    EmitGlobalPath(parts, parts.size());
    m_w->StoreRegister(3);
    Op(Op::kPop);
    size_t i = 0;
    while (i < units.size()) {
        int skip = m_w->NewLabel();
        m_w->PushRegister(3);
        m_w->If(skip);
        size_t size = 0;
        do {
            size += units[i].size();
            m_w->Append(units[i]);
            ++i;
        } while (i < units.size() && size + units[i].size() <= kBranchReach);
        m_w->Bind(skip);
    }
}

void VQAs2CodeGen::EmitClassHead(const VQAs2Class& cls) {
    std::vector<std::string> parts = VQAs2SplitPath(cls.fullName);
    EmitGlobalPath(parts, parts.size() - 1);
    m_w->PushString(parts.back(), false);
    VQAs2Function* constructor = nullptr;
    for (const VQAs2Member& m : cls.members)
        if (m.function && m.function->isConstructor) constructor = m.function.get();
    EmitFunction(*constructor, std::string(), &cls);
    m_w->StoreRegister(1);
    Op(Op::kSetMember);

    const VQAs2Class* super = cls.super && cls.super->fullName != "Object" ? cls.super : nullptr;
    if (super && m_version >= 7) {
        m_w->PushRegister(1);
        EmitClassPath(super->fullName, false);
        Op(Op::kExtends);
    }
    if (super && m_version < 7) {
        // Before Extends: the prototype is an instance of the superclass.
        EmitGlobalPath(parts, parts.size());
        m_w->PushString("prototype", false);
        m_w->PushNumber(0);
        std::vector<std::string> superParts = VQAs2SplitPath(super->fullName);
        if (superParts.size() == 1) {
            m_w->PushString(super->fullName, false);
            Op(Op::kNewObject);
        } else {
            EmitClassPath(super->fullName.substr(0, super->fullName.size() - superParts.back().size() - 1), false);
            m_w->PushString(superParts.back(), false);
            Op(Op::kNewMethod);
        }
        m_w->StoreRegister(2);
        Op(Op::kSetMember);
    } else {
        m_w->PushRegister(1);
        m_w->PushString("prototype", false);
        Op(Op::kGetMember);
        m_w->StoreRegister(2);
        Op(Op::kPop);
    }
    std::vector<const VQAs2Class*> interfaces;
    CollectInterfaces(&cls, interfaces);
    if (!interfaces.empty() && m_version >= 7) {
        for (const VQAs2Class* iface : interfaces) EmitClassPath(iface->fullName, false);
        m_w->PushNumber(double(interfaces.size()));
        m_w->PushRegister(1);
        Op(Op::kImplementsOp);
    }
}

void VQAs2CodeGen::EmitClassMembers(const VQAs2Class& cls, const std::function<void(const std::function<void()>&)>& unit) {
    // Methods and accessors, then fields with initial values.
    for (const VQAs2Member& m : cls.members) {
        if (m.kind != VQAs2Member::kFunction || m.function->isConstructor) continue;
        VQAs2Function& fn = *m.function;
        std::string name = fn.accessor == VQAs2Accessor::kGetter   ? "__get__" + m.name
                           : fn.accessor == VQAs2Accessor::kSetter ? "__set__" + m.name
                                                                   : m.name;
        unit([&] {
            m_w->SetLocation(m.where);
            m_w->PushRegister(m.isStatic ? 1 : 2);
            m_w->PushString(name, false);
            EmitFunction(fn, std::string(), &cls);
            Op(Op::kSetMember);
        });
    }
    for (const VQAs2Member& m : cls.members) {
        if (m.kind != VQAs2Member::kVar || !m.init) continue;
        unit([&] {
            m_w->SetLocation(m.where);
            m_w->PushRegister(m.isStatic ? 1 : 2);
            m_w->PushString(m.name, false);
            EmitExpr(*m.init, true);
            Op(Op::kSetMember);
        });
    }
    // Properties: one addProperty per name, in the order the names first appear.
    std::set<std::pair<std::string, bool>> done;
    for (const VQAs2Member& m : cls.members) {
        if (m.kind != VQAs2Member::kFunction || m.function->accessor == VQAs2Accessor::kNone) continue;
        if (!done.insert({m.name, m.isStatic}).second) continue;
        bool hasGetter = false, hasSetter = false;
        for (const VQAs2Member& other : cls.members) {
            if (other.kind != VQAs2Member::kFunction || other.name != m.name || other.isStatic != m.isStatic) continue;
            hasGetter = hasGetter || other.function->accessor == VQAs2Accessor::kGetter;
            hasSetter = hasSetter || other.function->accessor == VQAs2Accessor::kSetter;
        }
        unit([&] {
            int holder = m.isStatic ? 1 : 2;
            m_w->SetLocation(m.where);
            if (hasSetter) {
                m_w->PushRegister(holder);
                m_w->PushString("__set__" + m.name, false);
                Op(Op::kGetMember);
            } else {
                m_w->PushNull();  // read-only
            }
            if (hasGetter) {
                m_w->PushRegister(holder);
                m_w->PushString("__get__" + m.name, false);
                Op(Op::kGetMember);
            } else {
                VQAs2Function empty;
                EmitFunction(empty, std::string(), &cls);  // write-only: reads give undefined
            }
            m_w->PushString(m.name, false);
            m_w->PushNumber(3);
            m_w->PushRegister(holder);
            m_w->PushString("addProperty", false);
            Op(Op::kCallMethod);
            Op(Op::kPop);
        });
    }
    // The prototype's members are hidden from for..in.
    unit([&] {
        m_w->PushNumber(1);
        m_w->PushNull();
        EmitClassPath(cls.fullName, false);
        m_w->PushString("prototype", false);
        Op(Op::kGetMember);
        m_w->PushNumber(3);
        m_w->PushString("ASSetPropFlags", false);
        Op(Op::kCallFunction);
        Op(Op::kPop);
    });
}
