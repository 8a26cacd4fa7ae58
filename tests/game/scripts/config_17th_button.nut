// Seventeen buttons for one layout, which holds sixteen.
for (local i = 0; i < 17; i += 1)
    confAddInputButton(1, "B" + i, 0, i);
