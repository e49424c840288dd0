#pragma once
// The act list without its window: the presentation's acts in list order, the act
// selected (normally the act of the current scene), and the two commands of its
// toolbar, renaming the selected act and deleting it. The window draws the tiles from
// VQActTileLayout and passes clicks and the edit's text here.

#include <cstdint>
#include <vector>

#include "foundation/change/VQChangeListener.h"
#include "foundation/text/VQString.h"
#include "studio/shell/panes/VQPaneRebuild.h"

class VQPresentation;
class VQPresentationSection;

// What the act list tells its window.
class VQActListHost {
public:
    virtual ~VQActListHost() = default;
    // The tiles are to be made again (the number of acts changed) or laid out again.
    virtual void ActsChanged() = 0;
    // The selection moved: highlight it and show its name in the edit.
    virtual void SelectionChanged() = 0;
    // Post RunRequestedRebuild to the user-interface thread's queue, after the changes
    // of the operation under way.
    virtual void PostRebuild() = 0;
};

class VQActList : public VQChangeListener {
public:
    enum class RenameResult { kRenamed, kUnchanged, kRefused };
    enum class DeleteResult { kDeleted, kInUse, kNothing };

    explicit VQActList(VQActListHost* host = nullptr) : m_host(host) {}
    ~VQActList() override;
    VQActList(const VQActList&) = delete;
    VQActList& operator=(const VQActList&) = delete;

    // Shows the presentation's acts (null shows none) and selects the current scene's act.
    void SetPresentation(VQPresentation* presentation);
    VQPresentation* GetPresentation() const { return m_presentation; }
    std::vector<VQPresentationSection*> GetActs() const;
    VQPresentationSection* GetSelected() const { return m_selected; }
    int32_t GetSelectedIndex() const;
    // A tile's click: its act becomes the selection (the current scene stays).
    void Select(int32_t index);

    // "Act Name" is enabled with a presentation while no show runs; "Delete Current Act"
    // also needs a second act.
    bool CanRename() const;
    bool CanDelete() const;
    // Renames the selected act to the edit's text in one undo step. An empty name, or
    // one of spaces only, is refused with message (20006) and the old name goes back
    // into the edit.
    RenameResult Rename(const VQString& text, VQString& message);
    // Deletes the selected act in one undo step; an act a layout still places stays,
    // and message tells why (22030).
    DeleteResult Delete(VQString& message);

    // Changes ask for the tiles to be made or laid out again; every ask of one
    // operation joins one posted build, which this runs (false when none was pending).
    bool RunRequestedRebuild();

    void OnChange(VQChangeObject* sender, int code, void* parameter) override;

private:
    void ActsChanged();
    void SelectAct(VQPresentationSection* act);
    void SelectCurrentAct();

    VQActListHost* m_host;
    VQPresentation* m_presentation = nullptr;
    VQPresentationSection* m_selected = nullptr;
    VQRebuildRequest m_rebuild;
};
