#include "presentation/natives/VQRenderActionMovieClipEx.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <typeinfo>
#include <vector>

#include "foundation/memory/VQPrefetch.h"
#include "player/core/VQRenderer.h"
#include "player/display/VQRenderDisplayList.h"
#include "swf/core/VQRenderDefinition.h"
#include "presentation/natives/VQPresentationNatives_p.h"
#include "script/exec/VQActionCalls.h"
#include "script/player/VQActionInterval.h"
#include "script/value/VQActionHeap.h"

namespace {
char16_t FoldAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; }

// Transform names match ignoring the case of ASCII letters, as script names do.
VQString FoldTransformName(const VQString& name) {
    VQString folded(name);
    for (int i = 0; i < folded.GetLength(); ++i)
        if (const char16_t c = folded[i]; FoldAscii(c) != c) folded.SetAt(i, FoldAscii(c));
    return folded;
}

// The key of a new record: records of the same name share one buffer (within a thread, as
// a text's count is not atomic), so that the count that every step's argument (the key)
// moves stays in one cache line however many clips run a transform of that name. The
// last few names are kept, the latest first.
VQString SharedTransformKey(const VQString& folded) {
    constexpr size_t kKept = 8;
    thread_local std::vector<VQString> t_keys;
    for (size_t i = 0; i < t_keys.size(); ++i)
        if (t_keys[i] == folded) {
            std::rotate(t_keys.begin(), t_keys.begin() + std::ptrdiff_t(i), t_keys.begin() + std::ptrdiff_t(i) + 1);
            return t_keys.front();
        }
    if (t_keys.size() == kKept) t_keys.pop_back();
    t_keys.insert(t_keys.begin(), folded);
    return folded;
}

// Whether name folds to the stored (folded) name; nothing is allocated, as every step of
// every running transform looks its record up. A name in the key's own buffer (what the
// step timer passes) matches before the key's length or characters are read.
bool MatchesFoldedName(const VQString& folded, const VQString& name) {
    const char16_t* a = folded.c_str();
    const char16_t* b = name.c_str();
    if (a == b) return true;
    const int length = name.GetLength();
    if (folded.GetLength() != length) return false;
    for (int i = 0; i < length; ++i)
        if (a[i] != FoldAscii(b[i])) return false;
    return true;
}
}  // namespace

VQRenderActionMovieClipEx::VQRenderActionMovieClipEx(VQRenderer* player) : VQPlayerMovieClip(player) {}

VQRenderActionMovieClipEx* VQRenderActionMovieClipEx::Create(VQRenderer* player, VQRenderActionButton* parent,
                                                             const VQRenderPlaceObject& placement,
                                                             VQRenderDictionary* dictionary) {
    auto* clip = VQGetActionHeap().Adopt(new VQRenderActionMovieClipEx(player), player);
    clip->InitFromPlacement(parent, placement, dictionary);
    clip->m_displayFlags |= kLoadPending;
    return clip;
}

VQRenderActionMovieClipEx* VQRenderActionMovieClipEx::CreateDetached(VQRenderer* player) {
    VQRenderPlaceObject placement;
    return Create(player, nullptr, placement, nullptr);
}

VQRenderActionMovieClipEx::~VQRenderActionMovieClipEx() { DropTransforms(); }

void VQRenderActionMovieClipEx::DropTransforms() {
    // The records go before their parameter objects are let go: a parameter object's
    // release may run no script, but keep the table empty while it happens.
    std::unique_ptr<VQTransformRecord> records = std::move(m_transforms);
    records.reset();
}

void VQRenderActionMovieClipEx::Clear() {
    DropTransforms();
    VQPlayerMovieClip::Clear();
}

void VQRenderActionMovieClipEx::VisitReferences(VQActionReferenceVisitor& visitor) {
    VQPlayerMovieClip::VisitReferences(visitor);
    for (VQTransformRecord* record = m_transforms.get(); record; record = record->next.get())
        record->parameters.VisitReferences(visitor);
}

VQRenderActionMovieClipEx* VQRenderActionMovieClipEx::From(VQRenderActionObject* value) {
    VQRenderActionMovieClip* clip = VQAsMovieClip(value);
    return clip ? dynamic_cast<VQRenderActionMovieClipEx*>(clip) : nullptr;
}

std::unique_ptr<VQTransformRecord>* VQRenderActionMovieClipEx::FindTransformLink(const VQString& name) {
    std::unique_ptr<VQTransformRecord>* link = &m_transforms;
    while (*link && !MatchesFoldedName((*link)->name, name)) link = &(*link)->next;
    return link;
}

// offsetof of a class with virtual members is what both compilers give in declaration
// order (the display object's fields are laid out by the lines a frame reads).
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#endif
constexpr std::ptrdiff_t VQRenderActionMovieClipEx::TransformsOffset() {
    constexpr std::ptrdiff_t offset = offsetof(VQRenderActionMovieClipEx, m_transforms);
    // The stage that asks for the table head before the clip's type is known asks for the
    // clip's step line, which the frame's walk reads too.
    static_assert(offset / 64 == std::ptrdiff_t(offsetof(VQRenderActionMovieClipEx, m_clipFlags)) / 64,
                  "the transform table's head lies on the clip's step line");
    return offset;
}
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

void VQRenderActionMovieClipEx::PrefetchTransformStep(const VQActionInterval& interval, int stage) {
    const VQRenderActionObject* clip = interval.m_object.GetTarget();
    if (!clip) return;
    if (stage == 0) {
        // The type is not known yet: the line asked for is a step line only for an
        // extended clip, and a prefetch of any other address is harmless.
        VQPrefetch::Read(clip);
        VQPrefetch::Read(reinterpret_cast<const char*>(clip) + TransformsOffset());
        return;
    }
    // The type alone (the first line, asked for a stage before): a cast's walk over the
    // class tree would cost more than the fetch saves.
    if (typeid(*clip) != typeid(VQRenderActionMovieClipEx)) return;
    const auto* ex = static_cast<const VQRenderActionMovieClipEx*>(clip);
    if (const VQTransformRecord* record = ex->m_transforms.get()) {
        VQPrefetch::Read(record);
        VQPrefetch::Read(reinterpret_cast<const char*>(record) + 64);
    }
}

VQTransformRecord* VQRenderActionMovieClipEx::FindTransform(const VQString& name) const {
    return const_cast<VQRenderActionMovieClipEx*>(this)->FindTransformLink(name)->get();
}

void VQRenderActionMovieClipEx::AddTransform(const VQString& name, std::unique_ptr<VQTransformRecord> record) {
    std::unique_ptr<VQTransformRecord>* link = FindTransformLink(name);
    record->name = SharedTransformKey(FoldTransformName(name));
    record->serial = ++m_transformSerial;
    // A record of that name gives its place up (and is gone after the new one is in).
    std::unique_ptr<VQTransformRecord> replaced;
    if (*link) {
        record->next = std::move((*link)->next);
        replaced = std::move(*link);
    }
    *link = std::move(record);
}

std::unique_ptr<VQTransformRecord> VQRenderActionMovieClipEx::TakeTransform(const VQString& name) {
    std::unique_ptr<VQTransformRecord>* link = FindTransformLink(name);
    if (!*link) return nullptr;
    std::unique_ptr<VQTransformRecord> record = std::move(*link);
    *link = std::move(record->next);
    return record;
}

size_t VQRenderActionMovieClipEx::GetTransformCount() const {
    size_t count = 0;
    for (VQTransformRecord* record = m_transforms.get(); record; record = record->next.get()) ++count;
    return count;
}

VQRenderActionObject VQRenderActionMovieClipEx::CallThemeFunction(const VQString& name, bool flag) {
    if (!VQPresentationNativesCall::HasFunction(this, name.c_str(), false)) return VQRenderActionObject();
    VQRenderActionObject* analysis =
        VQRenderActionObject::NewHeapValue(GetOwner(), VQRenderActionObject(u"__VQAnalyzing__"));
    VQRenderActionObject held(analysis);
    analysis->SetMember(u"mActionID", VQRenderActionObject(int32_t(-1)));
    analysis->SetMember(u"__VQActionName__", VQRenderActionObject(name));
    const VQRenderActionObject arguments[2] = {held, VQRenderActionObject(flag)};
    VQPresentationNativesCall::CallHandler(this, name.c_str(), arguments, 2);
    return held;
}

VQRenderActionObject VQRenderActionMovieClipEx::CallClipFunction(const VQString& name,
                                                                 const VQRenderActionObject& value) {
    if (VQPresentationNativesCall::HasFunction(this, name.c_str(), false))
        VQPresentationNativesCall::CallHandler(this, name.c_str(), &value, 1);
    return value;
}

VQRenderActionMovieClipEx* VQRenderActionMovieClipEx::FindChildClip(const VQString& path,
                                                                    VQPlayerDisplayObject** extra) {
    return From(ResolveDottedPath(this, path, extra));
}

int32_t VQRenderActionMovieClipEx::GetUniqueInstanceId() {
    VQRenderActionObject value;
    if (!GetMember(u"mUniqueInstanceID", value)) return -1;
    const double number = value.ToNumber();
    if (!VQPresentationNativesCall::IsUsableNumber(number) || number >= 2147483648.0 || number < -2147483648.0)
        return -1;
    return int32_t(number);
}

namespace {

bool CountsAsNamedChild(const VQPlayerDisplayObject& child) {
    if (!child.IsMovieClip() || child.IsRemoved() || child.HasFlag(VQPlayerDisplayObject::kAutoNamed)) return false;
    const VQRenderDefinition* sprite = child.GetDefinition();
    return sprite && !sprite->GetLinkageName().IsEmpty();
}

// The first child of the list after the entry (from the head for null) that counts.
VQPlayerMovieClip* NextNamedChildAfter(VQRenderActionButton& parent, const VQPlayerDisplayObject* after) {
    VQRenderDisplayList::Entry* entry = parent.GetChildren().GetHead();
    if (after) {
        entry = parent.GetChildren().FindInstance(after);
        if (!entry) return nullptr;
        entry = entry->next;
    }
    for (; entry; entry = entry->next)
        if (entry->instance && CountsAsNamedChild(*entry->instance))
            return static_cast<VQPlayerMovieClip*>(entry->instance);
    return nullptr;
}

// Descends through first counting children to a leaf; iterative, so deep nesting that a
// theme makes cannot exhaust the stack.
VQPlayerMovieClip* FirstNamedLeaf(VQPlayerMovieClip* clip) {
    while (VQPlayerMovieClip* child = NextNamedChildAfter(*clip, nullptr)) clip = child;
    return clip;
}

}  // namespace

VQRenderActionMovieClipEx* VQRenderActionMovieClipEx::GetFirstNamedChild(VQPlayerMovieClip* clip) {
    return clip ? From(FirstNamedLeaf(clip)) : nullptr;
}

VQRenderActionMovieClipEx* VQRenderActionMovieClipEx::GetNextNamedChild(VQPlayerMovieClip* clip,
                                                                        VQPlayerDisplayObject* previous) {
    if (!clip || !previous || previous == clip) return nullptr;
    // The ancestors of previous up to clip: chain[0] is previous, chain.back() a direct
    // child of clip.
    std::vector<VQPlayerDisplayObject*> chain;
    for (VQPlayerDisplayObject* at = previous; at != clip; at = at->GetParent()) {
        if (!at) return nullptr;  // previous is not below clip
        chain.push_back(at);
    }
    // The deepest container first: the next counting sibling after the chain's member at
    // each level, then the level above.
    for (size_t i = 0; i < chain.size(); ++i) {
        if (VQPlayerMovieClip* sibling = NextNamedChildAfter(*chain[i]->GetParent(), chain[i]))
            return From(FirstNamedLeaf(sibling));
    }
    return nullptr;
}
