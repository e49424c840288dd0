function outer(a) { var b = a; var g = function() { return b + arguments.length; }; return g(1, 2); }
trace(outer(3));
function h() { this.v = super.w; return _root + _global + _parent; }
var q = new h();
function e(p) { var r = p; return eval('r'); }
