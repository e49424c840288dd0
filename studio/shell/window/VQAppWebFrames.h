#pragma once
// The frames of the help and resources workspaces: each holds one browser view that
// fills the window the main frame gives it. The help frame shows the local help; the
// resources frame shows the page of its last page command (Find Themes, Customer Site,
// Support, Tutorials), reloads it whenever the workspace comes back and parks the view
// on the blank page when it goes, so that nothing plays on unseen. The customer site
// first asks for the terms of use while their notice flag is set; only Yes accepts, and
// a refusal holds for the session.
//
// What the main frame calls: OnActivate(true or false) when it switches to or away from
// the workspace, OnCommand, IsCommandEnabled and IsCommandChecked for the commands of
// the frame's menu and ribbon, and RecalcLayout when its view area changes.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "studio/shell/dialogs/VQTermsOfUseModel.h"
#include "studio/shell/web/VQWebPages.h"
#include "studio/shell/window/VQAppWebBrowserView.h"

class VQAppWebBrowserFrame {
public:
    VQAppWebBrowserFrame(VQToolkitDialog& container, VQToolkitRect rect, std::string documentsFolder,
                         std::string helpFolder, bool loopbackHttp = false);
    virtual ~VQAppWebBrowserFrame();

    VQAppWebBrowserView& GetView() { return *m_pView; }
    // The view fills the rectangle the frame's layout leaves it.
    void RecalcLayout(VQToolkitRect rect) { m_pView->SetRect(rect); }
    virtual void OnActivate(bool /*active*/) {}
    // The view's commands (back, forward, cut, copy, paste); true when taken.
    virtual bool OnCommand(uint32_t command) { return m_pView->OnCommand(command); }
    virtual bool IsCommandEnabled(uint32_t command) const { return m_pView->IsCommandEnabled(command); }
    virtual bool IsCommandChecked(uint32_t /*command*/) const { return false; }

protected:
    std::unique_ptr<VQAppWebBrowserView> m_pView;
};

class VQAppWebHelpFrame : public VQAppWebBrowserFrame {
public:
    // Goes to the help folder's start page.
    VQAppWebHelpFrame(VQToolkitDialog& container, VQToolkitRect rect, std::string documentsFolder,
                      std::string helpFolder);
    // Integrated Help does nothing but shows checked.
    bool OnCommand(uint32_t command) override;
    bool IsCommandChecked(uint32_t command) const override { return command == VQWebCommands::kIntegratedHelp; }
};

// What the resources frame needs of the program for the terms of use.
struct VQWebTermsServices {
    std::function<int32_t()> getWarningFlags;
    // Clears the terms' notice flag in the settings and saves them.
    std::function<void()> clearNoticeFlag;
    // Runs the terms dialog: 6 Yes, 7 No, 2 Escape or the close box.
    std::function<int32_t()> askUser;
};

class VQAppWebResourcesFrame : public VQAppWebBrowserFrame {
public:
    VQAppWebResourcesFrame(VQToolkitDialog& container, VQToolkitRect rect, std::string documentsFolder,
                           std::string helpFolder, VQWebAddresses addresses, VQWebTermsServices terms,
                           bool loopbackHttp = false);

    void OnActivate(bool active) override;
    bool OnCommand(uint32_t command) override;
    bool IsCommandEnabled(uint32_t command) const override;
    bool IsCommandChecked(uint32_t command) const override { return m_pages.IsChecked(command); }
    uint32_t GetPageCommand() const { return m_pages.GetPageCommand(); }

private:
    VQTermsOfUseModel::Outcome AskTerms();

    VQResourcesPages m_pages;
    VQWebTermsServices m_terms;
    VQTermsOfUseModel m_termsModel;
};
