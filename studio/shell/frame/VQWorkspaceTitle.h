#pragma once
// The workspace title movie the ribbon's caption strip shows: a movie whose clip
// "mTextClip" holds the text field "mText" that takes the current workspace's title.
// It plays in a player of its own over a transparent background and is laid over the
// strip where the ribbon draws it.

#include <cstdint>
#include <memory>
#include <string>

#include "studio/shell/looks/VQLookSurface.h"

class VQRenderer;

class VQWorkspaceTitle {
public:
    VQWorkspaceTitle();
    ~VQWorkspaceTitle();
    VQWorkspaceTitle(const VQWorkspaceTitle&) = delete;
    VQWorkspaceTitle& operator=(const VQWorkspaceTitle&) = delete;

    // Plays the built-in movie; false when it is no movie.
    bool Load(uint32_t resourceId, const char16_t* resourceType, const std::string& versionText);
    // Sets the title and advances the movie once; false without the player or the members.
    bool SetTitle(const std::string& title);
    std::string GetTitle() const;
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    // Lays the title over the surface in a colour (0xRRGGBB; the movie's own is white)
    // with its top left at x, y.
    void DrawOnto(VQLookSurface& surface, int32_t x, int32_t y, uint32_t rgb = 0xFFFFFF) const;

private:
    std::unique_ptr<VQRenderer> m_player;
    int32_t m_width = 0, m_height = 0;
    int64_t m_time = 0;
};
