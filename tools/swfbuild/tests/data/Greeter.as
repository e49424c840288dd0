class Greeter extends MovieClip {
    function Greeter() { trace("Greeter on " + _name); }
    function greet(who:String):String { return "hello " + who; }
}
