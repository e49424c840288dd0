#pragma once
// An edit a view holds open before it enters the model: text edited in place on the
// stage, a slider or a handle still dragged. The document commits it before an undo or
// a redo replays, so that the replay starts from a model that holds it.

class VQPendingEdits {
public:
    virtual ~VQPendingEdits() = default;
    // Whether an edit is open that its commit may record as a step.
    virtual bool HasPendingEdit() const = 0;
    // Ends what is open; what it changed is recorded as steps of the model's own.
    virtual void CommitPendingEdits() = 0;
};
