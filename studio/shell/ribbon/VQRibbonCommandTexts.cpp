#include "studio/shell/ribbon/VQRibbonCommandTexts.h"

#include <algorithm>
#include <array>
#include <span>

namespace {

struct CommandPrompt {
    int32_t commandId;
    const char* prompt;
};

// Sorted by command id.
constexpr std::array<CommandPrompt, 67> kPrompts{{
    {25000, "Set the duration of the transform\nDuration"},
    {25001, "Set the opacity of the actor\nOpacity"},
    {25002, "Clear the opacity of the actor\nClear Opacity"},
    {32786, "Make the selected text bold\nBold"},
    {32787, "Change all the selected text to UPPERCASE, lowercase, or other common capitalizations\nChange Case"},
    {32788, "Clear all the formatting from the selection\nClear Formatting"},
    {32789, "Change the text color\nFont Color"},
    {32790, "Change the font face\nFont"},
    {32791, "Change the font size\nFont Size"},
    {32792, "Increase the font size\nGrow Font"},
    {32793, "Italicize the selected text\nItalic"},
    {32794, "Decrease the font size\nShrink Font"},
    {32799, "Underline the selected text\nUnderline"},
    {32915, "Align text to the left\nAlign Text Left"},
    {32916, "Align text to the right\nAlign Text Right"},
    {32917, "Change the border of the text block\nText Block Border"},
    {32918, "Start a bulleted list\nBullets"},
    {32919, "Center text\nCenter"},
    {32920, "Decrease the indent level of the paragraph\nDecrease Indent"},
    {32926, "Increase the indent level of the paragraph\nIncrease Indent"},
    {32927, "Align text to both the left and right margins\nJustify"},
    {32928, "Change the spacing between lines of text\nLine Spacing"},
    {32941, "Change the background of the text block\nText Block Background"},
    {33221, "Delete the selected actor\nDelete Actor"},
    {33274, "Show or hide the presentation sequencer bar\nShow/Hide Sequence Bar"},
    {33289, "Show or hide the current presentation act preview bar\nShow/Hide Current Act Bar"},
    {33302, "Show or hide the gallery toolbar\nShow/Hide Gallery Tool Bar"},
    {33318, "Loop the selected sound infinitely\nLoop Infinitely"},
    {33332, "Publish the presentation for the Viewer\nPublish to Viewer"},
    {33334, "Publish the presentation as a stand-alone Projector\nPublish to Projector"},
    {33341, "Publish the presentation as a stand-alone Flash movie with an HTML page\nPublish to Adobe\u00AE Flash\u00AE"},
    {33373, "Show or hide the Presentation Acts bar\nShow/Hide Presentation Acts Bar"},
    {33386, "Select the display aspect ratio for the presentation.\nDisplay Aspect Ratio"},
    {33388, "Customize the display aspect ratio for the presentation.\nCustomize Aspect Ratio"},
    {33389, "Change the background color for the presentation.\nPresentation Background Color"},
    {33622, "Go back to the previous page\nNavigate Back"},
    {33624, "Go forward to the next page\nNavigate Forward"},
    {33647, "Change the print options\nPrint Options"},
    {33648, "Include presentation title in printed take aways.\nInclude Title"},
    {33649, "Include page numbers in printed take aways.\nInclude Page Numbers"},
    {33650, "Include a label on each deliver point's snapshot that includes Act name and Scene number.\nInclude Labels"},
    {33651, "Go back to publish settings, completing print option modification.\nDone"},
    {33652, "Make the title text bold.\nBold"},
    {33653, "Italicize the title text.\nItalic"},
    {33654, "Underline the title text.\nUnderline"},
    {33655, "Change the title text color.\nText Color"},
    {33656, "Make the body text bold.\nBold"},
    {33657, "Italicize the body text.\nItalic"},
    {33658, "Underline the body text.\nUnderline"},
    {33659, "Change the body text color.\nText Color"},
    {33660, "Preview, change settings and publish for the eWayfold\u2122.\nPreview and Publish eWayfold\u2122"},
    {33661, "Publish the eWayfold\u2122 for the current presentation.\nPublish eWayfold\u2122"},
    {33663, "Go back to publish settings, completing eWayfold\u2122 option modification.\nDone"},
    {33670, "Remove all existing Actors when adding a new Act to the presentation\nRemove Actors When Adding Acts"},
    {33672, "Allow mouse clicks on the stage to stop presentation preview.\nMouse Clicks Stop Playback"},
    {33715, "Set the auto-save interval in minutes.  Set this value to zero to disable auto-save.\nAuto Save Interval"},
    {33718, "Watch the video tutorials\nVideo Tutorials"},
    {33719, "Visit the support web site\nSupport"},
    {33721, "Publish the presentation for sharing on social media\nPublish For Social Media"},
    {33722, "Set the title for the presentation as you want it to be displayed on social media sites.\nPresentation Title"},
    {33723, "Set the description for the presentation as you want it to be displayed on social media sites.\nPresentation Description"},
    {33725, "Go back to publish settings, completing social media sharing.\nDone"},
    {33726, "Upload this Corvantide for sharing on social media sites.\nUpload Corvantide for Sharing"},
    {33727, "Browse to the Corvantide Facebook\u00AE application so you can post any of your shared Corvantides to your wall.\nCorvantide Facebook\u00AE App"},
    {33728, "Manage your social media shared Corvantides.\nManage Your Corvantides"},
    {33729, "Adds play/pause and mute/unmute button controls to the published Corvantide.  Only applies to Adobe Flash and social media publishing types.\nInclude Playback Buttons"},
    {33730, "Select this option to allow you to advance the presentation by clicking your mouse anywhere in the presentation playback window..\nMouse Clicks Advance Playback"},
}};

constexpr std::array<CommandPrompt, 15> kFrameworkPrompts{{
    {57602, "Close the active Corvantide Studio presentation document\nClose Presentation"},
    {57603, "Save the active document\nSave"},
    {57604, "Save the active document with a new name\nSave As"},
    {57606, "Change the printer and printing options\nPrint Setup"},
    {57607, "Print the active document\nPrint"},
    {57609, "Display full pages\nPrint Preview"},
    {57637, "Insert Clipboard contents\nPaste"},
    {57670, "Display help for current task or command\nHelp"},
    {58112, "Close print preview mode\nCancel Preview"},
    {58113, "Display one or two pages\nOne Page / Two Pages"},
    {58114, "Display the next page\nNext Page"},
    {58115, "Display the previous page\nPrevious Page"},
    {58116, "Print the previewed item\nPrint"},
    {58117, "Increase magnification of preview page\nZoom In"},
    {58118, "Decrease magnification of preview page\nZoom Out"},
}};

static_assert(std::is_sorted(kPrompts.begin(), kPrompts.end(),
                             [](const CommandPrompt& a, const CommandPrompt& b) { return a.commandId < b.commandId; }));
static_assert(std::is_sorted(kFrameworkPrompts.begin(), kFrameworkPrompts.end(),
                             [](const CommandPrompt& a, const CommandPrompt& b) { return a.commandId < b.commandId; }));

const char* FindPrompt(int32_t commandId) {
    for (auto table : {std::span<const CommandPrompt>(kPrompts), std::span<const CommandPrompt>(kFrameworkPrompts)}) {
        auto found = std::lower_bound(table.begin(), table.end(), commandId,
                                      [](const CommandPrompt& entry, int32_t id) { return entry.commandId < id; });
        if (found != table.end() && found->commandId == commandId) return found->prompt;
    }
    return nullptr;
}

}  // namespace

std::string VQRibbonCommandPrompt(int32_t commandId) {
    const char* prompt = FindPrompt(commandId);
    return prompt ? prompt : std::string();
}

std::string VQRibbonLabelFromPrompt(const std::string& prompt) {
    const size_t newline = prompt.find('\n');
    if (newline == std::string::npos) return {};
    std::string label = prompt.substr(newline + 1);
    std::erase(label, '&');
    return label;
}

std::string VQRibbonCommandLabel(int32_t commandId) { return VQRibbonLabelFromPrompt(VQRibbonCommandPrompt(commandId)); }
