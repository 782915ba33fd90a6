// Linked into every host program of a sanitized build (VELMOR_SANITIZE=ON):
// the sanitizers' defaults, so that a test run by hand stops at the first
// report exactly as under CTest. Settings in ASAN_OPTIONS or UBSAN_OPTIONS
// still take precedence.
extern "C" {

__attribute__((used, visibility("default"))) const char* __asan_default_options() {
  return "halt_on_error=1:abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:"
         "check_initialization_order=1:strict_init_order=1:strict_string_checks=1";
}

__attribute__((used, visibility("default"))) const char* __ubsan_default_options() {
  return "halt_on_error=1:abort_on_error=1:print_stacktrace=1";
}

}  // extern "C"
