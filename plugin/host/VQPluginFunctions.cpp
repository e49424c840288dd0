/*
 * Implements most of the functions that host scripts call by name, and the table that registers
 * them. They share one actor record: the setters and VQEditActor store checked host values in it,
 * the getters turn its fields back into host values. Editing goes through an installed seam
 * pointer, so this code needs no toolkit. A return of 0 reports failure to the host, while a
 * refused value is reported as a false result with a return of 1.
 */
#include "plugin/host/VQPluginFunctions.h"

#include "plugin/app/VQCorvantidePluginApp.h"
#include "plugin/blob/VQActorBlob.h"
#include "plugin/host/VQActorEditorSeam.h"

namespace {

// Null until the editor is installed; VQEditActor tests it before each use.
VQActorEditorSeam* s_editorSeam = nullptr;

VQCorvantidePluginApp& App() { return VQCorvantidePluginApp::Get(); }
const VQHostTable& Host() { return App().GetHostTable(); }
PluginActorRecord& Record() { return App().GetActorRecord(); }

void ReturnString(void* context, const VQString& text, VQHostValue* result) {
    Host().FromString(context, text, result);
}

// The bytes of a blob argument, checked: count bytes of the host's value, which must
// hold at least that many and form a whole blob of exactly count bytes. False leaves
// blob untouched.
bool TakeBlob(void* context, VQHostValue value, int32_t count, std::vector<uint8_t>& blob) {
    // Must come before the casts to unsigned below, where a negative count would turn into a huge
    // one.
    if (count < 0) return false;
    // A count of 0 is a valid way to say "no blob": it succeeds without asking the host for bytes.
    if (count == 0) {
        blob.clear();
        return true;
    }
    const uint8_t* bytes = nullptr;
    uint32_t length = 0;
    // The length test protects the next step, which reads count bytes. A longer value is accepted
    // and only its first count bytes are used.
    if (!Host().ToBytes(context, value, bytes, length) || length < uint32_t(count)) return false;
    if (VQActorBlob::Validate(bytes, size_t(count)) != VQActorBlob::Check::kOk) return false;
    blob.assign(bytes, bytes + count);
    return true;
}

int32_t VQEditActor(void* context, VQHostValue, int32_t argc, VQHostValue* argv, VQHostValue* result) {
    PluginActorRecord& record = Record();
    // Each run starts with a clear flag, so an old failure does not show in VQGetActorDataSize.
    record.loadFailed = false;
    if (argc < 2) return 0;
    *result = VQ_HOST_FALSE;
    int32_t count = 0;
    // When the count does not convert, this whole block is skipped and the editor runs on the blob
    // already held.
    if (Host().ToInteger(context, argv[1], count)) {
        if (count < 0) {
            // A script's way to give the tool its window back; no editor opens.
            if (s_editorSeam) s_editorSeam->ReturnToHost();
            *result = VQ_HOST_TRUE;
            // Leaves before the record's blob is touched, so the held data survives this call.
            return 1;
        }
        std::vector<uint8_t> blob;
        // A blob that fails its check is dropped as one that fails to load: the editor
        // starts from the test movie and the host later sees -1 for its size.
        if (!TakeBlob(context, argv[0], count, blob)) {
            blob.clear();
            record.loadFailed = true;
        }
        // Replaces the held blob even after a failed check, when the new one is empty.
        // VQSetActorData, in contrast, keeps the old one.
        record.blob = std::move(blob);
        *result = VQ_HOST_TRUE;
    }
    // The record has already been updated here, so a failed return does not undo the new blob.
    if (!s_editorSeam) return 0;
    switch (s_editorSeam->RunEditor(record)) {
    case VQActorEditorSeam::Outcome::kCannotOpen: return 0;
    case VQActorEditorSeam::Outcome::kSavedAndClosed: *result = VQ_HOST_TRUE; return 1;
    // Overwrites the true that was stored when the blob argument was taken.
    case VQActorEditorSeam::Outcome::kClosed: *result = VQ_HOST_FALSE; return 1;
    }
    return 1;
}

int32_t VQGetActorTestFile(void* context, VQHostValue, int32_t, VQHostValue*, VQHostValue* result) {
    ReturnString(context, Record().testFilePath, result);
    return 1;
}

int32_t VQSetActorTestFile(void* context, VQHostValue, int32_t argc, VQHostValue* argv, VQHostValue*) {
    if (argc < 3) return 0;
    PluginActorRecord& record = Record();
    record.testFilePath = Host().ToString(context, argv[0]);
    // The conversion result is ignored: without the integer slot the earlier width and height
    // stay. This function leaves the host's result word unwritten.
    Host().ToInteger(context, argv[1], record.stageWidth);
    Host().ToInteger(context, argv[2], record.stageHeight);
    return 1;
}

int32_t VQGetActorName(void* context, VQHostValue, int32_t, VQHostValue*, VQHostValue* result) {
    ReturnString(context, Record().actorName, result);
    return 1;
}

// Calling it without an argument clears the name and still succeeds, where the other setters fail
// on too few arguments.
int32_t VQSetActorName(void* context, VQHostValue, int32_t argc, VQHostValue* argv, VQHostValue*) {
    // The editor finds the host's window when it opens (VQActorEditorSeam).
    Record().actorName = argc >= 1 ? Host().ToString(context, argv[0]) : VQString();
    return 1;
}

int32_t VQSetActorData(void* context, VQHostValue, int32_t argc, VQHostValue* argv, VQHostValue* result) {
    if (argc < 2) return 0;
    *result = VQ_HOST_FALSE;
    int32_t count = 0;
    if (!Host().ToInteger(context, argv[1], count)) return 1;
    std::vector<uint8_t> blob;
    // A refused blob leaves the held one as it was.
    if (!TakeBlob(context, argv[0], count, blob)) return 1;
    // Stored only after both the count and the blob have passed, so the record never holds a
    // half-checked blob from here.
    Record().blob = std::move(blob);
    *result = VQ_HOST_TRUE;
    return 1;
}

int32_t VQGetActorData(void* context, VQHostValue, int32_t, VQHostValue*, VQHostValue* result) {
    const std::vector<uint8_t>& blob = Record().blob;
    // An empty blob is passed as length 0, and its data pointer may then be null.
    Host().FromBytes(context, blob.data(), uint32_t(blob.size()), result);
    return 1;
}

int32_t VQGetActorDataSize(void*, VQHostValue, int32_t, VQHostValue*, VQHostValue* result) {
    // The size crosses as 2n + 1: 100 bytes become 201, no blob becomes 1, and -1 after a failed
    // load becomes 0xFFFFFFFF.
    const PluginActorRecord& record = Record();
    *result = VQHostTable::Integer(record.HasBlob() ? int32_t(record.blob.size()) : record.loadFailed ? -1 : 0);
    return 1;
}

// The folder is joined without a separator, so GetPluginFolder has to end in one; the media path
// below relies on the same.
int32_t VQGetClassPath(void* context, VQHostValue, int32_t, VQHostValue*, VQHostValue* result) {
    ReturnString(context, App().GetPluginFolder() + u"Corvantide/Classes", result);
    return 1;
}

int32_t VQGetExampleMediaPath(void* context, VQHostValue, int32_t, VQHostValue*, VQHostValue* result) {
    ReturnString(context, App().GetPluginFolder() + u"Corvantide/VQLogo.png", result);
    return 1;
}

}  // namespace

// kCount must match the rows: a missing row would leave a zeroed entry that is still registered.
// The counts are only what the host is told; the functions here that need arguments test argc
// themselves.
const VQPluginFunction VQPluginFunctions::kTable[kCount] = {
    {u"VQEditActor", &VQEditActor, 2},
    {u"VQGetActorTestFile", &VQGetActorTestFile, 0},
    {u"VQSetActorTestFile", &VQSetActorTestFile, 3},
    {u"VQGetActorName", &VQGetActorName, 0},
    {u"VQSetActorName", &VQSetActorName, 1},
    {u"VQSetActorData", &VQSetActorData, 2},
    {u"VQGetActorData", &VQGetActorData, 0},
    {u"VQGetActorDataSize", &VQGetActorDataSize, 0},
    {u"VQGetClassPath", &VQGetClassPath, 0},
    {u"VQGetExampleMediaPath", &VQGetExampleMediaPath, 0},
    {u"VQCreateActorClass", &::VQCreateActorClass, 2},
    {u"VQCreateMediaContainer", &::VQCreateMediaContainer, 5},
    {u"VQCreateTextContainer", &::VQCreateTextContainer, 5},
};

void VQPluginFunctions::RegisterHostFunctions(const VQHostTable& table) {
    // Define's result is ignored, so a table without slot 1 registers nothing and reports nothing.
    for (const VQPluginFunction& entry : kTable) table.Define(entry.name, entry.function, entry.argumentCount);
}

// The pointer is kept without ownership, so the object must outlive its use here; passing null
// uninstalls it.
void VQSetActorEditorSeam(VQActorEditorSeam* seam) { s_editorSeam = seam; }

VQActorEditorSeam* VQGetActorEditorSeam() { return s_editorSeam; }
