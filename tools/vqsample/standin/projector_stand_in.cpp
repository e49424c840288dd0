// A stand-in for the Projector in the sample's tests: at start it reads the presentation
// appended to its own executable, as the Projector does, and prints what it found: the
// title, the frame rate and the number of scenes of the show's main line. Exit status 0;
// 3 when the executable carries no presentation; 4 (with the message) when it cannot be
// read.
#include <cstdio>

#include "players/viewer/VQViewerDocument.h"
#include "presentation/document/VQPresentation.h"
#include "presentation/playback/VQPresentationPlaybackPoint.h"

int main() {
    VQViewerDocument document(VQPlayerProgram::projector);
    if (!document.LoadEmbedded()) {
        if (document.GetError().empty()) {
            std::printf("no presentation\n");
            return 3;
        }
        std::printf("error=%s\n", document.GetError().c_str());
        return 4;
    }
    int scenes = 0;
    for (VQPresentationPlaybackPoint* p = document.GetContent().GetPresentation()->GetHeadPoint(); p; p = p->GetNext())
        ++scenes;
    std::printf("title=%s\n", document.GetTitle().ToUtf8().c_str());
    std::printf("frameRate=%d\n", int(document.GetContent().GetFrameRate()));
    std::printf("scenes=%d\n", scenes);
    return 0;
}
