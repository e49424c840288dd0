#pragma once
// A document slot for tests of the shell's commands: an open presentation named
// "Talk.vqcs" in publish mode that opens, saves and imports nothing. Tests override what
// they look at.

#include <string>

#include "studio/shell/app/VQStudioDocumentSlot.h"

class StubDocumentSlot : public VQStudioDocumentSlot {
public:
    bool open = true;
    std::string title = "Talk.vqcs";

    bool IsOpen() const override { return open; }
    bool IsOpenAt(const std::string&) const override { return false; }
    std::string GetTitle() const override { return title; }
    int32_t GetOperatingMode() const override { return 12; }
    bool CanClose() override { return true; }
    void Close() override {}
    void BeginImport() override {}
    bool ImportFile(const std::string&) override { return false; }
    void EndImport() override {}

protected:
    bool OpenFile(const std::string&, VQSaveQuestion) override { return false; }
};
