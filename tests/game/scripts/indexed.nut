// Values for the ScriptObject readers by index and the bool and string
// readers by key.
indexed <- {
    array = [7, 2.75, -2.5, "text", null, true, [1]],
    table = { a = 1, b = 2, c = 3 },
    keyed = { [0] = "zero", [5] = 5 },
    text = "four",
    number = 3,
    yes = true,
    no = false,
    one = 1,
    word = "word",
    empty = ""
}
