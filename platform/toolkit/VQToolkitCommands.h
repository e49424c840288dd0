#pragma once
// The one mapping between the programs' command ids (the Windows numbers the menus and
// the commands use: 57601 File > Open ...) and the toolkit's window ids. The toolkit
// refuses ids from 0x7FFF up, and most command ids lie there, so each command gets a
// toolkit id of its own from a free range the first time it is named.

#include <cstddef>
#include <cstdint>
#include <map>

class VQToolkitCommandTable {
public:
    // The toolkit's ids above its own (wxID_HIGHEST + 1) up to the last it accepts.
    static constexpr int kFirstToolkitId = 6000;
    static constexpr int kLastToolkitId = 0x7FFE;

    // The toolkit id of a command (given out on first use); -1 when the range is used up
    // or the command is 0.
    int ToToolkit(uint32_t command);
    // The command of a toolkit id; 0 when it names none.
    uint32_t FromToolkit(int toolkitId) const;
    size_t GetCount() const { return m_toToolkit.size(); }

private:
    std::map<uint32_t, int> m_toToolkit;
    std::map<int, uint32_t> m_fromToolkit;
    int m_next = kFirstToolkitId;
};
