var total;
function run() { total = 0; for (var i = 0; i < 20000; i++) { total = total + i; } }
run();
