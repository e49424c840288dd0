interface Fz extends Other { function m(a:Number):Void; }
