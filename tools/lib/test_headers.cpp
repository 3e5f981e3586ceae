// A program of nothing whose precompiled headers others reuse: GoogleTest's and the standard
// ones for every test binary (see zb_add_tests), the standard ones alone for the product's
// libraries and programs (see zb_precompile_std_headers).
int main() { return 0; }
