function run() { var r; for (var i = 0; i < 20000; i++) { r = {x: i}; } }
run();
