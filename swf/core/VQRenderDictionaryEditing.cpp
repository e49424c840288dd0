// The set operations of the dictionary used by editing and publishing: merging, copying
// what a publication uses, removal with dependencies, and class-prefix shortening.
#include <algorithm>
#include <set>
#include <vector>

#include "foundation/collections/VQLitePtrList.h"
#include "foundation/collections/VQList.h"
#include "swf/core/VQRenderCharacterHooks.h"
#include "swf/core/VQRenderDefinition.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/movie/VQRenderSWFDef.h"
#include "swf/text/VQRenderFontDef.h"
#include "swf/timeline/VQRenderSpriteDef.h"

namespace {

const char16_t kPackagesPrefix[] = u"__Packages.";
// Must stay the length of the prefix above: Mid with 11 turns __Packages.Button into Button.
const int kPackagesPrefixLength = 11;

bool IsFontCode(int32_t code) { return code == 10 || code == 48 || code == 75 || code == 91; }
bool IsSoundCode(int32_t code) { return code == 14; }
bool IsBitmapCode(int32_t code) {
    return code == 6 || code == 20 || code == 21 || code == 35 || code == 36 || code == 90;
}

// Holds a reference on each definition while an operation moves or removes them.
class HeldDefinitions {
public:
    // The id map's reference may be the last one, so a definition must be held before it leaves
    // the map. Holding one twice is fine, as each Hold is paired with one Release.
    void Hold(VQRenderDefinition* d) {
        if (!d) return;
        d->AddRef();
        m_held.push_back(d);
    }
    ~HeldDefinitions() {
        for (VQRenderDefinition* d : m_held) d->Release();
    }

private:
    std::vector<VQRenderDefinition*> m_held;
};

// The definitions a walk from one definition collects, in walk order.
std::vector<VQRenderDefinition*> Collect(VQRenderDefinition* start, const VQMapStringToDWord* exclusions) {
    std::vector<VQRenderDefinition*> collected;
    if (!start) return collected;
    VQLitePtrList walk;
    start->CollectDependencies(walk, exclusions);
    for (void* entry : walk) collected.push_back(static_cast<VQRenderDefinition*>(entry));
    return collected;
}

}  // namespace

// Finds names by the id they lead to, not by the definition's linkage name, so every name of the
// id goes. The keys are gathered first because removing one during the walk would change the map
// under it.
void VQRenderDictionary::RemoveWithName(int32_t id) {
    std::vector<VQString> names;
    m_nameMap.ForEach([&](const VQString& name, uint32_t value) {
        if (int32_t(value) == id) names.push_back(name);
    });
    for (const VQString& name : names) m_nameMap.RemoveKey(name);
    RemoveDefinition(id);
}

void VQRenderDictionary::AddImageSymbol(const VQMemoryDIB& dib, const VQString& name) {
    VQRenderCharacterHooks* hooks = VQRenderCharacterHooks::Get();
    if (!hooks) return;
    const int32_t bitmapId = FindFreeIdHigh();
    if (bitmapId < 0) return;
    VQRenderDefinition* bitmap = hooks->CreateBitmap(dib, bitmapId, *this);
    if (!bitmap) return;  // an empty image makes no symbol
    AddBitmapSymbol(bitmap, bitmapId, name);
}

void VQRenderDictionary::AddEncodedImageSymbol(const VQRenderDefinition& encoded, const VQString& name) {
    const int32_t bitmapId = FindFreeIdHigh();
    if (bitmapId < 0) return;
    VQRenderDefinition* bitmap = encoded.Clone();
    if (!bitmap) return;
    bitmap->SetId(bitmapId);
    AddBitmapSymbol(bitmap, bitmapId, name);
}

void VQRenderDictionary::AddBitmapSymbol(VQRenderDefinition* bitmap, int32_t bitmapId, const VQString& name) {
    bitmap->SetRefCounted();
    bitmap->SetDictionary(this);
    SetDefinition(bitmapId, bitmap);
    bitmap->Lock();
    // Asked for only after the bitmap is stored, since a search reserves nothing: with 0x8001 free
    // both searches would otherwise return it, and now the sprite gets the next free one.
    int32_t spriteId = FindFreeIdHigh();
    VQRenderSpriteDef* sprite = spriteId < 0 ? nullptr
                                             : bitmap->CreateWrapperSprite(this, spriteId, name, VQString(),
                                                                           bitmap->GetBoundsField(), VQRect(), false);
    if (sprite) {
        SetExportName(name, spriteId);
        sprite->AddFlags(VQRenderDefinition::flagNamed | VQRenderDefinition::flagExportedEarly);
    }
    bitmap->Unlock();
    VQString changed = name;
    NotifyChange(kChangeImageSymbolAdded, &changed);
}

// The copy shares the definitions themselves and only has maps of its own, so a change to a
// definition shows in both, and the definitions keep the dictionary they had. The reference taken
// here belongs to m_copies: the caller gets a plain pointer that is good until ReleaseAll, unless
// it adds a reference.
VQRenderDictionary* VQRenderDictionary::CreateShallowCopy() {
    auto* copy = new VQRenderDictionary;
    copy->SetRefCounted();
    copy->AddRef();
    m_idMap.ForEach([copy](int32_t id, VQRenderDefinition* d) { copy->m_idMap.SetAt(id, d); });
    m_nameMap.ForEach([copy, this](const VQString& name, uint32_t id) {
        copy->m_nameMap.SetAt(name, id);
        if (VQRenderDefinition* d = GetDefinition(int32_t(id))) {
            d->AddFlags(VQRenderDefinition::flagNamed);
            d->SetExportNameField(name);
            d->SetLinkageName(name);
        }
    });
    // Each dictionary deletes its own tables, so they cannot be shared the way the definitions
    // are.
    if (m_jpegTables) copy->SetJPEGTables(m_jpegTables->Clone());
    copy->m_flags = m_flags;
    copy->m_idCounter = m_idCounter;
    copy->m_sourceName = m_sourceName;
    m_copies.AddTail(copy);
    return copy;
}

void VQRenderDictionary::ReleaseAll() {
    m_idMap.ForEach([](int32_t, VQRenderDefinition* d) {
        if (auto* movie = VQDynamicCast<VQRenderSWFDef>(d))
            if (VQRenderDictionary* embedded = movie->PeekEmbeddedDictionary()) embedded->ReleaseAll();
    });
    while (!m_copies.IsEmpty()) {
        VQRenderDictionary* copy = m_copies.RemoveHead();
        if (copy) copy->Release();
    }
}

// Moves definitions rather than copying them: what is taken leaves the other dictionary. The
// stages depend on their order, as idMap is filled by the moves of stages 1 to 3, read for the
// names in 4 and applied in 5. It also tells the caller which new id an old one got.
bool VQRenderDictionary::Merge(VQRenderDictionary* other, VQMapStringToDWord* fontNames, VQMapDWordToDWord& idMap,
                               bool keepOwnClasses, bool onlyMarked) {
    if (!other || other == this) return false;
    HeldDefinitions held;
    int32_t cursor = 0;
    // The cursor starts the search after the last id given out; with 1, 2 and 5 taken here it
    // yields 3, 4 and then 6.
    auto takeId = [&]() {
        cursor = FindFreeIdAfter(cursor);
        return cursor;
    };
    // Moves a definition from the other dictionary here under a new id.
    auto moveHere = [&](int32_t oldId, VQRenderDefinition* d, int32_t newId) {
        // Held before the removal, which drops the other map's reference and could delete the
        // definition.
        held.Hold(d);
        other->RemoveDefinition(oldId);
        d->AddFlags(VQRenderDefinition::flagRemapPending);
        d->SetRemappedId(newId);
        d->SetDictionary(this);
        SetDefinition(newId, d);
        idMap[uint32_t(oldId)] = uint32_t(newId);
    };

    // 1. Init actions, and a root that is itself a symbol.
    VQRenderSpriteDef* root = GetRootSprite();
    VQRenderSpriteDef* otherRoot = other->GetRootSprite();
    if (root && otherRoot) {
        root->MoveInitActionsFrom(otherRoot, other, keepOwnClasses, onlyMarked);
        if (!otherRoot->GetLinkageName().IsEmpty()) {
            // The root's id -1 enters idMap as 0xFFFFFFFF. A root without a linkage name is no
            // symbol and stays where it is.
            moveHere(-1, otherRoot, takeId());
            m_nameMap.SetAt(otherRoot->GetLinkageName(), uint32_t(otherRoot->GetRemappedId()));
        }
    }

    // 2. Names: own class packages stay behind unless kept; fonts are shared by name.
    std::vector<std::pair<VQString, int32_t>> otherNames;
    other->m_nameMap.ForEach([&](const VQString& name, uint32_t id) {
        if (int32_t(id) > 0) otherNames.emplace_back(name, int32_t(id));
    });
    for (const auto& [name, id] : otherNames) {
        if (!keepOwnClasses && name.Find(u"__Packages.__VQ") >= 0) {
            // Removing the definition along with the name keeps stage 3 from moving it.
            other->RemoveWithName(id);
            continue;
        }
        VQRenderDefinition* font = other->GetDefinition(id);
        if (!font || !IsFontCode(font->GetTagCode()) || (onlyMarked && !font->IsMarked())) continue;
        if (fontNames && !fontNames->Find(name)) (*fontNames)[name] = 0;
        // The name leaves the other map here so that stage 4 does not meet it again.
        other->m_nameMap.RemoveKey(name);
        VQRenderDefinition* here = FindByName(name);
        if (!here) {
            moveHere(id, font, takeId());
            font->SetAssetKey(1);
            m_nameMap.SetAt(name, uint32_t(font->GetRemappedId()));
            font->AddFlags(VQRenderDefinition::flagNamed);
        } else if (IsFontCode(here->GetTagCode())) {
            // Read before the replacement below, which may drop the last reference to the font
            // stored here.
            int32_t existingId = here->GetId();
            held.Hold(font);
            other->RemoveDefinition(id);
            // Of two fonts with one name the larger tag body wins, under the id already in use
            // here. With 2000 bytes here and 9000 there the incoming font takes the place; the
            // other way round it is let go. Both outcomes map the old id to the existing one, so
            // references from moved definitions have a target.
            if (font->GetTagBody().size() > here->GetTagBody().size()) {
                font->AddFlags(VQRenderDefinition::flagRemapPending);
                font->SetRemappedId(existingId);
                font->SetAssetKey(1);
                font->SetDictionary(this);
                SetDefinition(existingId, font);
            }
            idMap[uint32_t(id)] = uint32_t(existingId);
        } else if (fontNames) {
            // The name belongs to something other than a font here. The incoming font still moves
            // in stage 3, but without that name.
            fontNames->RemoveKey(name);
        }
    }

    // 3. Everything else moves under new ids.
    std::vector<std::pair<int32_t, VQRenderDefinition*>> remaining;
    // Only positive ids, so a root still in the other dictionary stays there. The list is needed
    // because each move removes an entry from the map being walked.
    other->m_idMap.ForEach([&](int32_t id, VQRenderDefinition* d) {
        if (id > 0 && d && (!onlyMarked || d->IsMarked())) remaining.emplace_back(id, d);
    });
    VQRenderCharacterHooks* hooks = VQRenderCharacterHooks::Get();
    for (auto& [id, d] : remaining) {
        if (d->GetTagCode() == 6 && hooks) {
            // A DefineBits depends on its movie's JPEG tables: it moves self-contained.
            if (VQRenderDefinition* whole = hooks->MakeSelfContainedBitmap(*d, other->GetJPEGTables())) {
                whole->SetRefCounted();
                held.Hold(whole);
                // Takes the original's place in the other map, so that the move below takes out
                // the new bitmap; if none could be made, the original moves as it is.
                other->SetDefinition(id, whole);
                d = whole;
            }
        }
        moveHere(id, d, takeId());
    }

    // 4. Names of what moved, unless taken here.
    other->m_nameMap.ForEach([&](const VQString& name, uint32_t oldId) {
        uint32_t newId;
        if (!idMap.Lookup(oldId, newId)) return;
        VQRenderDefinition* d = GetDefinition(int32_t(newId));
        if (!d || (onlyMarked && !d->IsMarked()) || m_nameMap.Find(name)) return;
        SetExportName(name, int32_t(newId));
    });

    // 5. Ids inside the moved definitions follow the map.
    m_idMap.ForEach([&](int32_t id, VQRenderDefinition* d) {
        if (id <= 0 || !d) return;
        // Runs after the last move, since a sprite moved early may refer to a shape that got its
        // new id later. The pending flag and the remapped id are cleared only after the remap; -1
        // stands for no remapped id.
        d->ApplyIdRemap(idMap);
        d->ClearFlags(VQRenderDefinition::flagRemapPending);
        d->SetRemappedId(-1);
    });
    return true;
}

namespace {
// Clones the marked definitions and leaves the originals in the source. Without a root here it
// fails, because init actions of copied sprites are added to that root.
bool CopyMarkedImpl(VQRenderDictionary* self, VQRenderDictionary* source, bool remapped, VQMapDWordToDWord& idMap) {
    VQRenderSpriteDef* root = self->GetRootSprite();
    if (!root || !source) return false;
    std::vector<std::pair<int32_t, VQRenderDefinition*>> marked;
    source->ForEachDefinition([&](int32_t id, VQRenderDefinition* d) {
        if (id != -1 && d && d->IsMarked()) marked.emplace_back(id, d);
    });
    std::sort(marked.begin(), marked.end(),
              [](const auto& a, const auto& b) { return uint32_t(a.first) < uint32_t(b.first); });
    std::set<VQRenderDefinition*> copied;
    auto copyOne = [&](int32_t id, VQRenderDefinition* d) {
        if (!copied.insert(d).second) return;
        VQRenderDefinition* clone = d->Clone();
        int32_t target = id;
        if (remapped) {
            // A definition with no assigned id keeps its own: id 12 then gets the entry 12 to 12
            // in idMap, while one assigned 300 gets 12 to 300.
            if (d->GetRemappedId() != -1) target = d->GetRemappedId();
            idMap[uint32_t(id)] = uint32_t(target);
            clone->AddFlags(VQRenderDefinition::flagRemapPending);
            clone->SetRemappedId(target);
            d->ClearFlags(VQRenderDefinition::flagRemapPending);
            d->SetRemappedId(-1);
        }
        clone->SetDictionary(self);
        self->SetDefinition(target, clone);
        if (auto* sprite = VQDynamicCast<VQRenderSpriteDef>(clone)) sprite->AddInitActionTo(root);
    };
    for (auto& [id, d] : marked) {
        const VQString& linkage = d->GetLinkageName();
        // A package whose symbol exists in the source is not copied in its own turn. The symbol
        // brings it along and copies it first, so an init action of the package is added to the
        // root ahead of the symbol's.
        if (linkage.Find(kPackagesPrefix) == 0 && source->FindByName(linkage.Mid(kPackagesPrefixLength))) continue;
        if (!linkage.IsEmpty()) {
            VQRenderDefinition* package = source->FindByName(kPackagesPrefix + linkage);
            if (package && package->IsMarked()) copyOne(package->GetId(), package);
        }
        copyOne(id, d);
    }
    source->ForEachName([&](const VQString& name, int32_t id) {
        VQRenderDefinition* d = source->GetDefinition(id);
        if (!d || !d->IsMarked() || self->FindByName(name)) return;
        uint32_t target = uint32_t(id);
        if (remapped) idMap.Lookup(uint32_t(id), target);
        if (VQRenderDefinition* here = self->GetDefinition(int32_t(target))) {
            self->SetExportName(name, int32_t(target));
            here->AddFlags(VQRenderDefinition::flagNamed);
        }
    });
    if (remapped) {
        self->ForEachDefinition([&](int32_t id, VQRenderDefinition* d) {
            if (id == -1 || !d) return;
            // Every definition here but the root ends up marked, those from before the copy
            // included, so StoreContents would write them as well.
            d->SetMarked(true);
            d->ApplyIdRemap(idMap);
            d->ClearFlags(VQRenderDefinition::flagRemapPending);
            d->SetRemappedId(-1);
        });
    }
    return true;
}
}  // namespace

// Ids stay as they are in the source, so a definition already stored here under one of them is
// replaced.
bool VQRenderDictionary::CopyMarked(VQRenderDictionary* source) {
    VQMapDWordToDWord unused;
    return CopyMarkedImpl(this, source, false, unused);
}

bool VQRenderDictionary::CopyMarkedRemapped(VQRenderDictionary* source) {
    VQMapDWordToDWord idMap;
    return CopyMarkedImpl(this, source, true, idMap);
}

void VQRenderDictionary::ExportFontsByName() {
    // Marks serve as scratch space: fonts that already have a name are marked, and the unmarked
    // rest are named below. Marks set by a caller are lost.
    ClearMarks(false);
    m_nameMap.ForEach([this](const VQString&, uint32_t id) {
        VQRenderDefinition* d = GetDefinition(int32_t(id));
        if (d && IsFontCode(d->GetTagCode())) d->SetMarked(true);
    });
    std::vector<std::pair<int32_t, VQRenderFontDef*>> fonts;
    m_idMap.ForEach([&](int32_t id, VQRenderDefinition* d) {
        auto* font = VQDynamicCast<VQRenderFontDef>(d);
        if (font && !font->IsMarked()) fonts.emplace_back(id, font);
    });
    for (auto& [id, font] : fonts) {
        // A DefineFont learns its name from its font information when decoded.
        if (font->GetFontName().IsEmpty()) {
            font->Lock();
            font->Unlock();
        }
        VQString name = font->GetFontName();
        // Of several fonts with one name the first gets it; the others are not exported under it.
        if (name.IsEmpty() || m_nameMap.Find(name)) continue;
        font->SetExportNameField(name);
        SetExportName(name, id);
        font->SetMarked(true);
    }
    ClearMarks(false);
}

void VQRenderDictionary::MarkReachable(int32_t id, bool mark, const VQMapStringToDWord* exclusions) {
    // Only the visited flags are cleared on the definitions in the map, so that marks from earlier
    // calls add up over several walks.
    ClearMarks(true);
    for (VQRenderDefinition* d : Collect(GetDefinition(id), exclusions)) {
        if (d->GetId() == -1 || d == GetRootSprite()) continue;
        if (mark) {
            d->SetMarked(true);
        } else if (d->IsMarked() && (d->GetLinkageName().IsEmpty() || !exclusions ||
                                     !exclusions->Find(d->GetLinkageName()))) {
            // Taking marks away spares symbols named in exclusions. Another marked definition
            // reached by this walk is shared with what the walk started from, which the flag
            // records.
            d->SetMarked(false);
            m_flags |= kFlagSharedDependency;
        }
    }
}

void VQRenderDictionary::MarkUsedByName(const VQString& name) {
    // Must come first: it gives fonts the names by which the media pass finds them, and it clears
    // all marks, which would undo any set before.
    ExportFontsByName();
    VQRenderDefinition* symbol = FindByName(name);
    if (symbol) {
        MarkReachable(symbol->GetId(), true, nullptr);
        if (VQRenderDefinition* package = FindByName(kPackagesPrefix + name))
            MarkReachable(package->GetId(), true, nullptr);
    }
    // Named media: fonts, sounds and bitmaps, and the sprites that only show an image or
    // a video, with what they show (marked alone, a sprite went without its picture).
    std::vector<int32_t> media;
    m_nameMap.ForEach([&](const VQString& key, uint32_t id) {
        VQRenderDefinition* d = GetDefinition(int32_t(id));
        if (!d || key.IsEmpty()) return;
        int32_t code = d->GetTagCode();
        auto* sprite = VQDynamicCast<VQRenderSpriteDef>(d);
        if (IsFontCode(code) || IsSoundCode(code) || IsBitmapCode(code))
            d->SetMarked(true);
        else if (sprite && (sprite->IsSingleImage() || sprite->IsVideoOnly()))
            media.push_back(int32_t(id));
    });
    for (int32_t id : media) MarkReachable(id, true, nullptr);
}

void VQRenderDictionary::RemoveWithDependencies(int32_t id) {
    ClearMarks(false);
    HeldDefinitions held;
    std::vector<VQRenderDefinition*> collected = Collect(GetDefinition(id), nullptr);
    // Removing one collected definition may drop the last reference to another further on in the
    // list, so all are held first.
    for (VQRenderDefinition* d : collected) held.Hold(d);
    VQRenderSpriteDef* root = GetRootSprite();
    for (VQRenderDefinition* d : collected) {
        auto* sprite = VQDynamicCast<VQRenderSpriteDef>(d);
        if (sprite && sprite->GetInitAction() && root) root->RemoveInitActionsFor(sprite->GetId());
        if (d->HasFlag(VQRenderDefinition::flagNamed)) RemoveName(d->GetLinkageName());
        if (d != root) {
            // The id may by now lead to another definition, which must stay, so the pointers are
            // compared.
            if (GetDefinition(d->GetId()) == d) RemoveDefinition(d->GetId());
            d->AddFlags(VQRenderDefinition::flagWritten);
        }
    }
    ClearMarks(false);
}

void VQRenderDictionary::RemoveWithDependenciesByName(const VQString& name) {
    if (VQRenderDefinition* d = FindByName(name)) RemoveWithDependencies(d->GetId());
}

void VQRenderDictionary::RemoveUnmarkedInRange(int32_t first, int32_t last) {
    std::vector<int32_t> ids;
    m_idMap.ForEach([&](int32_t id, VQRenderDefinition* d) {
        if (d && id >= first && id <= last && !d->IsMarked()) ids.push_back(id);
    });
    for (int32_t id : ids) RemoveWithName(id);
}

void VQRenderDictionary::RemoveMarkedInRange(int32_t first, int32_t last) {
    std::vector<int32_t> ids;
    m_idMap.ForEach([&](int32_t id, VQRenderDefinition* d) {
        if (d && id >= first && id <= last && d->IsMarked()) ids.push_back(id);
    });
    VQRenderSpriteDef* root = GetRootSprite();
    for (int32_t id : ids) {
        if (root && VQDynamicCast<VQRenderSpriteDef>(GetDefinition(id))) root->RemoveInitActionsFor(id);
        RemoveWithName(id);
    }
}

// Marks everything the replaced symbols reach, unmarks what the rest still reaches, then removes
// what is left marked. If A uses shapes 5 and 6 and the remaining B uses 6, the walk from A marks
// A, 5 and 6, the walk from B unmarks 6 and sets kFlagSharedDependency, and A and 5 are removed.
void VQRenderDictionary::RemoveReplacedSymbols(const VQStringList& names, VQRenderDictionary* other,
                                               VQMapDWordToDWord& idMap) {
    m_flags &= ~kFlagSharedDependency;
    ClearMarks(false);
    VQMapStringToDWord replaced;
    replaced.SetCaseSensitive(false);
    std::vector<int32_t> recorded;
    for (const VQString& name : names) {
        VQRenderDefinition* here = FindByName(name);
        VQRenderDefinition* there = other ? other->FindByName(name) : nullptr;
        if (!here || !there) continue;
        replaced[name] = uint32_t(here->GetId());
        idMap[uint32_t(here->GetId())] = uint32_t(there->GetId());
        // With its name still bound, a replaced symbol would be among the remaining ones below,
        // and the walk from it would unmark its own dependencies.
        RemoveName(name);
        recorded.push_back(here->GetId());
    }
    for (int32_t id : recorded) MarkReachable(id, true, nullptr);
    ClearMarks(true);
    // What a remaining name reaches stays, and so does what the movie's own timeline
    // places: the replaced symbols alone are left out of both walks.
    std::vector<int32_t> remaining;
    m_nameMap.ForEach([&](const VQString&, uint32_t id) { remaining.push_back(int32_t(id)); });
    for (int32_t id : remaining) MarkReachable(id, false, &replaced);
    MarkReachable(kRootId, false, &replaced);
    RemoveMarkedInRange(0, 0xFFFF);
    ClearMarks(false);
}

void VQRenderDictionary::RemoveOwnClassPackages() {
    m_idMap.ForEach([](int32_t, VQRenderDefinition* d) {
        if (auto* sprite = VQDynamicCast<VQRenderSpriteDef>(d)) sprite->RemoveOwnClassInitActions();
    });
    std::vector<int32_t> ids;
    m_nameMap.ForEach([&](const VQString& name, uint32_t id) {
        if (int32_t(id) > 0 && name.Find(u"__Packages.__VQ") >= 0) ids.push_back(int32_t(id));
    });
    for (int32_t id : ids) RemoveWithName(id);
}

void VQRenderDictionary::RemoveAssetDefinitions(int32_t assetKey, bool includeDerived, VQMapStringToDWord* names) {
    auto belongs = [&](VQRenderDefinition* d) {
        return d && (d->GetAssetKey() == assetKey || (includeDerived && d->HasAssetKey(assetKey)));
    };
    if (names) {
        // Recorded before the removal as name to old id, the form in which RemapForAssetKey takes
        // them. Definitions that match only as derived are not recorded.
        m_nameMap.ForEach([&](const VQString& name, uint32_t id) {
            VQRenderDefinition* d = GetDefinition(int32_t(id));
            if (d && d->GetAssetKey() == assetKey) (*names)[name] = id;
        });
    }
    HeldDefinitions held;
    std::vector<int32_t> ids;
    m_idMap.ForEach([&](int32_t id, VQRenderDefinition* d) {
        if (belongs(d)) ids.push_back(id);
    });
    if (VQRenderSpriteDef* root = GetRootSprite()) root->DetachAsset(assetKey);
    // All are detached before the first is removed, and the references keep them alive until the
    // function returns. The root can be among them but is never removed.
    for (int32_t id : ids)
        if (VQRenderDefinition* d = GetDefinition(id)) {
            held.Hold(d);
            d->DetachAsset(assetKey);
        }
    for (int32_t id : ids)
        if (id != -1) RemoveWithName(id);
}

void VQRenderDictionary::RemapForAssetKey(int32_t assetKey, const VQMapStringToDWord& names) {
    VQMapDWordToDWord idMap;
    names.ForEach([&](const VQString& name, uint32_t oldId) {
        int32_t here = LookupName(name);
        // If Logo was id 12 and is now id 40, idMap sends 12 to 40. A name that is gone or kept
        // its id needs no entry.
        if (here != -1 && uint32_t(here) != oldId) idMap[oldId] = uint32_t(here);
    });
    if (idMap.GetCount() == 0) return;
    m_idMap.ForEach([&](int32_t, VQRenderDefinition* d) {
        if (!d) return;
        bool derived = d->HasAssetKey(assetKey);
        bool otherAsset = d->GetAssetKey() != assetKey && d->GetAssetKey() != -1;
        // With asset key 7, a definition whose own key is 9 is remapped, while one with key 7 or
        // -1 is remapped only if HasAssetKey accepts 7 for it.
        if (!derived && !otherAsset) return;
        d->AddFlags(VQRenderDefinition::flagRemapPending);
        d->ApplyIdRemap(idMap);
    });
}

bool VQRenderDictionary::FindNameConflicts(VQRenderDictionary* other, VQStringList& conflicts, int32_t assetKey) const {
    if (!other) return true;
    // The list may already hold names from earlier calls; the result is true only if this call
    // adds none.
    int before = conflicts.GetCount();
    other->m_nameMap.ForEach([&](const VQString& name, uint32_t id) {
        if (int32_t(id) == -1) return;
        VQRenderDefinition* here = FindByName(name);
        // Merge resolves fonts of one name itself, so they are no conflict.
        if (!here || IsFontCode(here->GetTagCode())) return;
        // Without a key every definition's asset is another one, a definition of no asset
        // included.
        if (assetKey == -1 || here->GetAssetKey() != assetKey) conflicts.AddTail(name);
    });
    return conflicts.GetCount() == before;
}

void VQRenderDictionary::CollectClassPrefixes(VQMapStringToDWord& prefixes) const {
    m_nameMap.ForEach([&](const VQString& name, uint32_t id) {
        if (int32_t(id) > 0 && name.Find(u"__") >= 0) prefixes[name.Left(4)] = 1;
    });
    m_idMap.ForEach([&](int32_t, VQRenderDefinition* d) {
        if (auto* movie = VQDynamicCast<VQRenderSWFDef>(d))
            if (VQRenderDictionary* embedded = movie->GetEmbeddedDictionary()) embedded->CollectClassPrefixes(prefixes);
    });
}

void VQRenderDictionary::ShortenClassPrefixes() {
    VQMapStringToDWord prefixes;
    prefixes.SetCaseSensitive(true);
    CollectClassPrefixes(prefixes);
    VQString prefix;
    // Tries __AA, __AB and so on: with __AA in use the choice is __AB. The map is case sensitive,
    // so __Aa does not block __AA.
    for (char16_t c = u'A'; c != 0; ++c) {
        char16_t text[5] = {u'_', u'_', u'A', c, 0};
        if (!prefixes.Find(VQString(text))) {
            prefix = VQString(text);
            break;
        }
    }
    if (prefix.IsEmpty()) return;
    std::string narrow = prefix.ToUtf8();
    m_idMap.ForEach([&](int32_t, VQRenderDefinition* d) {
        if (d) d->ReplaceClassPrefix(narrow.c_str(), prefix);
    });
    std::vector<std::pair<VQString, uint32_t>> renamed;
    m_nameMap.ForEach([&](const VQString& name, uint32_t id) {
        if (name.Find(u"__VQ") >= 0) renamed.emplace_back(name, id);
    });
    // Renaming waits for the end of the walk because it changes the map. With __AA chosen,
    // __Packages.__VQButton becomes __Packages.__AAButton, and the id stays the same.
    for (auto& [name, id] : renamed) {
        m_nameMap.RemoveKey(name);
        VQString shorter = name;
        shorter.Replace(u"__VQ", prefix.c_str());
        m_nameMap.SetAt(shorter, id);
    }
}
