// A configuration script with a mistake: the layout index is a string.
confSetInputType("first", "Keyboard");
