// A program of nothing whose precompiled GoogleTest and standard headers every test binary
// reuses (see zb_add_tests).
int main() { return 0; }
