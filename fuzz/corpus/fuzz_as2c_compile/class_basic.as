import a.b.*;
class Fz extends Object implements Missing {
  var n:Number = 5;
  static var s:String = 'z';
  private var p;
  function Fz() { super(); }
  function m(x:Number):Number { return n + x; }
  static function run(f:Fz):Void { trace(f.m(1) + s); }
  function get v():Number { return n; }
  function set v(x:Number) { n = x; }
}
