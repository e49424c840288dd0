#pragma once
// The controls of the selected action's own ribbon category (a theme's custom action's
// parameters): the stage editor, which decides what the ribbon shows for the selection,
// tells them when that category comes and goes, so that they show the action's values
// while it is up and answer nothing while it is not.

class VQStageActionControls {
public:
    virtual ~VQStageActionControls() = default;
    // shown: the selected action's category came up (the controls take its values).
    virtual void OnActionCategoryShown(bool shown) = 0;
    // An action was made anew (a sound let go on the stage, an exchange into a container):
    // the controls take the selected action's values again.
    virtual void OnActionRefreshed() = 0;
};
