#pragma once
// The undo records of one import, so that a failed import takes back exactly what it
// did. An import outside any transaction opens its own and undoes it whole; an import
// inside an outer transaction (a drop of several files) undoes only the records made
// since the savepoint, leaving the outer transaction's earlier records and its level
// open.

#include <cstdint>

class VQImportSavepoint {
public:
    // Taken before the import opens its transaction.
    VQImportSavepoint();
    ~VQImportSavepoint();
    VQImportSavepoint(const VQImportSavepoint&) = delete;
    VQImportSavepoint& operator=(const VQImportSavepoint&) = delete;

    // Whether an outer transaction was open at the savepoint.
    bool IsNested() const { return m_nested; }
    // After the import's own transaction level was closed: undoes what was recorded
    // since the savepoint (nested) or the import's whole transaction, and empties the
    // redo stack. An import that recorded nothing undoes nothing.
    void RollBack();

private:
    bool m_nested = false;
    int m_count = 0;
    bool m_topWasEmpty = false;
};
