#pragma once
// The players' document: the presentation they show, opened from a viewer file or read
// from the program's own appended resources, with the rules that choose how a path is
// opened. It owns the loaded dictionary and presentation; the view builds the player
// from them.
//
// A read that fails leaves what was loaded before in place and sets one message that
// names the file.

#include <string>

#include "foundation/text/VQString.h"
#include "players/viewer/VQViewerFile.h"

enum class VQPlayerProgram { viewer, projector };

// How a path given to a player is opened.
enum class VQOpenKind { viewerFile, takeAway };

// The text after the last '.' of the file name (never of a folder), empty when the file
// name has none.
std::string VQFileNameExtension(const std::string& path);
// The file name without its folder and without the part from its last '.'.
std::string VQFileNameStem(const std::string& path);
// The Projector opens ".exe" and ".vqce" (any case) as take-away executables; every
// other path, one without an extension too, is read as a viewer file, whose magic
// decides.
VQOpenKind VQClassifyOpenPath(const std::string& path, VQPlayerProgram program);

class VQViewerDocument {
public:
    // The appended resource that holds a player's own presentation.
    static constexpr const char* kViewerResourceType = "PRESENTATION";
    static constexpr const char* kViewerResourceName = "DATA";
    static constexpr const char* kProjectorResourceType = "_";
    static constexpr const char* kProjectorResourceName = "__";

    explicit VQViewerDocument(VQPlayerProgram program) : m_program(program) {}

    // Reads the viewer file at path and replaces the content on success. Take-away
    // paths of the Projector are not read here (see VQClassifyOpenPath).
    bool OpenDocument(const std::string& path);
    // Reads the presentation appended to the executable at executablePath (the running
    // program by default). False without a message when there is none; false with a
    // message when it is there but cannot be read. On success the document is embedded
    // and titled after the executable.
    bool LoadEmbedded(const std::string& executablePath = std::string());
    // Back to empty.
    void DeleteContents();

    VQPlayerProgram GetProgram() const { return m_program; }
    const VQViewerFile& GetContent() const { return m_content; }
    bool IsLoaded() const { return m_content.IsLoaded(); }
    bool IsEmbedded() const { return m_embedded; }
    const VQString& GetTitle() const { return m_title; }
    const std::string& GetPath() const { return m_path; }
    const std::string& GetError() const { return m_error; }

private:
    void Adopt(VQViewerFile&& loaded, const std::string& path, bool embedded, const std::string& title);

    VQPlayerProgram m_program;
    VQViewerFile m_content;
    bool m_embedded = false;
    VQString m_title;
    std::string m_path;
    std::string m_error;
};
