// Linked into the tests that open a web view: what the sanitizers leave alone
// inside the web engine (Chromium in Qt WebEngine, not instrumented), and
// nothing else.
// - Its leaks: the memory it keeps until the process ends. Stacks are taken
//   in full (the engine has no frame pointers), so that this matches.
// - Its sized deletes with another size than it allocated
//   (new-delete-type-mismatch, in its page teardown): ASan can turn that
//   check off only for the whole process.
extern "C" __attribute__((visibility("default"), no_sanitize("address", "undefined"))) const char*
__asan_default_options() {
  return "fast_unwind_on_malloc=0:new_delete_type_mismatch=0";
}

extern "C" __attribute__((visibility("default"), no_sanitize("address", "undefined"))) const char*
__lsan_default_suppressions() {
  return "leak:libQt6WebEngineCore\n";
}
