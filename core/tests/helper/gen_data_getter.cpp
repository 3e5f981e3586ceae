// gen_data.dll: a general-purpose library whose getter's name is exported as data, not code, as a
// broken or hostile plug-in may have it. Calling it faults.
extern "C" {
__attribute__((visibility("default"))) unsigned char ZonbrelGetGenModule[64] = {0xFF, 0xFF, 0xFF, 0xFF};
}
