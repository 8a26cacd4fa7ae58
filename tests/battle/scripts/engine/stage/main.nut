// A stage that keeps every default.
print("stage body");
function init() { print("stage init"); }
function work() { while (true) { print("stage work"); suspend(0); } }
