#pragma once
// The published theme file (".vqct"): a storage container of four streams, each
// archive data in document mode.
//
//   "THIN"  the theme information record (version 2 written, 1 and 2 read)
//   "THAS"  object record of the theme, then one string (the theme's name; readers
//           skip it)
//   "PRAS"  object record of the sample's media library, then the theme entries
//   "PR"    object record of the sample presentation (read with the theme as the
//           archive's context)
//
// Reading fills fresh objects; nothing of a caller's changes until the read succeeded.

#include <string>

#include "foundation/errors/VQException.h"
#include "foundation/text/VQString.h"
#include "studio/document/file/VQDocumentContents.h"

class VQRenderDictionary;

class VQThemeFile {
public:
    // Reads the theme of the file into out.theme and, with readSample, the sample's
    // library (attached to the theme) and the sample presentation, which is given a new
    // unique id (every presentation started from a theme is one of its own) and made
    // current at its first point. Throws the storage's VQFileException or a
    // VQArchiveException (cause 8 for a missing stream); out is then left empty.
    static void Read(const VQString& path, bool readSample, VQDocumentContents& out);

    // Writes the four streams through a new file renamed over path. library and sample
    // may be null: an empty library and an empty presentation are written in their
    // place. False with error filled when the file cannot be written; an old file at
    // path is then left whole.
    static bool Write(const VQString& path, VQCAssetTheme& theme, VQCAssetPresentation* library,
                      VQCPresentation* sample, VQFileException* error = nullptr);

    // A new theme whose dictionary holds a copy of every definition and export name of
    // a theme movie's dictionary (one reference for the caller), initialised and named.
    static VQCAssetTheme* NewThemeFromMovie(VQRenderDictionary& movie, const VQString& name);
};

// The sample theme of the suite: the theme movie at moviePath with media added by
// addMedia, and the sample presentation (a show built with the engine's classes, whose
// content goes into the Studio presentation written; it is left empty), written as a
// theme file to outPath. Its theme
// id is fixed, so documents made on it find it on every machine. False with a message.
bool VQWriteSampleThemeFile(const std::string& moviePath, const std::string& outPath,
                            bool (*addMedia)(VQRenderDictionary*, std::string&), VQPresentation* sample,
                            std::string& error);
