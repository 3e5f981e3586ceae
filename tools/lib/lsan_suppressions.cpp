// The suppressions of tools/lsan-suppressions.txt for LeakSanitizer, which asks every program
// for them through this hook: a sanitized run then needs no environment to name the file. Each
// program carries its own copy, since the hook is looked up in the program first. Weak: a static
// library that carries it may meet the program's own copy in one link.
extern "C" __attribute__((weak, visibility("default"), used)) const char* __lsan_default_suppressions() {
  return
#include "lsan_suppressions.inc"
      ;
}
