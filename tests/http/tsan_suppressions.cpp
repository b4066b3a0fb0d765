// Read by ThreadSanitizer at start-up; unused in other builds. The test
// servers run inside the uninstrumented cpp-httplib library, whose own
// locking ThreadSanitizer cannot see: races it reports between two of that
// library's worker threads are not the client's.
extern "C" const char* __tsan_default_suppressions() { return "race:libcpp-httplib.so\n"; }
