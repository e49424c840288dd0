// The display object's life, names, properties and setters, the timeline placement,
// removal and dragging. Bounds and invalidation are in VQPlayerDisplayObjectBounds.cpp,
// drawing in VQPlayerDisplayObjectDraw.cpp.

#include "player/display/VQPlayerDisplayObject.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "foundation/memory/VQPrefetch.h"
#include "player/core/VQRenderer.h"
#include "player/display/VQPlayerMovieClip.h"
#include "player/display/VQRectMath.h"
#include "player/display/VQRenderActionButton.h"
#include "player/display/VQRenderDisplayList.h"
#include "render/filters/VQRenderSurfaceFilter.h"
#include "script/exec/VQActionCalls.h"
#include "script/value/VQActionHeap.h"
#include "script/value/VQActionNames.h"
#include "script/value/VQRenderActionVariable.h"
#include "swf/core/VQRenderDefinition.h"
#include "swf/core/VQRenderDictionary.h"

namespace {
// Smallest difference the setters take as a change, in pixels, percent or degrees: writing
// 100.000005 over a scale of 100 does nothing.
constexpr double kEpsilon = 0.00001;

// A double as a 32-bit integer: truncated, clamped to the range, NaN as 0.
int32_t ClampToInt32(double v) {
    // Casting a NaN or a value out of range is undefined in C++, so both are sorted out before the
    // cast: 3e9 gives 2147483647, -7.9 gives -7.
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return int32_t(v);
}

// A double rounded to a 16.16 value, clamped.
int32_t ToFixed(double v) { return ClampToInt32(std::round(v * 65536.0)); }
}  // namespace

// Follows a reference first. The result is null for null, for a value that is no display object
// and for a display object that is not the player's, so callers can test the result alone.
VQPlayerDisplayObject* VQAsPlayerObject(VQRenderActionObject* value) {
    if (!value) return nullptr;
    VQRenderActionObject* target = value->Dereference();
    if (!VQAsDisplayObject(target)) return nullptr;
    return dynamic_cast<VQPlayerDisplayObject*>(target);
}

// The lines a frame reads of an instance, which starts at a line (its fields are in
// declaration order: offsetof of a class with virtual members is what both compilers
// give): what the walk reads besides the base classes' fields lies on the second line,
// what a move reads before it writes on the two after it. The walk asks ahead for the
// first two.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#endif
void VQPlayerDisplayObject::CheckLayout() {
    constexpr auto line = [](std::size_t offset) { return offset / kCacheLine; };
    static_assert(line(offsetof(VQPlayerDisplayObject, m_ownerList)) == 1 &&
                      line(offsetof(VQPlayerDisplayObject, m_definition) + sizeof(m_definition) - 1) == 1,
                  "what a frame's walk reads of an instance lies on its second line");
    static_assert(line(offsetof(VQPlayerDisplayObject, m_player)) == 2 &&
                      line(offsetof(VQPlayerDisplayObject, m_invalidBounds) + sizeof(m_invalidBounds) - 1) == 3,
                  "what a move reads before it writes lies on the instance's third and fourth lines");
}
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

// CheckLayout counts lines from the start of the object, which matches the memory only when the
// object itself starts a line.
void* VQPlayerDisplayObject::operator new(std::size_t size) { return AllocateLineAligned(size); }

void VQPlayerDisplayObject::operator delete(void* object, std::size_t size) noexcept { FreeLineAligned(object, size); }

// Counts the instance in its player. The count goes down again as the instance is retired, or in
// Clear for one that was not removed.
VQPlayerDisplayObject::VQPlayerDisplayObject(VQActionValueType type, VQRenderer* player)
    : VQRenderActionMovieClip(type), m_player(player) {
    if (m_player) ++m_player->m_instanceCount;
}

VQPlayerDisplayObject* VQPlayerDisplayObject::Create(VQRenderer* player, VQRenderActionButton* parent,
                                                     const VQRenderPlaceObject& placement,
                                                     VQRenderDictionary* dictionary) {
    auto* instance = VQGetActionHeap().Adopt(new VQPlayerDisplayObject(kActionDisplayObject, player), player);
    instance->InitFromPlacement(parent, placement, dictionary);
    return instance;
}

namespace {
// The placement an instance without a kept event placement reads as.
const VQRenderPlaceObject& DefaultPlacement() {
    static const VQRenderPlaceObject placement;
    return placement;
}

// Whether the placement carries anything a clip event, a key or a duplicate reads from
// it that a default placement does not have (what Duplicate sets itself is left out).
bool CarriesEventData(const VQRenderPlaceObject& placement) {
    // SetEventPlacement throws away what this does not report. A placement field that is to be
    // read through GetEventPlacement must therefore be compared here too, or it reads as the
    // default.
    const VQRenderPlaceObject& plain = DefaultPlacement();
    return placement.HasAnyClipActions() || !placement.GetFilters().empty() ||
           placement.GetBlendMode() != plain.GetBlendMode() || !placement.GetClassName().IsEmpty() ||
           placement.GetCacheAsBitmap() != plain.GetCacheAsBitmap() || placement.GetVisible() != plain.GetVisible() ||
           placement.GetBackgroundColor() != plain.GetBackgroundColor() ||
           placement.GetTagCode() != plain.GetTagCode();
}
}  // namespace

// The reference is to the shared default or to the instance's own copy, which SetEventPlacement
// can free, so it is not to be kept across that call.
const VQRenderPlaceObject& VQPlayerDisplayObject::GetEventPlacement() const {
    return m_eventPlacement ? *m_eventPlacement : DefaultPlacement();
}

void VQPlayerDisplayObject::SetEventPlacement(const VQRenderPlaceObject& placement) {
    // m_hasEventPlacement changes together with m_eventPlacement. A plain placement frees the
    // copy; otherwise an existing copy is overwritten in place.
    if (!CarriesEventData(placement)) {
        m_eventPlacement.reset();
        m_hasEventPlacement = false;
        return;
    }
    if (!m_eventPlacement) m_eventPlacement = std::make_unique<VQRenderPlaceObject>();
    m_hasEventPlacement = true;
    m_eventPlacement->Assign(placement);
}

void VQPlayerDisplayObject::InitFromPlacement(VQRenderActionButton* parent, const VQRenderPlaceObject& placement,
                                              VQRenderDictionary* dictionary) {
    // The order counts: matrix and colour are taken from the placement first, because
    // UpdateCachedProperties works out position, scale, rotation and alpha from m_matrix and
    // m_colorTransform. The parent pointer is not counted; Detach and Clear reset it.
    m_placement.Assign(placement);
    m_matrix = m_placement.GetMatrix();
    UpdateDrawsThroughCache();
    SetEventPlacement(placement);
    m_parent = parent;
    SetDictionary(dictionary);
    m_colorTransform = m_placement.GetColorTransform();
    m_colorTransform.UpdateIdentityFlag();
    ComputeFilterMargin();
    UpdateCachedProperties();
    // A child shows its parent's url as it is (it is already in its url form).
    if (parent && parent->m_hasUrl) {
        // Copied as it stands, since SetUrl would convert it a second time, with another prefix in
        // front and the colon of the first turned into a bar.
        m_url = parent->m_url;
        m_hasUrl = true;
    }
    // The class prototype of the instance's kind, as an own member, so that writes reach
    // the accessors on it (the SWF properties) as reads do.
    if (m_player)
        if (VQRenderActionObject* prototype = m_player->GetTypePrototype(GetType()))
            SetMember(VQActionName::Proto(), VQRenderActionObject(prototype), kMemberHidden);
}

VQPlayerDisplayObject::~VQPlayerDisplayObject() { VQPlayerDisplayObject::Clear(); }

// May run before the destructor and again from it: the pointers are reset as they are released,
// and the null m_player left by the first run keeps the instance count from going down twice.
void VQPlayerDisplayObject::Clear() {
    SetDefinition(nullptr);
    if (m_dictionary) {
        VQRenderDictionary* dictionary = m_dictionary;
        m_dictionary = nullptr;
        dictionary->Release();
    }
    VQDeleteRasterFillStyles(m_renderObject);
    m_renderObject = nullptr;
    m_cache.reset();
    m_filters.clear();
    UpdateDrawsThroughCache();
    m_mask = nullptr;
    m_dropTarget.SetUndefined();
    SetScriptMask(nullptr);
    m_parent = nullptr;
    VQRenderActionMovieClip::Clear();
    // Torn down: nothing reaches the player from here on (it may be gone before this
    // value is). A removed instance left the count when it was retired.
    if (m_player && !IsRemoved()) --m_player->m_instanceCount;
    m_player = nullptr;
}

void VQPlayerDisplayObject::VisitReferences(VQActionReferenceVisitor& visitor) {
    VQRenderActionMovieClip::VisitReferences(visitor);
    m_dropTarget.VisitReferences(visitor);
}

const char16_t* VQPlayerDisplayObject::TypeOf() const {
    return GetType() == kActionMovieClip ? u"movieclip" : u"object";
}

// ---- names, paths and relations ----

bool VQPlayerDisplayObject::IsGone() const {
    // A removed instance may still be in use. It is not gone while it is kept for unload, or while
    // it has a parent and something to run for event 2: a clip action or, for a movie clip, an
    // onUnload handler. Once Detach has taken the parent away, it is gone.
    if (!IsRemoved()) return false;
    if (HasFlag(kKeptForUnload)) return false;
    if (!m_parent) return true;
    if (GetClipAction(2)) return false;
    auto* button = dynamic_cast<VQRenderActionButton*>(const_cast<VQPlayerDisplayObject*>(this));
    return !button || GetType() != kActionMovieClip || button->FindHandler(2, u"onUnload").IsUndefined();
}

void VQPlayerDisplayObject::GetPath(VQString& out) const {
    // Only the instance itself decides: a child's unload handler still sees the path
    // through its removed ancestors.
    if (IsGone()) out.Empty();
    else AppendPath(out);
}

void VQPlayerDisplayObject::AppendPath(VQString& out) const {
    // Goes up to the top first and adds names on the way back: for item in menu in a root named r,
    // out becomes r, r.menu, then r.menu.item. The top assigns instead of appending, so what out
    // held before is lost.
    if (m_parent) {
        m_parent->AppendPath(out);
        out += u".";
        out += GetName();
    } else {
        out = GetName();
    }
}

VQPlayerDisplayObject* VQPlayerDisplayObject::GetMovieRootInstance() {
    // The dictionary tells which movie the instance belongs to, so content loaded into a clip can
    // find the root of its own movie and not the top of the tree. Without such a root the topmost
    // ancestor serves; the guard ends the climb after 100000 steps.
    if (m_player && m_dictionary)
        if (VQPlayerDisplayObject* root = m_player->GetMovieRootObject(m_dictionary)) return root;
    VQPlayerDisplayObject* top = this;
    for (int guard = 0; top->m_parent && guard < 100000; ++guard) top = top->m_parent;
    return top;
}

VQRenderActionObject* VQPlayerDisplayObject::GetMovieRootObject() { return GetMovieRootInstance(); }

VQRenderDisplayServices* VQPlayerDisplayObject::GetMovieRoot() { return GetMovieRootInstance(); }

VQRenderActionMovieClip* VQPlayerDisplayObject::GetParentClip() const { return VQAsMovieClip(m_parent); }

VQRenderPlayerServices* VQPlayerDisplayObject::GetPlayer() { return m_player; }

VQString VQPlayerDisplayObject::GetSymbolName() const {
    if (!m_definition) return VQString();
    return m_definition->GetExportName().IsEmpty() ? m_definition->GetLinkageName() : m_definition->GetExportName();
}

VQRenderDefinition* VQPlayerDisplayObject::FindCharacterById(int32_t id) {
    return m_dictionary ? m_dictionary->GetDefinition(id) : nullptr;
}

VQRenderDefinition* VQPlayerDisplayObject::FindCharacterByName(const VQString& name) {
    return m_dictionary ? m_dictionary->FindByName(name) : nullptr;
}

// An instance counts as its own descendant.
bool VQPlayerDisplayObject::IsDescendantOf(const VQPlayerDisplayObject* instance) const {
    for (const VQPlayerDisplayObject* o = this; o; o = o->m_parent)
        if (o == instance) return true;
    return false;
}

bool VQPlayerDisplayObject::IsDragged() const {
    for (const VQPlayerDisplayObject* o = this; o; o = o->m_parent)
        if (o->HasFlag(kDragging)) return true;
    return false;
}

// Goes by the visible flags alone; an alpha of 0 still counts as visible.
bool VQPlayerDisplayObject::IsVisibleInChain() const {
    for (const VQPlayerDisplayObject* o = this; o; o = o->m_parent)
        if (!o->m_visible) return false;
    return true;
}

void VQPlayerDisplayObject::SetName(const VQString& name) {
    if (m_parent) {
        // old refers to the name inside m_placement, so the member under it has to go before
        // SetInstanceName replaces the text. It is removed only while it still points at this
        // instance: a script or a sibling may have taken the name over.
        const VQString& old = GetName();
        if (!old.IsEmpty()) {
            VQRenderActionVariable* member = m_parent->FindOwnMember(VQRenderActionObject(old));
            if (member && member->m_value.GetTarget() == this) m_parent->RemoveMemberRecord(member);
        }
    }
    m_placement.SetInstanceName(name);
    if (m_parent && !name.IsEmpty()) m_parent->SetMember(VQRenderActionObject(name), VQRenderActionObject(this), 0);
}

// Takes a raw path: C:\a b-c.swf gives C|/a%20b%2Dc.swf after the prefix. Null forgets the url,
// and property 15 then reads undefined.
void VQPlayerDisplayObject::SetUrl(const VQString* url) {
    if (!url) {
        m_hasUrl = false;
        m_url.Empty();
        return;
    }
    VQString text(u"file:///");
    for (int i = 0; i < url->GetLength(); ++i) {
        const char16_t c = (*url)[i];
        switch (c) {
        case u':': text += u'|'; break;
        case u' ': text += u"%20"; break;
        case u'\\': text += u'/'; break;
        case u'-': text += u"%2D"; break;
        default: text += c; break;
        }
    }
    m_url = text;
    m_hasUrl = true;
}

void VQPlayerDisplayObject::SetDictionary(VQRenderDictionary* dictionary) {
    if (dictionary == m_dictionary) return;
    if (dictionary) dictionary->AddRef();
    VQRenderDictionary* old = m_dictionary;
    m_dictionary = dictionary;
    if (old) old->Release();
}

bool VQPlayerDisplayObject::SetDefinition(VQRenderDefinition* definition) {
    // Answers whether the definition changed, by which ApplyPlaceObject knows that a new character
    // came in. The lock lasts as long as the definition is in m_definition. Null leaves the
    // character id in the placement as it was.
    if (definition == m_definition) return false;
    if (m_definition) {
        VQDeleteRasterFillStyles(m_renderObject);
        m_renderObject = nullptr;
        m_renderObjectLength = 0;
        VQRenderDefinition* old = m_definition;
        m_definition = nullptr;
        old->Unlock();
    }
    m_definition = definition;
    if (definition) {
        m_placement.SetCharacterId(definition->GetId());
        definition->Lock();
    }
    return true;
}

// ---- the SWF property table ----

namespace {
// Whether the prototype chain of an object holds a member of that name (bounded as the
// lookups bound it).
bool ChainHasMember(const VQRenderActionObject* object, const VQRenderActionObject& name) {
    // The search starts at the prototype, since the caller looks at the object itself. It ends
    // without a match at a missing link, at a link holding a plain undefined value, or after 256
    // links, which stops a circular chain.
    constexpr int kMaxLinks = 256;
    for (int links = 0; links < kMaxLinks; ++links) {
        const VQRenderActionVariable* link = object->FindOwnProtoMember();
        if (!link) return false;
        object = link->m_value.Dereference();
        if (object->GetType() == kActionUndefined && !object->IsCounted()) return false;
        if (object->FindOwnMember(name)) return true;
    }
    return false;
}
}  // namespace

bool VQPlayerDisplayObject::SetMember(const VQRenderActionObject& name, const VQRenderActionObject& value,
                                      uint32_t flags) {
    // Lets a write to an SWF property such as _x reach the instance even when its prototype chain
    // no longer leads to the prototype of its type, for instance after a script replaced
    // __proto__. A member of that name on the instance or its chain takes precedence and goes
    // through the base class.
    VQActionPlayer* owner = GetEffectiveOwner();
    VQRenderActionObject* typePrototype = owner ? owner->GetTypePrototype(GetType()) : nullptr;
    const VQRenderActionVariable* shared = typePrototype ? typePrototype->FindOwnMember(name) : nullptr;
    if (shared && shared->m_value.GetType() == kActionNativeAccessor && !FindOwnMember(name) &&
        !ChainHasMember(this, name)) {
        VQRenderActionObject accessor(shared->m_value);
        VQRenderActionObject hold(this);
        VQActionInvokeSetter(owner->GetContext(), accessor, this, value);
        return true;
    }
    return VQRenderActionMovieClip::SetMember(name, value, flags);
}

bool VQPlayerDisplayObject::GetProperty(int number, VQRenderActionObject& out) {
    if (IsGone()) return false;
    // Width and height depend on bounds worked out on demand; the other stored values can be read
    // as they are.
    if (number == 8 || number == 9) EnsureBounds();
    switch (number) {
    case 0: out.SetDouble(m_x); return true;
    case 1: out.SetDouble(m_y); return true;
    case 2: out.SetDouble(m_xscale); return true;
    case 3: out.SetDouble(m_yscale); return true;
    case 6: out.SetInteger(m_alpha); return true;
    case 7: out.SetBoolean(m_visible); return true;
    case 8: out.SetDouble(m_width); return true;
    case 9: out.SetDouble(m_height); return true;
    case 10: out.SetDouble(m_rotation); return true;
    case 13: out.SetString(GetName()); return true;
    case 15:
        if (m_hasUrl) out.SetString(m_url);
        else out.SetUndefined();
        return true;
    case 20:
    case 21: {
        // Refreshed on every read: the mouse moves without frames passing.
        const VQPoint mouse = m_player ? m_player->GetStageMousePosition() : VQPoint(0, 0);
        // The mouse comes in twips, 20 to the pixel. At 400 twips it is at pixel 20 of the stage,
        // which an unscaled instance placed at stage x 5 reads as 15.
        double x = mouse.x / 20.0, y = mouse.y / 20.0;
        StageToLocal(x, y);
        out.SetDouble(number == 20 ? x : y);
        return true;
    }
    default: return false;
    }
}

void VQPlayerDisplayObject::SetProperty(int number, const VQRenderActionObject& value) {
    const VQRenderActionObject* v = value.Dereference();
    if (v->IsUndefined()) return;
    // Visibility and name are dealt with first, as they take no number. The second case list sorts
    // out what cannot be written before ToNumber runs, and a value that is no number changes
    // nothing.
    switch (number) {
    case 7: SetVisible(v->ToBoolean()); return;
    case 13: SetName(v->ToText()); return;
    case 0: case 1: case 2: case 3: case 6: case 8: case 9: case 10: break;
    default: return;
    }
    const double n = v->ToNumber();
    if (VQRenderActionObject::IsNaNValue(n)) return;
    switch (number) {
    case 0: SetX(n); break;
    case 1: SetY(n); break;
    case 2: SetXScale(n); break;
    case 3: SetYScale(n); break;
    case 6: SetAlpha(ClampToInt32(n)); break;
    case 8: SetWidth(n); break;
    case 9: SetHeight(n); break;
    case 10: SetRotation(n); break;
    default: break;
    }
}

// ---- setters ----

// A position is kept in whole twips (x × 20 truncated toward zero).
void VQPlayerDisplayObject::SetX(double x) { SetCachedValue(m_x, std::trunc(x * 20.0) / 20.0, false); }
// A y of 1.26 is 25.2 twips, kept as 25 and read back as 1.25; -1.26 reads back as -1.25.
void VQPlayerDisplayObject::SetY(double y) { SetCachedValue(m_y, std::trunc(y * 20.0) / 20.0, false); }
void VQPlayerDisplayObject::SetXScale(double percent) { SetCachedValue(m_xscale, percent, true); }
void VQPlayerDisplayObject::SetYScale(double percent) { SetCachedValue(m_yscale, percent, true); }

void VQPlayerDisplayObject::SetCachedValue(double& field, double value, bool scale) {
    // The field is the master and the matrix follows from it. A move needs no OnTransformChanged,
    // since the instance's own picture stays the same, but its ancestors' pictures show it at the
    // old place and are cleared either way.
    if (std::fabs(value - field) <= kEpsilon) return;
    field = value;
    UpdateFromCachedProperties();
    if (scale) OnTransformChanged(true);
    ClearAncestorCaches();
}

// numbers and values run in parallel, count of each. Position, scale and rotation together cost
// one update instead of one for each; alpha goes through its own setter. Other numbers and NaN
// values are skipped, and of a number given twice the later value stays.
void VQPlayerDisplayObject::SetTransformProperties(const int* numbers, const double* values, int count) {
    // The matrix the setters one by one would have left in the placement: each composes
    // from the values so far and takes the result up only when it is not nearly the one
    // in place.
    // The lines of the bounds that the bounds update below writes, asked for now so that
    // they arrive while the matrix is composed.
    VQPrefetch::Write(&m_width);
    VQPrefetch::Write(&m_parentBounds);
    VQPrefetch::Write(&m_globalEdgeRect);
    VQ_DCHECK(MatrixCopyIsCurrent());
    VQRenderMatrix matrix = m_matrix;
    bool changedValue = false, changedMatrix = false, scaled = false, turned = false;
    for (int i = 0; i < count; ++i) {
        const double n = values[i];
        if (VQRenderActionObject::IsNaNValue(n)) continue;
        switch (numbers[i]) {
        case 0:
        case 1:
        case 2:
        case 3: {
            const int number = numbers[i];
            double& field = number == 0 ? m_x : number == 1 ? m_y : number == 2 ? m_xscale : m_yscale;
            const double value = number < 2 ? std::trunc(n * 20.0) / 20.0 : n;
            if (std::fabs(value - field) <= kEpsilon) continue;
            field = value;
            scaled = scaled || number >= 2;
            break;
        }
        case 10:
            if (std::fabs(m_rotation - n) <= kEpsilon && std::fabs(m_yRotation - n) <= kEpsilon) continue;
            m_rotation = m_yRotation = n;
            turned = true;
            break;
        case 6: SetAlpha(ClampToInt32(n)); continue;
        default: continue;
        }
        changedValue = true;
        const VQRenderMatrix composed = MatrixFromDoubles(m_xscale, m_yscale, m_rotation, m_yRotation, m_x, m_y);
        if (!composed.IsNearlyEqual(matrix, 16)) {
            matrix = composed;
            changedMatrix = true;
        }
    }
    if (!changedValue) return;
    if (changedMatrix) {
        // From here on the timeline leaves the matrix and colour of this instance alone:
        // ApplyPlaceObject goes by this flag. RemoveFromParent asks for it too.
        m_displayFlags |= kScriptControlled;
        // Once before the change and once after it, so that both the area left and the area
        // entered are redrawn.
        Invalidate(false);
        SetPlacementMatrix(matrix);
        UpdateAll();
        Invalidate(false);
    }
    // A move alone leaves the instance's own cache picture as it is.
    if (scaled || turned) OnTransformChanged(scaled);
    ClearAncestorCaches();
}

void VQPlayerDisplayObject::SetRotation(double degrees) {
    // Both axes are tested because both take the new angle: an instance skewed by its placement
    // may already have this angle on one axis and still changes, losing the skew.
    if (std::fabs(m_rotation - degrees) <= kEpsilon && std::fabs(m_yRotation - degrees) <= kEpsilon) return;
    m_rotation = m_yRotation = degrees;
    UpdateFromCachedProperties();
    OnTransformChanged(false);
    ClearAncestorCaches();
}

void VQPlayerDisplayObject::SetAlpha(int32_t percent) {
    percent = std::clamp(percent, 0, 100);
    // 256 stands for 100 percent: 50 gives 128, 33 gives 84. m_alpha keeps the 33 that was
    // written, while working back from the multiplier, as UpdateCachedProperties does, would give
    // 32.
    const int32_t multiplier = percent * 256 / 100;
    if (multiplier == m_colorTransform.alphaMult) return;
    m_colorTransform.alphaMult = multiplier;
    m_colorTransform.UpdateIdentityFlag();
    m_alpha = percent;
    Invalidate(false);
    OnTransformChanged(false);
    ClearAncestorCaches();
}

void VQPlayerDisplayObject::SetVisible(bool visible) {
    if (visible == m_visible) return;
    m_visible = visible;
    // The area that was visible (or becomes so) is redrawn either way.
    Invalidate(true);
    OnTransformChanged(true);
    ClearAncestorCaches();
}

void VQPlayerDisplayObject::SetWidth(double pixels) { SetSize(pixels, true); }
void VQPlayerDisplayObject::SetHeight(double pixels) { SetSize(pixels, false); }

void VQPlayerDisplayObject::SetSize(double pixels, bool width) {
    EnsureBounds();
    // The edge bounds under the rotation alone give the scale along the instance's own
    // axis; the other side keeps its size in the parent.
    const VQRenderMatrix rotation = MatrixFromDoubles(100, 100, m_rotation, m_yRotation, 0, 0);
    const VQRect mapped = VQMapRect(rotation, m_localEdgeBounds);
    if (mapped.IsEmpty()) return;
    const double mappedWidth = double(mapped.right) - mapped.left, mappedHeight = double(mapped.bottom) - mapped.top;
    const double parentWidth = m_width * 20.0, parentHeight = m_height * 20.0;
    double& scale = width ? m_xscale : m_yscale;
    double& other = width ? m_yscale : m_xscale;
    const double along = width ? mappedWidth : mappedHeight, across = width ? mappedHeight : mappedWidth;
    // With edges 2000 twips wide and no rotation, a width of 50 pixels gives 50 * 20 / 2000 * 100
    // = 50 percent. The limits on both divisors keep a flat shape from dividing by zero; its scale
    // on that axis stays.
    if (along > 1e-10) scale = pixels * 20.0 / along * 100.0;
    if (across > 1e-10 && !m_parentEdgeBounds.IsEmpty()) other = (width ? parentHeight : parentWidth) / across * 100.0;
    OnTransformChanged(true);
    ClearAncestorCaches();
    UpdateFromCachedProperties();
}

// Takes percent, degrees and pixels. A scale of 100 at 90 degrees gives a = 0, b = 65536, c =
// -65536 and d = 0; an x of 10 gives 200 twips. Separate angles for the two axes let a skewed
// matrix be rebuilt.
VQRenderMatrix VQPlayerDisplayObject::MatrixFromDoubles(double xscale, double yscale, double rotation,
                                                         double yRotation, double x, double y) {
    // The scale, then the rotation of each axis, then the translation.
    const double rx = rotation * M_PI / 180.0, ry = yRotation * M_PI / 180.0;
    const double sx = xscale / 100.0, sy = yscale / 100.0;
    return VQRenderMatrix(ToFixed(sx * std::cos(rx)), ToFixed(sx * std::sin(rx)), ToFixed(-sy * std::sin(ry)),
                          ToFixed(sy * std::cos(ry)), ClampToInt32(x * 20.0), ClampToInt32(y * 20.0));
}

void VQPlayerDisplayObject::UpdateFromCachedProperties() {
    // Turns the fields into the matrix; UpdateCachedProperties is the way back. A difference
    // within the tolerance leaves the matrix as it is, while the fields keep their new values.
    const VQRenderMatrix matrix = MatrixFromDoubles(m_xscale, m_yscale, m_rotation, m_yRotation, m_x, m_y);
    if (matrix.IsNearlyEqual(m_matrix, 16)) return;
    m_displayFlags |= kScriptControlled;
    Invalidate(false);
    SetPlacementMatrix(matrix);
    UpdateAll();
    Invalidate(false);
}

// Reads the fields back from the matrix and colour in place. Decompose gives scales and angles as
// 16.16 values, so a scale of 32768 is 50 percent; a tx of 205 is 10.25 pixels, and an alpha
// multiplier of 128 is 50.
void VQPlayerDisplayObject::UpdateCachedProperties() {
    const VQRenderMatrix& matrix = m_matrix;
    VQPoint scale;
    int32_t rx = 0, ry = 0;
    matrix.Decompose(scale, rx, ry);
    m_x = matrix.tx / 20.0;
    m_y = matrix.ty / 20.0;
    m_rotation = rx / 65536.0;
    m_yRotation = ry / 65536.0;
    m_xscale = scale.x / 65536.0 * 100.0;
    m_yscale = scale.y / 65536.0 * 100.0;
    m_alpha = m_colorTransform.alphaMult * 100 / 256;
}

// ---- the timeline's placement ----

void VQPlayerDisplayObject::ApplyPlaceObject(const VQRenderPlaceObject& placement, VQRenderDefinition* replacement) {
    enum : uint32_t {
        kCharacter = 0x1, kClipDepth = 0x2, kMatrix = 0x4, kColor = 0x8, kRatio = 0x10, kFilters = 0x20,
        kScaled = 0x40, kCaching = 0x80,
    };
    // Collects what the placement changed. With nothing set there is no redraw; a colour or blend
    // change alone is redrawn, and the other kinds also call OnTransformChanged and clear the
    // ancestors' pictures.
    uint32_t changed = 0;
    if (replacement && SetDefinition(replacement)) changed |= kCharacter;
    const VQString& name = placement.GetInstanceName();
    if (!name.IsEmpty() && name != GetName()) SetName(name);
    // Placements count clip depths from the timeline's zero, the instance from kDepthOffset below
    // it: 5 is kept as 5 - 16384 = -16379.
    if (placement.HasFlag(VQRenderPlaceObject::flagHasClipDepth) &&
        placement.GetClipDepth() != GetClipDepth() + kDepthOffset) {
        VQRenderDisplayList* siblings = m_ownerList;
        // The siblings masked under the old clip depth let go of this layer before the depth
        // changes; ApplyClipLayer then works from the new one.
        if (HasFlag(kClipLayer) && siblings) siblings->ClearMaskFromAll(this);
        m_placement.SetClipDepth(placement.GetClipDepth() - kDepthOffset);
        changed |= kClipDepth;
        if (!IsClipLayerPlacement()) {
            m_displayFlags &= ~kClipLayer;
        } else {
            m_displayFlags |= kClipLayer;
            if (siblings) siblings->ApplyClipLayer(this, GetDepth(), GetClipDepth());
        }
    }
    // A script that moved the instance has taken it over: matrix and colour from the timeline are
    // skipped, while ratio, filters, blend mode and caching still apply.
    if (!HasFlag(kScriptControlled)) {
        if (placement.HasFlag(VQRenderPlaceObject::flagHasMatrix) &&
            placement.HasFlag(VQRenderPlaceObject::flagMove | VQRenderPlaceObject::flagHasCharacter) &&
            placement.GetMatrix() != m_matrix) {
            const VQRenderMatrix& old = m_matrix;
            const VQRenderMatrix& now = placement.GetMatrix();
            if (std::abs(int64_t(old.a) - now.a) > 64 || std::abs(int64_t(old.d) - now.d) > 64) changed |= kScaled;
            SetPlacementMatrix(now);
            changed |= kMatrix;
        }
        if (placement.HasFlag(VQRenderPlaceObject::flagHasColorTransform)) {
            VQRenderColorTransform transform = placement.GetColorTransform();
            transform.UpdateIdentityFlag();
            if (!VQRenderColorTransformEqual(transform, m_colorTransform)) {
                m_colorTransform = transform;
                m_placement.SetColorTransform(transform);
                changed |= kColor;
            }
        }
    }
    if (placement.HasFlag(VQRenderPlaceObject::flagHasRatio) && placement.GetRatio() != m_placement.GetRatio()) {
        m_placement.SetRatio(placement.GetRatio());
        changed |= kRatio;
    }
    // Entered also when just the instance has filters, so that a placement without any takes them
    // away. The lists are not compared: filters on either side count as a change each time.
    if (placement.HasFlag(VQRenderPlaceObject::flagHasFilters) || m_placement.HasFlag(VQRenderPlaceObject::flagHasFilters)) {
        m_placement.CopyFilters(placement);
        const uint32_t flags = m_placement.GetPlaceFlags() & ~VQRenderPlaceObject::flagHasFilters;
        m_placement.SetPlaceFlags(flags | (placement.GetPlaceFlags() & VQRenderPlaceObject::flagHasFilters));
        ComputeFilterMargin();
        changed |= kFilters;
    }
    if (placement.HasFlag(VQRenderPlaceObject::flagHasBlendMode) && placement.GetBlendMode() != m_placement.GetBlendMode()) {
        m_placement.SetBlendMode(placement.GetBlendMode());
        m_placement.SetPlaceFlags(m_placement.GetPlaceFlags() | VQRenderPlaceObject::flagHasBlendMode);
        UpdateDrawsThroughCache();
        changed |= kColor;
    }
    // Caching goes on or off with the placement, so one without the flag turns it off. Either way
    // the picture made so far no longer counts as valid.
    if ((placement.GetPlaceFlags() & VQRenderPlaceObject::flagHasCacheAsBitmap) !=
        (m_placement.GetPlaceFlags() & VQRenderPlaceObject::flagHasCacheAsBitmap)) {
        OnTransformChanged(true);
        m_displayFlags &= ~kCacheValid;
        const uint32_t flags = m_placement.GetPlaceFlags() & ~VQRenderPlaceObject::flagHasCacheAsBitmap;
        m_placement.SetPlaceFlags(flags | (placement.GetPlaceFlags() & VQRenderPlaceObject::flagHasCacheAsBitmap));
        UpdateDrawsThroughCache();
        changed |= kCaching;
    }
    if (GetName().IsEmpty() && m_parent) m_parent->NameInstance(this);
    // A placement that just moves the instance brings no character and leaves its clip actions and
    // other event data alone.
    if (placement.HasFlag(VQRenderPlaceObject::flagHasCharacter)) SetEventPlacement(placement);
    if ((changed & ~kScaled) == 0) return;
    if (changed & ~kColor) {
        OnTransformChanged(true);
        ClearAncestorCaches();
    }
    Invalidate(false);
    UpdateAll();
    UpdateCachedProperties();
    Invalidate(false);
}

// ---- removal ----

void VQPlayerDisplayObject::Remove(bool, bool) {
    // Leaving the list and being retired may drop other references; this one keeps the instance
    // alive to the end of the method.
    VQRenderActionObject hold(this);
    // One kept for its unload handlers keeps its name in the parent until the player lets
    // it go (Detach).
    const bool kept = HasFlag(kKeptForUnload);
    if (!kept) ForgetNameInParent();
    const bool listed = m_ownerList != nullptr;
    if (listed) m_ownerList->Unlink(static_cast<VQRenderDisplayList::Entry*>(m_ownerEntry));
    // Its depth moves once it has left the list, which knows it by its depth.
    if (listed && kept)
        SetDepth(int32_t(std::clamp<int64_t>(int64_t(kUnloadDepthBase) - GetDepth(), INT32_MIN, INT32_MAX)));
    Invalidate(false);
    if (m_player) m_player->RetireInstance(this);
}

void VQPlayerDisplayObject::RemoveKeepingForUnload(bool keepQueued) {
    VQRenderActionObject hold(this);
    // The flag has to be set before Remove, which reads it to keep the name and move the depth. It
    // is given to a clip that is still in the tree and has unload handlers to run, unless
    // keepQueued is set; anything else is removed outright.
    auto* clip = dynamic_cast<VQPlayerMovieClip*>(this);
    if (clip && !keepQueued && !IsRemoved() && m_parent && clip->HandlesUnloadWithin())
        m_displayFlags |= kKeptForUnload;
    Remove(keepQueued, true);
}

bool VQPlayerDisplayObject::SetScriptMask(VQPlayerDisplayObject* mask) {
    if (mask == m_scriptMask && (!mask || mask->HasFlag(kUsedAsMask))) return true;
    // The old mask goes before the new one is checked, so a call that answers false leaves the
    // instance without a script mask. The pointer is reset first and Release comes last, as the
    // old mask may not survive it.
    if (VQPlayerDisplayObject* old = m_scriptMask) {
        m_scriptMask = nullptr;
        old->m_displayFlags &= ~kUsedAsMask;
        old->Invalidate(true);
        old->Release();
    }
    if (!mask) return true;
    // A clip masks one clip at a time.
    if (mask->HasFlag(kUsedAsMask) || mask == this) return false;
    // A clip masking or masked by script is no timeline clipping layer any more (the
    // standard player draws it so).
    for (VQPlayerDisplayObject* o : {this, mask}) {
        if (!o->HasFlag(kClipLayer)) continue;
        if (o->m_ownerList) o->m_ownerList->ClearMaskFromAll(o);
        o->m_displayFlags &= ~kClipLayer;
        o->m_placement.SetClipDepth(-1 - kDepthOffset);
    }
    // This reference keeps the mask alive while m_scriptMask points to it, even once it is removed
    // from the stage; replacing or clearing the mask gives it back.
    mask->AddRef();
    mask->m_displayFlags |= kUsedAsMask;
    m_scriptMask = mask;
    mask->Invalidate(true);
    Invalidate(true);
    return true;
}

void VQPlayerDisplayObject::RemoveFromParent() {
    // Only what script placed leaves through removeMovieClip; a level's root never does.
    if (!m_parent || GetDepth() < 0 || !HasFlag(kScriptControlled)) return;
    // Kept here because the removal may end in Detach, which clears m_parent.
    VQRenderActionButton* parent = m_parent;
    RemoveKeepingForUnload(false);
    if (parent) parent->MarkBoundsStale();
}

void VQPlayerDisplayObject::ForgetNameInParent() {
    if (!m_parent || GetName().IsEmpty()) return;
    // The name may by now belong to another instance or hold a value a script put there; such a
    // member stays.
    VQRenderActionVariable* member = m_parent->FindOwnMember(VQRenderActionObject(GetName()));
    if (member && member->m_value.GetTarget() == this) m_parent->RemoveMemberRecord(member);
}

void VQPlayerDisplayObject::Detach() {
    // The name of an instance kept for unload is dropped first, while m_parent still leads to it.
    // Afterwards the object may live on for scripts that hold it, but without members, definition
    // or parent, and IsGone is true for a removed one.
    if (HasFlag(kKeptForUnload)) {
        m_displayFlags &= ~kKeptForUnload;
        ForgetNameInParent();
    }
    SetScriptMask(nullptr);
    SetDefinition(nullptr);
    m_parent = nullptr;
    m_mask = nullptr;
    RemoveAllMembers();
}

// ---- dragging ----

void VQPlayerDisplayObject::StartDrag(bool lockCenter, const VQActionDragRect& constraint) {
    // The limits come in the parent's space and are kept in stage twips, as the mouse is.
    // Normalize puts swapped edges in order, which std::clamp needs; an empty rectangle means no
    // limits.
    m_dragConstraint.SetEmpty();
    if (constraint.IsSet()) {
        VQRect rect(constraint.left, constraint.top, constraint.right, constraint.bottom);
        rect.Normalize();
        if (m_parent) rect = VQMapRect(m_parent->m_globalMatrix, rect);
        m_dragConstraint = rect;
    }
    m_displayFlags |= kDragging;
    if (m_player) m_player->SetDragTarget(this);
    const VQPoint mouse = m_player ? m_player->GetStageMousePosition() : VQPoint(0, 0);
    if (lockCenter) {
        m_dragOffset = VQPoint(0, 0);
        DragUpdate(mouse);
        return;
    }
    // The registration point on the stage; out of range it counts as INT_MIN.
    double x = m_x, y = m_y;
    if (m_parent) m_parent->LocalToStage(x, y);
    auto twips = [](double v) {
        // The range is tested on the double, before the cast; a NaN fails the test as well.
        const double t = std::trunc(v * 20.0);
        return t >= -2147483648.0 && t <= 2147483647.0 ? int32_t(t) : INT32_MIN;
    };
    const int32_t rx = twips(x), ry = twips(y);
    // Saturating: the offset of a far-away instance must not overflow.
    auto difference = [](int32_t a, int32_t b) {
        return int32_t(std::clamp<int64_t>(int64_t(a) - b, INT32_MIN + 1, INT32_MAX));
    };
    // The instance keeps its distance to the mouse: with the mouse at 500 and the registration
    // point at 300 the offset is 200, and a mouse at 600 later puts the point at 400.
    m_dragOffset = VQPoint(difference(mouse.x, rx), difference(mouse.y, ry));
    // DragUpdate limits the mouse first and then the point with the same rectangle, so that is
    // widened by the offset. Limits of 0 to 1000 and an offset of 200 make it 0 to 1200: the mouse
    // stays in 0 to 1200, the point in -200 to 1000, and the second pass leaves 0 to 1000, the
    // limits asked for.
    if (!m_dragConstraint.IsEmpty()) {
        auto grow = [](int32_t edge, int32_t by) {
            return int32_t(std::clamp<int64_t>(int64_t(edge) + by, INT32_MIN + 1, INT32_MAX));
        };
        if (m_dragOffset.x < 0) m_dragConstraint.left = grow(m_dragConstraint.left, m_dragOffset.x);
        else m_dragConstraint.right = grow(m_dragConstraint.right, m_dragOffset.x);
        if (m_dragOffset.y < 0) m_dragConstraint.top = grow(m_dragConstraint.top, m_dragOffset.y);
        else m_dragConstraint.bottom = grow(m_dragConstraint.bottom, m_dragOffset.y);
    }
}

void VQPlayerDisplayObject::DragUpdate(const VQPoint& stagePoint) {
    auto clampInto = [this](int64_t& x, int64_t& y) {
        if (m_dragConstraint.IsEmpty()) return;
        x = std::clamp<int64_t>(x, m_dragConstraint.left, m_dragConstraint.right);
        y = std::clamp<int64_t>(y, m_dragConstraint.top, m_dragConstraint.bottom);
    };
    // Held in 64 bits, since taking off the offset can leave the 32-bit range.
    int64_t x = stagePoint.x, y = stagePoint.y;
    clampInto(x, y);
    x -= m_dragOffset.x;
    y -= m_dragOffset.y;
    clampInto(x, y);
    double px = double(x) / 20.0, py = double(y) / 20.0;
    if (m_parent) m_parent->StageToLocal(px, py);
    // Set without SetX, so fractions of a twip stay in the field and fall away in the matrix. A
    // move that changes the matrix also marks the instance as script controlled, so the timeline
    // no longer places it.
    m_x = px;
    m_y = py;
    UpdateFromCachedProperties();
}

// ---- coordinates ----

VQPoint VQPlayerDisplayObject::LocalToGlobal(const VQPoint& point) const {
    // Works in whole twips, while LocalToStage takes pixels with fractions; both go by the global
    // matrix as it was last updated.
    VQPoint out;
    m_globalMatrix.TransformPoint(out, point);
    return out;
}

VQPoint VQPlayerDisplayObject::GlobalToLocal(const VQPoint& point) const {
    VQPoint out;
    m_inverseGlobalMatrix.TransformPoint(out, point);
    return out;
}

namespace {

// Maps a point in pixels through a matrix working in twips (16.16 scale parts).
void PixelsThroughMatrix(const VQRenderMatrix& m, double& x, double& y) {
    // With a = 131072 (a scale of 2), c = 0 and tx = 100, an x of 10 pixels is 200 twips, becomes
    // 200 * 2 + 100 = 500 and comes back as 25 pixels. Working in double keeps fractions of a twip
    // and avoids integer overflow.
    const double tx = x * 20.0, ty = y * 20.0;
    const double mx = (m.a * tx + m.c * ty) / 65536.0 + m.tx;
    const double my = (m.b * tx + m.d * ty) / 65536.0 + m.ty;
    x = mx / 20.0;
    y = my / 20.0;
}

}  // namespace

void VQPlayerDisplayObject::LocalToStage(double& x, double& y) const {
    PixelsThroughMatrix(m_globalMatrix, x, y);
}

// Undoes LocalToStage with the inverse matrix, likewise replacing x and y in place; GetProperty
// uses it for the mouse and DragUpdate for the dragged point.
void VQPlayerDisplayObject::StageToLocal(double& x, double& y) const {
    PixelsThroughMatrix(m_inverseGlobalMatrix, x, y);
}
