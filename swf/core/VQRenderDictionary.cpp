/*
 * Keeps the definitions of one movie in an id map and binds names to ids in a second map, so a
 * search by name goes from name to id to definition. The two must agree: SetExportName writes a
 * name into both the map and the definition, and RebuildNameIndex restores the bindings after a
 * load. While loading, the dictionary is the archive's tag handler, so a record of an unknown
 * class arrives through OnUnknownTag and enters the id map as an opaque definition. Marks on the
 * definitions are shared scratch state: operations set them, StoreContents writes what is marked,
 * and ClearMarks resets them.
 */
#include "swf/core/VQRenderDictionary.h"

#include <algorithm>
#include <vector>

#include "foundation/archive/VQArchive.h"
#include "foundation/collections/VQList.h"
#include "swf/core/VQRenderDefinition.h"
#include "swf/movie/VQRenderOpaqueTag.h"
#include "swf/text/VQRenderFontDef.h"
#include "swf/movie/VQRenderSWFDef.h"
#include "swf/timeline/VQRenderSpriteDef.h"

VQ_IMPLEMENT_CLASS(VQRenderDictionary, VQUndoObject, VQRenderDictionary::kClassId, VQSchemaDefault)

VQRenderDictionary::VQRenderDictionary() = default;

VQRenderDictionary::~VQRenderDictionary() {
    // Definitions that outlive the dictionary (locked or referenced elsewhere) must not
    // reach back into it.
    m_idMap.ForEach([this](int32_t, VQRenderDefinition* d) {
        // A definition shared with a shallow copy may belong to another dictionary; only one that
        // points to this one is told to forget it.
        if (d && d->GetDictionary() == this) d->ForgetDictionary();
    });
    m_idMap.RemoveAll();
    m_nameMap.RemoveAll();
    delete m_jpegTables;
    m_jpegTables = nullptr;
    // The id map is empty by now, so this releases only the shallow copies kept in m_copies.
    ReleaseAll();
}

VQRenderSpriteDef* VQRenderDictionary::GetRootSprite() const {
    return VQDynamicCast<VQRenderSpriteDef>(GetDefinition(kRootId));
}

VQRenderDefinition* VQRenderDictionary::FindByName(const VQString& name) const {
    if (name.IsEmpty()) return nullptr;
    // The name map holds ids unsigned: the root's -1 is stored as 0xFFFFFFFF and turns back into
    // -1 in the cast.
    std::optional<uint32_t> id = m_nameMap.Find(name);
    return id ? GetDefinition(int32_t(*id)) : nullptr;
}

int32_t VQRenderDictionary::LookupName(const VQString& name) const {
    if (name.IsEmpty()) return -1;
    std::optional<uint32_t> id = m_nameMap.Find(name);
    return id ? int32_t(*id) : -1;
}

void VQRenderDictionary::SetDefinition(int32_t id, VQRenderDefinition* definition) { m_idMap.SetAt(id, definition); }

void VQRenderDictionary::RemoveDefinition(int32_t id) {
    m_idMap.RemoveKey(id);
    // The id is free again: a search that had passed it starts there.
    for (FreeIdHint& hint : m_freeIdHints)
        if (id >= hint.first && id < hint.next) hint.next = id;
}

// Several names may lead to one id; binding a new one leaves the earlier keys in the map. With no
// definition under the id only the map entry is made, and no named flag or name field is set.
void VQRenderDictionary::SetExportName(const VQString& name, int32_t id) {
    if (name.IsEmpty()) return;
    m_nameMap.SetAt(name, uint32_t(id));
    if (VQRenderDefinition* d = GetDefinition(id)) {
        d->AddFlags(VQRenderDefinition::flagNamed);
        d->SetExportNameField(name);
        d->SetLinkageName(name);
    }
}

void VQRenderDictionary::RemoveName(const VQString& name) {
    if (!name.IsEmpty()) m_nameMap.RemoveKey(name);
}

void VQRenderDictionary::SetJPEGTables(VQRenderDefinition* tables) {
    // Setting the tables already held must do nothing, or the delete below would free the object
    // that is then stored.
    if (tables == m_jpegTables) return;
    delete m_jpegTables;
    m_jpegTables = tables;
}

void VQRenderDictionary::SetAssetKey(int32_t key) {
    m_idMap.ForEach([key](int32_t, VQRenderDefinition* d) {
        if (d) d->SetAssetKey(key);
    });
}

bool VQRenderDictionary::HasEmbeddedMovies() const {
    bool found = false;
    m_idMap.ForEach([&](int32_t, VQRenderDefinition* d) {
        if (VQDynamicCast<VQRenderSWFDef>(d)) found = true;
    });
    return found;
}

int32_t VQRenderDictionary::GetMaxId() const {
    int32_t best = 0;
    m_idMap.ForEach([&](int32_t id, VQRenderDefinition*) {
        if (id > best) best = id;
    });
    return best;
}

// The id returned is not reserved: until something is stored under it, the next search gives the
// same one. With 1, 2 and 3 taken the search returns 4 and leaves the hint at 4; removing 2 sets
// the hint back to 2, and the next search returns 2.
int32_t VQRenderDictionary::FindFreeIdIn(int32_t first, int32_t last) const {
    // Every id of the range below the hint is taken, so a search starts there: ids given
    // out one after another (a publish adds two per scene picture) cost a lookup or two
    // each, where a pass over the whole map each time grew with the square of the show.
    auto hint = std::find_if(m_freeIdHints.begin(), m_freeIdHints.end(),
                             [first](const FreeIdHint& h) { return h.first == first; });
    if (hint == m_freeIdHints.end()) hint = m_freeIdHints.insert(m_freeIdHints.end(), FreeIdHint{first, first});
    VQRenderDefinition* taken = nullptr;
    for (int32_t id = std::max(hint->next, first); id <= last; ++id) {
        if (m_idMap.Lookup(id, taken)) continue;
        hint->next = id;
        return id;
    }
    // A full range leaves the hint past its end, so later searches answer -1 without a lookup
    // until RemoveDefinition frees an id in it.
    hint->next = last + 1;
    return -1;
}

int32_t VQRenderDictionary::FindFreeId() const { return FindFreeIdIn(1, 0x7FFF); }
int32_t VQRenderDictionary::FindFreeIdHigh() const { return FindFreeIdIn(0x8001, 0xBFFF); }
int32_t VQRenderDictionary::FindFreeIdTop() const { return FindFreeIdIn(0xC001, 0xFFFE); }

int32_t VQRenderDictionary::FindFreeIdAfter(int32_t id) const {
    int32_t candidate = id + 1;
    while (GetDefinition(candidate)) ++candidate;
    return candidate;
}

// The counter is kept between calls and only moves up, so an id freed below it is not given out
// again here.
int32_t VQRenderDictionary::AllocateId() {
    do {
        ++m_idCounter;
    } while (GetDefinition(m_idCounter));
    return m_idCounter;
}

void VQRenderDictionary::ClearMarks(bool visitedOnly) {
    // The JPEG tables are not in the id map, so the loop below misses them; they get the full
    // reset in either mode.
    if (m_jpegTables) m_jpegTables->ResetMarks();
    m_idMap.ForEach([visitedOnly](int32_t, VQRenderDefinition* d) {
        if (!d) return;
        if (visitedOnly)
            d->ClearFlags(VQRenderDefinition::flagVisited);
        else
            d->ResetMarks();
    });
}

void VQRenderDictionary::MarkIdRange(int32_t first, int32_t last) {
    ClearMarks(false);
    m_idMap.ForEach([&](int32_t id, VQRenderDefinition* d) {
        if (d && id >= first && id <= last) d->SetMarked(true);
    });
}

// A candidate's name must contain the one asked for. It scores 50 for the exact name, plus 50 if
// both style flags match or 25 for one. Asked for a bold upright Sans, a bold italic Sans scores
// 75 and beats a bold upright Sans Narrow at 50; a score of 100 ends the search.
VQRenderDefinition* VQRenderDictionary::FindFont(const VQString& name, bool bold, bool italic) const {
    struct Style {
        VQString name;
        bool bold = false, italic = false;
    };
    // Only fonts whose flags carry layout information are candidates.
    auto fontStyle = [&](VQRenderDefinition* d, Style& style) {
        auto* font = VQDynamicCast<VQRenderFontDef>(d);
        if (!font || !font->HasLayout()) return false;
        style.name = font->GetFontName();
        style.bold = font->IsBold();
        style.italic = font->IsItalic();
        return true;
    };
    VQRenderDefinition* result = nullptr;
    int best = 0;
    Style style;
    VQRenderDefinition* named = FindByName(name);
    if (fontStyle(named, style)) {
        if (style.bold == bold && style.italic == italic) return named;
        // The font exported under the name has the wrong style, so it sets the bar: another one
        // must score above 50 or be taken by the fallback below.
        best = 50;
    }
    // By font name.
    for (VQPosition pos = m_idMap.GetStartPosition(); pos && best < 100;) {
        int32_t id;
        VQRenderDefinition* d;
        m_idMap.GetNextAssoc(pos, id, d);
        if (!fontStyle(d, style) || style.name.Find(name.c_str()) < 0) continue;
        int score = style.name == name ? 50 : 0;
        bool boldMatch = style.bold == bold, italicMatch = style.italic == italic;
        if (boldMatch && italicMatch)
            score += 50;
        else if (boldMatch || italicMatch)
            score += 25;
        if (score > best) {
            best = score;
            result = d;
        } else if (!result && !boldMatch && !italicMatch) {
            // A fallback while nothing has been chosen; best is left alone, so a later candidate
            // with a higher score still replaces it.
            result = d;
        }
    }
    if (result) return result;
    // By exported name.
    for (VQPosition pos = m_nameMap.GetStartPosition(); pos && best < 100;) {
        VQString key;
        uint32_t id = 0;
        m_nameMap.GetNextAssoc(pos, key, id);
        VQRenderDefinition* d = GetDefinition(int32_t(id));
        if (!fontStyle(d, style) || key.Find(name.c_str()) < 0) continue;
        bool bothMatch = style.bold == bold && style.italic == italic;
        // One matching flag earns nothing in this pass. The font found by name at the start scores
        // 50 at most here, no more than best, and so can only return through the fallback.
        int score = (key == name ? 50 : 0) + (bothMatch ? 50 : 0);
        if (score > best) {
            best = score;
            result = d;
        } else if (!result && !bothMatch) {
            result = d;
        }
    }
    return result;
}

void VQRenderDictionary::RebuildNameIndex() {
    // Definitions that already belong to this dictionary are passed over, so a second call does no
    // work for them and does not restore their names.
    std::vector<std::pair<int32_t, VQRenderDefinition*>> adopted;
    m_idMap.ForEach([&](int32_t id, VQRenderDefinition* d) {
        if (d && d->GetDictionary() != this) adopted.emplace_back(id, d);
    });
    for (auto& [id, d] : adopted) {
        d->SetDictionary(this);
        if (auto* sprite = VQDynamicCast<VQRenderSpriteDef>(d)) sprite->ResolveFrameTags();
        if (!d->GetLinkageName().IsEmpty()) {
            m_nameMap.SetAt(d->GetLinkageName(), uint32_t(id));
            d->AddFlags(VQRenderDefinition::flagNamed);
            d->SetExportNameField(d->GetLinkageName());
        }
    }
}

void VQRenderDictionary::ForEachDefinition(const std::function<void(int32_t, VQRenderDefinition*)>& visit) const {
    m_idMap.ForEach([&](int32_t id, VQRenderDefinition* d) { visit(id, d); });
}

void VQRenderDictionary::ForEachName(const std::function<void(const VQString&, int32_t)>& visit) const {
    m_nameMap.ForEach([&](const VQString& name, uint32_t id) { visit(name, int32_t(id)); });
}

// ---- document form ----

void VQRenderDictionary::Serialize(VQArchive& archive) {
    if (archive.IsStoring()) {
        archive.WriteU32(1);
        archive.WriteString(m_sourceName);
        archive.WriteU32(1);
        archive.WriteCount(uint32_t(m_idMap.GetCount()));
        m_idMap.ForEach([&](int32_t id, VQRenderDefinition* d) {
            archive.WriteU32(uint32_t(id));
            archive.WriteObject(d);
        });
        return;
    }
    uint32_t version = archive.ReadU32();
    if (version != 1) {
        VQString detail;
        detail.Format(u"character dictionary version %u at byte %lld", version, (long long)archive.GetPosition() - 4);
        VQThrowArchiveException(VQArchiveException::badSchema, detail);
    }
    LoadContents(archive);
}

void VQRenderDictionary::LoadContents(VQArchive& archive) {
    m_sourceName = archive.ReadString();
    uint32_t version = archive.ReadU32();
    if (version != 1) {
        VQString detail;
        detail.Format(u"character id map version %u at byte %lld", version, (long long)archive.GetPosition() - 4);
        VQThrowArchiveException(VQArchiveException::badSchema, detail);
    }
    void* savedContext = archive.GetSWFContext();
    // The context is an untyped pointer, so the address stored is that of the VQObject base; a
    // reader must cast back to that type.
    archive.SetSWFContext(static_cast<VQObject*>(this));
    VQObject* savedHandler = archive.SetTagHandler(this);
    // Entered one after the other, the definitions come in reverse order within each
    // bucket; reversed once at the end, a dictionary stores the bytes it was read from.
    const bool wasEmpty = m_idMap.GetCount() == 0;
    try {
        uint32_t count = archive.ReadCount();
        for (uint32_t i = 0; i < count; ++i) {
            int32_t id = int32_t(archive.ReadU32());
            VQObject* object = archive.ReadObject();
            if (archive.LastObjectRanPastItsTag()) {
                VQDeleteUnownedObject(object);  // its fields ran past its record: skipped
                delete m_pendingOpaque;
                m_pendingOpaque = nullptr;
                continue;
            }
            if (!object && m_pendingOpaque) {
                object = m_pendingOpaque;  // a record of a class this build does not have
                m_pendingOpaque = nullptr;
            }
            auto* definition = VQDynamicCast<VQRenderDefinition>(object);
            if (!definition) {
                // An unknown class or not a definition: skipped, with any objects that a
                // container of another class read into itself.
                VQDeleteUnownedObject(object);
                continue;
            }
            definition->SetRefCounted();
            m_idMap.SetAt(id, definition);
            int32_t index = NoteReadOrder(id);
            if (auto* opaque = VQDynamicCast<VQRenderOpaqueDef>(definition)) opaque->SetReadIndex(index);
        }
    } catch (...) {
        // Whatever was read before the failure stays in the id map; the archive gets its earlier
        // context and handler back before the error goes on.
        delete m_pendingOpaque;
        m_pendingOpaque = nullptr;
        archive.SetSWFContext(savedContext);
        archive.SetTagHandler(savedHandler);
        throw;
    }
    archive.SetSWFContext(savedContext);
    archive.SetTagHandler(savedHandler);
    // Names are indexed while the chains still run against the stored order: of two
    // definitions of one chain that carry one name, the one stored first (the later
    // export, nearer the head) keeps it.
    RebuildNameIndex();
    // Only for a map that began empty: reversing would also turn round the chains of definitions
    // that were here before.
    if (wasEmpty) m_idMap.ReverseChains();
}

void VQRenderDictionary::StoreContents(VQArchive& archive) {
    if (!archive.IsStoring()) return;
    archive.WriteU32(1);
    archive.WriteString(m_sourceName);
    archive.WriteU32(1);
    // The count precedes the entries in the stream, so the marked ones are counted in a pass of
    // their own. The layout is that of Serialize, which can load either form.
    uint32_t marked = 0;
    m_idMap.ForEach([&](int32_t, VQRenderDefinition* d) {
        if (d && d->IsMarked()) ++marked;
    });
    archive.WriteCount(marked);
    m_idMap.ForEach([&](int32_t id, VQRenderDefinition* d) {
        if (!d || !d->IsMarked()) return;
        archive.WriteU32(uint32_t(id));
        archive.WriteObject(d);
    });
}

void VQRenderDictionary::OnUnknownTag(VQArchive& archive, int32_t tagId, uint32_t) {
    // A stored definition whose class is not linked into this build is kept whole.
    if (archive.IsSWFTagMode() || !VQRenderOpaqueTag::IsDefinitionCode(tagId)) return;
    // Only one opaque record can be pending; LoadContents takes it up when ReadObject returns
    // null.
    delete m_pendingOpaque;
    m_pendingOpaque = VQRenderOpaqueDef::ReadDocument(archive, tagId);
}

int32_t VQRenderDictionary::NoteReadOrder(int32_t id) {
    m_readOrder.push_back(id);
    return int32_t(m_readOrder.size()) - 1;
}

void VQRenderDictionary::ApplyUndo(VQUndoData*) {}
