// The presentation definition of a published movie. Publishing replaces this class with
// one whose constructor fills the members below from the presentation; the theme's own
// copy describes an empty presentation.
class __VQPresentationDefinition {
    var mPlayerControls:Boolean;
    var mClickToAdvance:Boolean;
    var mPresentationLayout:Object;

    function __VQPresentationDefinition() {
        mPlayerControls = false;
        mClickToAdvance = false;
        mPresentationLayout = null;
    }

    // The first scene of the presentation (null in the theme's own copy).
    function GetPresentationLayout():Object {
        return mPresentationLayout;
    }
}
