var v = 3; var o = {0x10: 1, 1.50: 2}; var a = [1, 2];
function k() { return 1; }
if (v == 0) trace(0); else if (v == 1) trace(1); else if (v == 2) trace(2); else trace(_x + _name);
a[k()] += 1; o[k()]++; trace(1.e5 + 'a\x00b\uD83D\uDE00' + (v || 0 && 1 || 2) + _x);
if (v) /:w = 1;
