// A navigation button of the take-away. A press hands the button to the hosting
// program (the root's native OnButtonPressed), which knows each button by its instance
// name; the program sets the button's state through Enable and SetCheck.
class TakeAwayButton extends MovieClip {
    var mDisabled:Boolean;
    var mToggled:Boolean;
    var mCheck:MovieClip;

    function TakeAwayButton() {
        mDisabled = false;
        mToggled = false;
        mCheck._visible = false;
    }

    function onRelease():Void {
        if (!mDisabled) _root.OnButtonPressed(this);
    }

    function Enable(on:Boolean):Void {
        mDisabled = !on;
        _alpha = on ? 100 : 35;
    }

    function SetCheck(check:Boolean):Void {
        mToggled = check == true;
        mCheck._visible = mToggled;
    }
}
