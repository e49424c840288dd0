// The actor that plays a movie of the library: the movie (the action's "mMovie", or the
// "mLibraryMediaName" of an actor the stage made for a dropped movie) is loaded into the
// clip "mMovie", centred on the actor when its size ("mWidth", "mHeight") is known.
class PlainSWFPlayer extends PlainActor {
    var VQDisplayName:String = "Plain Movie";
    var VQDescription:String = "A movie of the library, played in place.";
    var mLibraryMediaName:String;
    var mWidth:Number;
    var mHeight:Number;

    function PlainSWFPlayer() {
        super();
        LoadMedia(mLibraryMediaName);
    }

    function ShowContent(actionArguments:Object):Void {
        LoadMedia(actionArguments.mMovie);
    }

    function VQExchange(actionArguments:Object, preview:Boolean):Void {
        ShowContent(actionArguments);
        Report(actionArguments);
    }

    function LoadMedia(name):Void {
        if (typeof(name) != "string" || name == "") return;
        var holder:MovieClip = createEmptyMovieClip("mMovie", 1);
        if (typeof(mWidth) == "number" && typeof(mHeight) == "number") {
            holder._x = -mWidth / 2;
            holder._y = -mHeight / 2;
        }
        holder.loadMovie(name);
    }
}
