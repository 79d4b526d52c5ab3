// Defines one global int, zero at the start, and nothing else.
int unusedPlaceholder;
