// A face button of the playback bar. The bar reads mDisabled and mPressed to see whether
// a state really changes before it calls Enable or SetCheck, and hears of a click through
// the root's OnButtonPressed.
stop();
this.mDisabled = false;
this.mPressed = false;
this.mCheck._visible = false;
this.Enable = function(on) {
    this.mDisabled = !on;
    this.enabled = on;
    this._alpha = on ? 100 : 35;
};
this.SetCheck = function(on) {
    this.mPressed = on;
    this.mCheck._visible = on;
};
this.onRelease = function() {
    _root.OnButtonPressed(this);
};
