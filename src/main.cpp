// KAVRO Editor: program entry.
int main() { return 0; }
