function run() { for (var i = 0; i < 20000; i++) {} }
run();
