print("guide system body");
function init() { print("guide system init"); }
function work() { while (true) { print("guide system work"); suspend(0); } }
