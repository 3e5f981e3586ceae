// AddressSanitizer's defaults for every program, asked through this hook as the suppressions are.
// Its tracking of dynamic TLS misreads a block of a library loaded at run time (the display's
// libraries have such blocks): a block that starts 16 bytes into a page is taken for an old C
// library's, whose header before it is then read as the block's range, and the leak check at exit
// dies in its tracer scanning that range. That TLS goes unscanned instead, which can only report
// more leaks, never hide one. Strong, unlike the runtime's own empty default: with both weak,
// the runtime's came first in every program's link and these options were never read.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
  return "intercept_tls_get_addr=0";
}
