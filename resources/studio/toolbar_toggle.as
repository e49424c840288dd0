// A toggle button of the playback bar (sound, edit mode): its state is mToggled.
stop();
this.mDisabled = false;
this.mToggled = false;
this.mCheck._visible = false;
this.Enable = function(on) {
    this.mDisabled = !on;
    this.enabled = on;
    this._alpha = on ? 100 : 35;
};
this.SetCheck = function(on) {
    this.mToggled = on;
    this.mCheck._visible = on;
};
this.onRelease = function() {
    _root.OnButtonPressed(this);
};
