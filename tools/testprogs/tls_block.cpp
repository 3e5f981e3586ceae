// A library with one thread-local block of its own, reached through the dynamic TLS of the
// thread that asks, as a plug-in's thread-local data is.
constexpr unsigned kBlockBytes = 48;

thread_local char t_block[kBlockBytes];

extern "C" __attribute__((visibility("default"))) char* TlsBlock() { return t_block; }
