// The start-up benchmark's peer: a program that links the libraries the program links, and does
// nothing. Its start and end are what loading those libraries costs.
int main() { return 0; }
