// AddressSanitizer's defaults for every program, asked through this hook as the suppressions are.
// Its tracking of dynamic TLS misreads a block of a library the host loads (fontconfig's among
// them), and the leak check at exit then dies in its tracer: that TLS goes unscanned instead.
extern "C" __attribute__((weak, visibility("default"), used)) const char* __asan_default_options() {
  return "intercept_tls_get_addr=0";
}
