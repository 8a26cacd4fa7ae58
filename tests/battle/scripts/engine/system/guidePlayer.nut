print("guide player body");
function init() { print("guide player init"); }
function work() { while (true) { print("guide player work"); suspend(0); } }
