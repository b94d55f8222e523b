/* libvok.so of the stand-in host: vokCallCorvane_800 and the host functions
 * "message", "error" and "warning". */
#include <stdio.h>
#include <string.h>

#include "host_api.h" /* the bridge's view of the API: must agree with ours */
#include "standin_host.h"

#define API __attribute__((visibility("default")))

/* "message": one string value in, one message object out, carrying the
 * string's text as its identifier.  Anything else makes nothing. */
static int32_t message(int32_t result_count, void **results, int32_t argument_count, void **arguments) {
  if (result_count < 1 || results == NULL || argument_count != 1 || arguments == NULL) return -1;
  const char *kind = standin_host_value_kind(arguments[0]);
  if (kind == NULL || strcmp(kind, "string") != 0) return -1;
  results[0] = standin_host_new_value("message", standin_host_value_text(arguments[0]));
  return standin_host_result_for("message");
}

/* "error" and "warning": raise one message object; here that is printing it
 * when tracing, and coming back. */
static int32_t raise_message(const char *what, int32_t argument_count, void **arguments) {
  if (argument_count != 1 || arguments == NULL) return -1;
  const char *kind = standin_host_value_kind(arguments[0]);
  if (kind == NULL || strcmp(kind, "message") != 0) return -1;
  if (standin_host_tracing())
    fprintf(stderr, "[stand-in host] %s: %s\n", what, standin_host_value_text(arguments[0]));
  return standin_host_result_for(what);
}

API int32_t vokCallCorvane_800(int32_t result_count, void **results, int32_t argument_count, void **arguments,
                               const char *name) {
  standin_host_call c;
  memset(&c, 0, sizeof c);
  c.function = "vokCallCorvane_800";
  c.result_count = result_count;
  c.results = results;
  c.argument_count = argument_count;
  c.arguments = arguments;
  if (argument_count >= 1 && arguments != NULL) c.argument0 = arguments[0];
  c.name = name;
  if (name != NULL) {
    strncpy(c.name_copy, name, sizeof c.name_copy - 1);
    c.name_copy[sizeof c.name_copy - 1] = '\0';
  }

  if (name == NULL) c.returned = -1;
  else if (strcmp(name, "message") == 0) c.returned = message(result_count, results, argument_count, arguments);
  else if (strcmp(name, "error") == 0 || strcmp(name, "warning") == 0)
    c.returned = raise_message(name, argument_count, arguments);
  else c.returned = -1;

  if (result_count >= 1 && results != NULL) c.result0 = results[0];
  standin_host_record(&c);
  return c.returned;
}
