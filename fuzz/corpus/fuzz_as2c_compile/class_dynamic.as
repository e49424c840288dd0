dynamic class Fz {
  function Fz() { }
  static function run(f) { f.extra = 1; try { throw f; } catch (e:Fz) { trace(e); } catch (o) { } }
  function m(a) { var self = this; return function() { return self.m; }; }
}
