#include "studio/shell/app/VQStudioStrings.h"

#include "foundation/text/VQString.h"

const VQResourceModule& VQStudioStrings() {
    static const VQStringTableEntry strings[] = {
        // The workspaces.
        {33560, u"Presentations"},
        {33561, u"Authoring"},
        {33562, u"Publish"},
        {33563, u"Resources"},
        {33564, u"Help"},
        // The frame's own commands.
        {33362, u"Close the open presentation\nClose File"},
        {33363, u"Save the open presentation, then close it\nSave And Close File"},
        {57601, u"Open a presentation\nOpen"},
        {57664, u"Show the program's version and build\nAbout Corvantide Studio"},
        {57665, u"Close the Studio, offering to save the open presentation\nExit"},
        {57670, u"Show the Studio's help\nHelp"},
        // The web frames: their pages, history and clipboard.
        {33460, u"Find Themes"},
        {33462, u"Navigate to the Corvantide customer web site.\nCustomer Site"},
        {33463, u"Navigate to the Corvantide support web site.\nSupport"},
        {33480, u"Navigate to the Corvantide integrated help view.\nHelp"},
        {33622, u"Go back to the previous page\nNavigate Back"},
        {33624, u"Go forward to the next page\nNavigate Forward"},
        {33628, u"Cut the selection and put it on the Clipboard\nCut"},
        {33629, u"Copy the selection and put it on the Clipboard\nCopy"},
        {33630, u"Insert Clipboard contents\nPaste"},
        {33716, u"Navigate to the Corvantide tutorials web site.\nTutorials"},
        {57634, u"Copy the selection and put it on the Clipboard\nCopy"},
        {57635, u"Cut the selection and put it on the Clipboard\nCut"},
        {57637, u"Insert Clipboard contents\nPaste"},
        {57642, u"Select the entire document\nSelect All"},
        // The playback toolbar.
        {33283, u"Play the presentation from the current scene\nPlay Presentation From Current Scene"},
        {33284, u"Go to the next scene in the current act.\nGo To Next Scene"},
        {33285, u"Go to the previous scene in the current act.\nGo To Previous Scene"},
        {33316, u"Toggle sound muting for the presentation previewer\nToggle sound on/off"},
        {33642, u"Go to the first scene in the presentation\nGo To Beginning"},
        {33643, u"Go to the last scene of the last act of the presentation.\nGo To End"},
        {33644,
         u"Toggle the edit mode between editing individual scenes and editing the presentation layout.\nToggle Edit "
         u"Mode"},
        {33711, u"Go to the previous act in the presentation\nGo To Previous Act"},
        {33713, u"Go to the next act in the presentation\nGo To Next Act"},
        // The asset preview's toolbar.
        {33261, u"Preview the Add Actor action for the selected actor.\nPreview Add Actor Action"},
        {33262, u"Preview the Remove Actor action for the selected actor.\nPreview Remove Actor Action"},
        {33266, u"Preview the Exchange Content action for the selected actor.\nPreview Exchange Content Action"},
        {33272, u"Toggle sound muting for the Actor previewer\nToggle sound on/off"},
        {33315, u"Clear the media currently in the preview window.\nClear Preview"},
        {33665, u"Import media assets such as pictures, video and sound from external files.\nImport Media Asset"},
        {33708, u"Preview the Add Content action for the selected actor.\nPreview Add Content Action"},
        {33709, u"Preview the next Custom action for the selected actor.\nPreview Next Custom Action"},
        {33710, u"Preview  \"%s\" custom action for the selected actor.\nPreview \"%s\" Custom Action"},
    };
    static const VQResourceModule module = {"studio", strings, int(sizeof strings / sizeof strings[0])};
    return module;
}

std::string VQLoadCommandPrompt(uint32_t command) {
    char16_t buffer[256];
    if (VQLoadString(command, buffer, 256) <= 0) return std::string();
    return VQString(buffer).ToUtf8();
}

std::string VQPromptStatusText(const std::string& prompt) { return prompt.substr(0, prompt.find('\n')); }

std::string VQPromptTooltip(const std::string& prompt) {
    const size_t newline = prompt.find('\n');
    return newline == std::string::npos ? std::string() : prompt.substr(newline + 1);
}
