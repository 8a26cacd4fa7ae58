// A brain that plays a fixed sequence of values on inputs 0 to 4, one row a
// frame, and then sets nothing; it reports each step it runs.
rows <- [
    [0.5, 0.4999, 0.0, 0.005, 0.02],
    [0.5, 0.4999, 1.0, 0.995, 0.995],
    [0.5, 0.4999, 1.0, 0.995, 0.995],
];

function work() {
    local step = 0;
    while (true) {
        print("brain step " + step);
        if (step < rows.len()) {
            foreach (input, value in rows[step])
                ctrlSetValue(input, value);
        }
        step++;
        suspend(0);
    }
}
