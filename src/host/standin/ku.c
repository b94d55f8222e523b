/* libku.so of the stand-in host: string values, the host values' storage and
 * the call log shared with libvok.so. */
#include <stdlib.h>
#include <string.h>

#include "host_api.h" /* the bridge's view of the API: must agree with ours */
#include "standin_host.h"

#define API __attribute__((visibility("default")))

typedef struct value {
  const char *kind; /* "string" or "message" */
  const char *text;
  struct value *next;
} value;

/* Newest first; the list owns its nodes but not the strings they point to. */
static value *values;
static standin_host_call log_[STANDIN_HOST_LOG_CAPACITY];
/* Keeps counting past the log's capacity, so it must be bounded before it indexes log_. */
static size_t calls;
static int32_t result_message, result_error, result_warning;

API int standin_host_tracing(void) {
  const char *t = getenv("VESK_STANDIN_HOST_TRACE");
  return t != NULL && t[0] != '\0';
}

/* Compares addresses without dereferencing the handle, so a null or foreign pointer simply yields
   NULL. */
static const value *find(const void *handle) {
  for (const value *v = values; v != NULL; v = v->next)
    if (v == handle) return v;
  return NULL;
}

API const char *standin_host_value_kind(const void *handle) {
  const value *v = find(handle);
  return v != NULL ? v->kind : NULL;
}

/* NULL means either an unknown handle or a value made from a null text; the kind tells them apart. */
API const char *standin_host_value_text(const void *handle) {
  const value *v = find(handle);
  return v != NULL ? v->text : NULL;
}

API void *standin_host_new_value(const char *kind, const char *text) {
  value *v = malloc(sizeof *v);
  /* Callers can therefore rely on a non-null handle. */
  if (v == NULL) abort();
  v->kind = kind;
  v->text = text;
  v->next = values;
  values = v;
  return v;
}

static void print_handle(FILE *out, const void *handle) {
  const char *kind = standin_host_value_kind(handle);
  if (kind == NULL) {
    fprintf(out, "%p", handle);
  } else {
    const char *text = standin_host_value_text(handle);
    fprintf(out, "%s %p \"%s\"", kind, handle, text != NULL ? text : "(null)");
  }
}

static void print_call(FILE *out, const standin_host_call *c) {
  fputs("[stand-in host] ", out);
  if (strcmp(c->function, "kuCreateString_800") == 0) {
    /* Reads the caller's own string, which must still be alive when the log is printed later. */
    if (c->text != NULL) fprintf(out, "kuCreateString_800(%p \"%s\") -> ", (const void *)c->text, c->text);
    else fputs("kuCreateString_800(null) -> ", out);
    print_handle(out, c->handle);
  } else {
    fprintf(out, "vokCallCorvane_800(%d, %p, %d, %p", c->result_count, (void *)c->results, c->argument_count,
            (void *)c->arguments);
    if (c->argument_count >= 1 && c->arguments != NULL) {
      fputs(" [", out);
      /* Uses the saved first argument, since the caller's array may be gone by now. */
      print_handle(out, c->argument0);
      fputs("]", out);
    }
    fprintf(out, ", \"%s\") -> %d", c->name_copy, c->returned);
    if (c->result_count >= 1 && c->results != NULL) {
      fputs(", result ", out);
      print_handle(out, c->result0);
    }
  }
  fputc('\n', out);
}

API void standin_host_record(const standin_host_call *call) {
  /* A full log keeps the earliest calls: after 300, entries 0 to 255 remain and printing reports
     44 more. */
  if (calls < STANDIN_HOST_LOG_CAPACITY) log_[calls] = *call;
  ++calls;
  if (standin_host_tracing()) print_call(stderr, call);
}

API size_t standin_host_call_count(void) { return calls; }

API const standin_host_call *standin_host_call_at(size_t i) {
  return i < calls && i < STANDIN_HOST_LOG_CAPACITY ? &log_[i] : NULL;
}

API void standin_host_print_calls(FILE *out) {
  for (size_t i = 0; i < calls && i < STANDIN_HOST_LOG_CAPACITY; ++i) print_call(out, &log_[i]);
  if (calls > STANDIN_HOST_LOG_CAPACITY)
    fprintf(out, "[stand-in host] ... and %zu more calls\n", calls - STANDIN_HOST_LOG_CAPACITY);
}

API void standin_host_reset(void) {
  while (values != NULL) {
    /* Read before the node is freed. */
    value *next = values->next;
    free(values);
    values = next;
  }
  calls = 0;
  result_message = result_error = result_warning = 0;
}

API void standin_host_set_result(const char *name, int32_t v) {
  if (strcmp(name, "message") == 0) result_message = v;
  else if (strcmp(name, "error") == 0) result_error = v;
  else if (strcmp(name, "warning") == 0) result_warning = v;
}

API int32_t standin_host_result_for(const char *name) {
  if (strcmp(name, "message") == 0) return result_message;
  if (strcmp(name, "error") == 0) return result_error;
  if (strcmp(name, "warning") == 0) return result_warning;
  return -1;
}

API void *kuCreateString_800(const char *text) {
  standin_host_call c;
  memset(&c, 0, sizeof c);
  c.function = "kuCreateString_800";
  c.text = text;
  /* Made before recording, so that the trace finds the handle and prints its kind and text. */
  c.handle = standin_host_new_value("string", text);
  standin_host_record(&c);
  return c.handle;
}
