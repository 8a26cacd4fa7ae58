// An uncaught error ends the run: the message and the call stack go to
// standard error and the exit code is non-zero. level1 returns a call, which
// reuses its frame, so only level2 and main are on the stack.
print("日本語のテキスト\n")
function level2(t) { return t.missing }
function level1() { return level2({}) }
print("before\n")
level1()
print("not reached\n")
