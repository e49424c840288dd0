/*
 * Publishes the designs under a folder that have no published theme yet and counts what became of
 * each. Run gives every design its own host and document, so the message the host kept last can
 * only come from that design. A failed open or publish is written out as one line, and the pass
 * goes on.
 */
#include "designer/batch/VQDesignBatch.h"

#include <filesystem>
#include <vector>

#include "designer/document/VQDesignerDoc.h"
#include "studio/shell/themes/VQThemeIndex.h"

namespace {

// Declines every question (the recovery offer among them) and keeps the last message.
class VQBatchHost : public VQDocumentHost {
public:
    Answer ShowMessage(uint32_t, const VQString& text, Icon, Buttons buttons) override {
        // A question leaves lastMessage alone, so the declined recovery offer cannot pass for the
        // reason of a failure.
        if (buttons == Buttons::kOk) lastMessage = text;
        return buttons == Buttons::kOk ? Answer::kOk : Answer::kNo;
    }
    VQString lastMessage;
};

// A message on one line.
std::string BatchOneLine(const VQString& text) {
    std::string line = text.ToUtf8();
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    return line;
}

}  // namespace

VQDesignBatchResult VQDesignBatch::Run(const std::string& themesFolder, std::ostream& errors) {
    VQDesignBatchResult result;
    std::vector<std::string> designs;
    FindFilesRecursive(themesFolder, "vqcd", designs);
    for (const std::string& design : designs) {
        if (design.empty()) continue;
        ++result.found;
        const VQString designPath = VQString::FromUtf8(design);
        const VQString published = VQDesignerDoc::PublishedPathOf(designPath);
        std::error_code ignored;
        // With an error_code the check does not throw; a lookup that fails counts as no published
        // theme, and the design is tried.
        if (std::filesystem::exists(published.ToUtf8(), ignored)) {
            ++result.skipped;
            continue;
        }
        VQBatchHost host;
        VQDesignerDoc doc(host);
        VQString error;
        bool ok = doc.OnOpenDocument(designPath);
        if (!ok) error = host.lastMessage;
        if (ok && !doc.PublishTheme(published, error)) ok = false;
        doc.Deactivate(true);
        doc.DeleteContents();
        if (ok) {
            ++result.published;
        } else {
            ++result.failed;
            errors << design << ": " << BatchOneLine(error) << "\n";
        }
    }
    return result;
}
