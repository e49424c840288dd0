#pragma once
// The batch pass over the installed theme designs ("/D2T"): every ".vqcd" under the
// themes folder (at any depth) that has no published theme (".vqct" of the same name)
// beside it is opened and published there. It runs without a window and asks nothing:
// recovery of auto-saved streams is declined, and each failure is written as one line
// to the error stream.

#include <ostream>
#include <string>

struct VQDesignBatchResult {
    int found = 0;      // designs under the folder
    int skipped = 0;    // already published
    int published = 0;  // published theme files written
    int failed = 0;     // designs that could not be opened or published
};

class VQDesignBatch {
public:
    static VQDesignBatchResult Run(const std::string& themesFolder, std::ostream& errors);
};
