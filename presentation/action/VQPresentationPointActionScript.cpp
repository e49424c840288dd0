// What a point action hands to scripts: the arguments object of the theme function, the
// user-set variables, the clip transform the stage editor keeps, and the names the
// published code of the action needs.

#include <vector>

#include "foundation/archive/VQArchive.h"
#include "foundation/collections/VQMap.h"
#include "foundation/io/VQMemoryFile.h"
#include "presentation/action/VQPointActionUndo_p.h"
#include "presentation/action/VQPresentationPointAction.h"
#include "script/builtins/VQRenderActionDate.h"
#include "script/builtins/VQRenderActionTextFormat.h"
#include "script/value/VQRenderActionVariable.h"

// The value is stored into memory and read back into a new object, so the copy shares no nested
// object with the original. The cast is needed because one Serialize serves both directions and
// therefore is not const.
VQRenderActionObject VQPresentationPointAction::CopyValueDeep(const VQRenderActionObject& value) {
    // Through the stored form: what it keeps of a value is what a document keeps.
    VQMemoryFile file(256);
    {
        VQArchive archive(&file, VQArchive::store);
        const_cast<VQRenderActionObject&>(value).Serialize(archive);
        // The length is taken below, so the buffered bytes must have reached the file by then.
        // Otherwise the loading archive would meet a cut record.
        archive.Flush();
    }
    VQMemoryFile source(const_cast<uint8_t*>(file.GetData()), uint32_t(file.GetLength()), false);
    VQArchive archive(&source, VQArchive::load);
    VQRenderActionObject copy;
    copy.Serialize(archive);
    return copy;
}

// A later step wins over an earlier one of the same name. User variables come first, then the ids,
// then the data in list order, so a user variable called mActionID gives way to the action's real
// id.
void VQPresentationPointAction::PrepareArguments(VQActionPlayer* player, bool preview,
                                                 VQActionTextHandleTable* textTable) {
    // The theme gets copies: nothing it does to the arguments reaches the variables.
    const VQRenderActionObject variables = CopyValueDeep(m_variables);
    m_arguments.CopyMembersFrom(*variables.Dereference());
    // The arguments object is a number and a holder of members at once. Its plain value becomes
    // the action id, while the members copied in just before are expected to stay.
    m_arguments.FreeValue();
    m_arguments.SetInteger(m_actionId);
    m_arguments.SetMember(u"mActionID", VQRenderActionObject(m_actionId), 0);
    m_arguments.SetMember(u"mActorInstanceID", VQRenderActionObject(m_actorId), 0);
    for (VQUndoObject* element : *m_data)
        if (auto* data = static_cast<VQActionData*>(element)) data->ApplyToArguments(m_arguments, player, textTable);
    m_arguments.SetOwnerRenderer(player);
    // Set last, so neither a variable nor a data of this name can hide the real preview state.
    m_arguments.SetMember(u"VQPreview", VQRenderActionObject(preview), 0);
}

// Walks the dotted path one member at a time and creates nothing on the way. The result is true
// only for a real change; a missing name and an equal value both give false, without a record or a
// notification.
bool VQPresentationPointAction::SetVariable(const VQString& path, const VQRenderActionObject& value) {
    VQRenderActionObject* object = m_variables.Dereference();
    VQRenderActionVariable* member = nullptr;
    int start = 0;
    const int length = path.GetLength();
    for (;;) {
        int dot = path.Find(u'.', start);
        const bool last = dot < 0;
        if (last) dot = length;
        // For "format.size" the first pass finds the dot at 6 and looks up "format"; the second
        // starts at 7, finds no dot, takes the length 11 as the end and looks up "size".
        member = object->FindOwnMember(VQRenderActionObject(path.Mid(start, dot - start)));
        if (!member) return false;
        if (last) break;
        object = member->m_value.Dereference();
        start = dot + 1;
    }

    // A date is changed in place and keeps its object; the new value is read as an integer time,
    // and the undo record needs just the old integer.
    if (VQRenderActionDate* date = VQRenderActionDate::From(&member->m_value)) {
        const int64_t time = value.Dereference()->GetInt64();
        const int64_t old = date->GetDateTime().GetValue();
        if (old == time) return false;
        auto* record = new VQPointActionVariableUndo{path, VQRenderActionObject(), true, old};
        // The record is made before the change because it carries the old value. A false result
        // means nobody took it over, so it is deleted here; the change itself goes ahead either
        // way.
        if (!RecordOwnedDataChange(record, kChangeVariable, nullptr, false)) delete record;
        date->SetDateTime(VQDateTime::FromValue(time));
    } else {
        if (ActionValuesEqual(member->m_value, value)) return false;
        auto* record = new VQPointActionVariableUndo{path, member->m_value, false, 0};
        if (!RecordOwnedDataChange(record, kChangeVariable, nullptr, false)) delete record;
        member->m_value.Assign(value);
        object->NoteMemberValue(member->m_value);
    }
    NotifyChange(kChangeVariable, const_cast<char16_t*>(path.c_str()));
    return true;
}

void VQPresentationPointAction::StoreClipTransform(const char16_t* name, VQRenderActionObject& clip) {
    VQRenderActionObject* holder = VQRenderActionObject::NewObject(clip.Dereference()->GetEffectiveOwner());
    // This reference holds the new object while the loop fills it, until the arguments refer to it
    // too.
    VQRenderActionObject reference(holder);
    static const char16_t* const kProperties[] = {u"_x", u"_y", u"_xscale", u"_yscale", u"_rotation"};
    for (const char16_t* property : kProperties) {
        VQRenderActionObject value;
        clip.GetMember(property, value);
        holder->SetMember(property, value, 0);
    }
    m_arguments.SetMember(name, reference, 0);
}

void VQPresentationPointAction::CollectNames(VQMapStringToDWord& pool) const {
    VQActionData::AddPoolName(pool, m_actionName);
    VQActionData::AddPoolName(pool, m_symbolName);
    VQActionData::AddPoolName(pool, m_targetPath);
    VQActionData::AddPoolName(pool, VQString(u"mActionID"));
    VQActionData::AddPoolName(pool, VQString(u"mActorInstanceID"));
    static const VQRenderActionTextFormat::Property kStringProperties[] = {
        VQRenderActionTextFormat::kAlign, VQRenderActionTextFormat::kFont, VQRenderActionTextFormat::kTarget,
        VQRenderActionTextFormat::kUrl};
    for (VQRenderActionVariable* m = m_variables.Dereference()->GetFirstMember(); m; m = m->m_next) {
        VQActionData::AddPoolName(pool, m->m_name.ToText());
        if (m->m_value.IsString()) {
            VQActionData::AddPoolName(pool, m->m_value.GetString());
        } else if (const VQRenderActionTextFormat* format = VQRenderActionTextFormat::From(&m->m_value)) {
            // These texts go in before the property names. If the pool has 7 names and only the
            // font is set, to "Sans", then "Sans" becomes 7 and "font" 8; AddTextFormatNames meets
            // "Sans" again and adds nothing for it.
            for (VQRenderActionTextFormat::Property property : kStringProperties) {
                const VQRenderActionObject* text = format->GetProperty(property).Dereference();
                if (text->IsString()) VQActionData::AddPoolName(pool, text->GetString());
            }
            // The published code sets the format's properties by name.
            VQActionData::AddTextFormatNames(pool, *format);
        }
    }
    for (VQUndoObject* element : *m_data)
        if (auto* data = static_cast<const VQActionData*>(element)) data->CollectNames(pool);
}
