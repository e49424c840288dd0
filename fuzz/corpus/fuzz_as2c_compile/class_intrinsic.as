intrinsic class Fz { static function run(f):Void; function m(x):Number; }
