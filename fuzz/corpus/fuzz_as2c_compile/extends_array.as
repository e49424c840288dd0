class Fz extends Array {
  var n:Number;
  function Fz() { push(1); message = 'm'; }
  function m(x) { var y = x; return length + y; }
  static function run(f) { f.m(2); }
}
