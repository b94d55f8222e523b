/* libku.so of a host application in miniature: string values are the text
 * pointers themselves, and every host call is logged for host.c to check. */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

static char log_text[512];

void host_log_append(const char *entry) {
  const size_t used = strlen(log_text);
  snprintf(log_text + used, sizeof log_text - used, "%s%s", used ? " " : "", entry);
}

const char *host_log(void) { return log_text; }

void *kuCreateString_800(const char *text) {
  char entry[128];
  snprintf(entry, sizeof entry, "string(%s)", text);
  host_log_append(entry);
  return (void *)text;
}
