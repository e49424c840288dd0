// Stand-in for the player's extended movie clip class: the natives a theme calls trace
// what they were given.
dynamic class __VQMovieClip extends MovieClip {
    function VQCallSequenceCallback(actionArguments:Object):Void {
        var elapsed:Number = getTimer() - _root["mActionStart"];
        trace("report " + actionArguments.mActionID + " " + _name + " alpha " + Math.round(_alpha) + " after " +
              elapsed);
        _root["OnReport"](this, actionArguments);
    }

    function VQSetTextProperties(field:TextField, handle:Number):Void {
        field.text = "text of handle " + handle;
    }
}
