#pragma once
// VQActorEditorSeam: where VQEditActor hands over to the modal theme editor. The
// functions library has no toolkit; the editor installs itself here, and without it an
// editing run cannot open and VQEditActor reports that to the host.

#include "plugin/host/PluginActorRecord.h"

class VQActorEditorSeam {
public:
    enum class Outcome { kSavedAndClosed, kClosed, kCannotOpen };

    virtual ~VQActorEditorSeam() = default;
    // Opens the editor over the host's window on the record (its blob, or its test movie
    // when the blob is missing or fails to load), runs it modally on the calling thread
    // and closes it. Save and Close leaves the new blob in the record, and keeps the
    // old one when saving fails.
    virtual Outcome RunEditor(PluginActorRecord& record) = 0;
    // Gives the host's window back (enabled and active) without opening the editor.
    virtual void ReturnToHost() = 0;
};

// The installed editor, or null. The seam is not owned.
void VQSetActorEditorSeam(VQActorEditorSeam* seam);
VQActorEditorSeam* VQGetActorEditorSeam();
