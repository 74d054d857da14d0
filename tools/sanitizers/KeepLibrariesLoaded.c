/* Preloaded into sanitizer test runs only. Mesa's GL driver is dlclose()d at exit while
 * allocations it still points at are alive; once its pages are unmapped LeakSanitizer no
 * longer sees those pointers and reports the blocks as leaks in "<unknown module>", which no
 * suppression can name. Keeping every library mapped until the process ends lets LeakSanitizer
 * see what really is reachable, so real leaks stay reported. */
#include <dlfcn.h>

int dlclose(void* handle) {
    (void)handle;
    return 0;
}
