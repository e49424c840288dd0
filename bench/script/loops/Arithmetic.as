function run() { var r = 0; for (var i = 0; i < 20000; i++) { r = r + i * 3; } }
run();
