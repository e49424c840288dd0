#pragma once
// VQPluginThemeDoc: the theme design the plug-in edits for one actor. It never lives in
// a file of its own: the host keeps it with the author's Flash document as an actor data
// blob, so the document saves to and loads from a blob (the streams of a design file
// without its preview and splash pictures), brings a loaded design in line with the
// actor's compiled test movie, and has no auto-save.

#include <cstdint>
#include <vector>

#include "designer/document/VQDesignerDoc.h"

class VQPluginThemeDoc : public VQDesignerDoc {
public:
    // The name the document's messages give the blob.
    static constexpr const char16_t* kMemoryStorageName = u"Memory Storage";

    explicit VQPluginThemeDoc(VQDocumentHost& host);

    // The document as a new blob; empty when it could not be written (no message: the
    // caller keeps the blob it had).
    std::vector<uint8_t> SaveToMemory();
    // Replaces the document by the blob's design and points its movie source at the
    // test movie, where the host now keeps it. False when the blob could not be read, and
    // the user was told why: a blob refused before reading leaves the document as it
    // was, a design whose streams fail leaves it new.
    bool LoadFromMemory(const VQString& testFile, const std::vector<uint8_t>& blob, const VQString& actorName);
    // Imports the actor's test movie into the theme, the actor's symbol with it; with
    // refresh the presentation takes the theme's background colour.
    bool ImportTestMovie(const VQString& testFile, const VQString& actorName, bool refresh);

    // The file "Test" exports beside the actor's test movie: the test movie's folder and
    // its name up to the first "." with "-Flash Test" and the extension. The folder ends
    // at the last "/" or "\\" (else ":"), and is empty when there is none.
    static VQString TestMoviePathOf(const VQString& testFile, const char16_t* extension = u".swf");

    // The design lives in the host's document: there is no file to auto-save into, and
    // nothing to tell the author about it.
    bool AutoSave() override { return false; }

private:
    // The theme's first movie source names the test movie. It is not read again here:
    // the library's update of a source reconciles its symbols without the actor's name,
    // and would take the actor's asset away; a changed movie shows as an outdated source.
    void PointActorSourceAt(const VQString& testFile);
};
