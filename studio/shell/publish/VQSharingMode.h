#pragma once
// Sharing a presentation on the configured sharing service, as the Studio's shell runs
// it: the sharing step (the "Social Media Sharing" ribbon category in place of Publish,
// the theme view's sharing page), the title and description, the upload with its
// progress and cancel, and the service's pages. The document slot does the exchange on
// a worker (the document's sharing client); what the worker reports reaches this class
// on the user-interface thread, through the host. No toolkit.
//
// No service is built in: without one in the settings every sharing command says so and
// nothing else happens.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

class VQStudioDocumentSlot;

class VQSharingModeHost {
public:
    virtual ~VQSharingModeHost() = default;
    // The sharing category in place of the Publish ones (and back), the ribbon's
    // commands enabled or not (off while an upload runs).
    virtual void ShowSharingRibbon(bool show) = 0;
    virtual void EnableRibbon(bool enable) = 0;
    // The theme view's sharing page (or the stage page again), at the address given.
    virtual void ShowSharingPage(bool show) = 0;
    virtual void OpenSharingPage(const std::string& address) = 0;
    virtual void ShowSharingMessage(const std::string& text, const std::string& caption) = 0;
    // The status bar's progress with its Cancel button; percent from 0 to 100.
    virtual void ShowSharingProgress(bool show) = 0;
    virtual void SetSharingProgress(int percent) = 0;
    // The terms of use, until accepted once; false when the user declined.
    virtual bool AcceptSharingTerms() = 0;
    // Runs the task on the user-interface thread, later (called from the upload's worker).
    virtual void RunOnInterfaceThread(std::function<void()> task) = 0;
};

// What the slot reports when an upload ends.
struct VQSharingOutcome {
    bool shared = false;
    std::string message;  // for the user, on every path
    std::string caption;
};

class VQSharingMode {
public:
    enum class Page { account, application };

    VQSharingMode(VQSharingModeHost& host, VQStudioDocumentSlot& document) : m_host(host), m_document(document) {}

    // The sharing commands (33721-33728); false for other commands.
    bool OnCommand(uint32_t command);
    // The enabled and checked states of the sharing commands; nothing for others.
    std::optional<std::pair<bool, bool>> GetState(uint32_t command) const;
    // The edits' new texts (33722, 33723).
    void SetTitle(const std::string& title);
    void SetDescription(const std::string& description);
    // From the slot's worker, on the user-interface thread.
    void OnProgress(int percent);
    void OnFinished(const VQSharingOutcome& outcome);
    // The document was closed or replaced: its upload (stopped with it) and the sharing
    // step end, so that the next document starts outside them.
    void OnDocumentClosed();

    bool IsActive() const { return m_active; }
    bool IsUploading() const { return m_uploading; }
    Page GetPage() const { return m_page; }
    // The last percentage shown of the last upload (-1 before any was shown).
    int GetLastPercent() const { return m_lastPercent; }

private:
    bool EnsureConfigured();
    void Enter();
    void Leave();
    void Upload();
    void OpenPage(Page page);

    VQSharingModeHost& m_host;
    VQStudioDocumentSlot& m_document;
    bool m_active = false;
    bool m_uploading = false;
    int m_lastPercent = -1;
    Page m_page = Page::account;
};
