try { throw {m: 'x'}; } catch (err) { trace(err.m); } finally { trace('f'); }
with (Math) { trace(max(1, 2)); }
for (var k in {a: 1, b: 2}) { if (k == 'a') break; }
