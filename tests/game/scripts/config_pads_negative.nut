// A pad count below zero.
confSetInputPadCount(-1);
