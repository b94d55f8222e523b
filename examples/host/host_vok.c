/* libvok.so of a host application in miniature: every host function passes
 * its first argument through as its result and returns 7, a value the
 * stand-in host never returns. */
#include <stdint.h>

void host_log_append(const char *entry);

int32_t vokCallCorvane_800(int32_t result_count, void **results, int32_t argument_count, void **arguments,
                           const char *name) {
  host_log_append(name);
  if (result_count > 0 && results != 0) results[0] = argument_count > 0 ? arguments[0] : 0;
  return 7;
}
