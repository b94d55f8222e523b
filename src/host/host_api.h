// The two functions of the host's native extension API that the bridge calls,
// as it calls them.  They live in the host libraries libku.so and libvok.so;
// handles are opaque pointers to values that the host owns.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// A new host string value made from a NUL-terminated string; returns its handle.
void *kuCreateString_800(const char *text);

// Calls the host-language function `name` with `argument_count` handles from
// `arguments`; when results are wanted, stores the first result's handle in
// results[0] (results is a null pointer when none is wanted).
int32_t vokCallCorvane_800(int32_t result_count, void **results, int32_t argument_count, void **arguments,
                           const char *name);

#ifdef __cplusplus
}
#endif
