// A configuration script asking for one pad more than the launcher has
// rows for.
confSetInputPadCount(5);
