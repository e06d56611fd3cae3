// Short programs that start Qt (the fuzz targets and their replays) keep
// full malloc stacks under AddressSanitizer: the one-off allocations of
// fontconfig and Qt's platform plugin are then suppressed by the names of
// the functions that made them (tools/sanitizers/lsan.supp). The long test
// programs use the fast unwinder instead.
#if defined(__SANITIZE_ADDRESS__)
#define KV_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KV_ASAN 1
#endif
#endif

#ifdef KV_ASAN
extern "C" const char* __asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}
#endif
