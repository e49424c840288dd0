#pragma once
// The actor's design as the Studio's theme frame sees it: the frame, its view and the
// stage window reach the document through a document slot. The plug-in's slot holds
// one design for the whole editing run; it opens no files and closes nothing the run
// still holds.

#include <memory>
#include <string>

#include "plugin/document/VQPluginThemeDoc.h"
#include "studio/shell/app/VQStudioDocumentSlot.h"

class VQActorDocumentSlot : public VQStudioDocumentSlot {
public:
    explicit VQActorDocumentSlot(VQPluginThemeDoc& document) : m_document(document) {}

    bool IsOpen() const override { return true; }
    bool IsOpenAt(const std::string&) const override { return false; }
    std::string GetTitle() const override { return m_document.GetTitle().ToUtf8(); }
    int32_t GetOperatingMode() const override { return m_document.GetOperatingMode(); }
    bool CanClose() override { return true; }
    void Close() override {}

    bool CanUndo() const override { return m_document.CanUndo(); }
    bool CanRedo() const override { return m_document.CanRedo(); }
    void Undo(int32_t picked) override;
    void Redo(int32_t picked) override;

    void SetOperatingMode(int32_t mode) override;
    VQRenderer* GetStageRenderer() const override;

    void BeginImport() override {}
    bool ImportFile(const std::string& path) override;
    void EndImport() override {}

    std::unique_ptr<VQStudioStagePane> MakeStagePane(VQStudioStagePaneHost& host) override;

protected:
    bool OpenFile(const std::string&, VQSaveQuestion) override { return false; }

private:
    VQPluginThemeDoc& m_document;
};
