var o = {a: 1, b: [1, 2, {c: 'd'}]};
var s = o.a > 0 ? 'p' : 'n';
trace(typeof o + (o.b[2].c eq 'd') + (1 << 3) + (~5) + (-2 >>> 1));
o.a += o.b.length; o['a']++; delete o.b; trace(void 0);
trace(1 && 0 || 'x'); trace(!true);
