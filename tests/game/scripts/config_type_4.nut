// A fifth layout, beyond the four there are.
confSetInputType(4, "Fifth");
