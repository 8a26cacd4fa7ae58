// One pad more than the launcher has rows for.
confSetInputPadCount(5);
