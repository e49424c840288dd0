// Declaration only: the extended movie clip class the presentation player defines, with
// the natives it puts on every movie clip of a show.
intrinsic dynamic class __VQMovieClip extends MovieClip {
    // The transform tween: a parameter object with VQTransformName, VQTransformDuration
    // (seconds), VQTransformAlpha, VQTransformX ...; with atOnce the end values at once.
    function VQTransformActor(parameters:Object, atOnce:Boolean):Void;
    function VQTransformActorLoop(name:String):Void;
    function VQTransformActorStop(name:String):Void;
    function VQAddActorInterval(actionArguments:Object, preview:Boolean):Void;
    function VQExecuteAddActor():Void;
    // Reports the end of the action whose arguments object is given.
    function VQCallSequenceCallback(actionArguments:Object):Void;
    // Puts an action's formatted text (its handle) into a text field.
    function VQSetTextProperties(field:TextField, handle:Number):Void;
    // Natives of the presentation clip (movie clips of a show have them).
    function VQSequenceCallback(actor:MovieClip, actionArguments:Object):Void;
    function VQCreateActorInstance(symbol:String, parent:MovieClip, id:Number, depth:Number, x:Number, y:Number,
                                   rotation:Number, xscale:Number, yscale:Number, alpha:Number):MovieClip;
    function VQCreateSoundActorInstance(symbol:String, id:Number, depth:Number, x:Number, y:Number,
                                        rotation:Number, xscale:Number, yscale:Number):MovieClip;
    function IsPlayingPresentation():Boolean;
    function VQIgnoreMouseClick():Void;
}
