/*
 * A stand-in for the host's native extension API, enough to build and check
 * the library outside the host: libku.so makes string values, libvok.so runs
 * the host functions "message", "error" and "warning" on them, and both record
 * every call for inspection.
 *
 * "message" makes a message object from one string value; "error" and
 * "warning" raise it, which here means recording it and, when tracing, printing
 * it.  Control always comes back to the caller.  Set the environment variable
 * VESK_STANDIN_HOST_TRACE to a non-empty value to have every call printed on
 * standard error as it is made.  Not thread-safe.
 */
#ifndef VESK_STANDIN_HOST_H
#define VESK_STANDIN_HOST_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The host API, as the stand-in defines it. */
void *kuCreateString_800(const char *text);
int32_t vokCallCorvane_800(int32_t result_count, void **results, int32_t argument_count, void **arguments,
                           const char *name);

/* One recorded call.  Pointers are kept as they were passed, not copied. */
typedef struct standin_host_call {
  const char *function;   /* "kuCreateString_800" or "vokCallCorvane_800" */
  /* kuCreateString_800 */
  const char *text;       /* the string pointer it was given */
  void *handle;           /* the handle it returned */
  /* vokCallCorvane_800 */
  int32_t result_count;
  void **results;
  int32_t argument_count;
  void **arguments;
  void *argument0;        /* arguments[0] at the call, when there was one */
  void *result0;          /* results[0] after the call, when a result was wanted */
  const char *name;       /* the function name pointer as given */
  char name_copy[32];     /* and its text, cut to 31 characters */
  int32_t returned;       /* the integer returned */
} standin_host_call;

/* Number of calls since the last reset (also those beyond the log's capacity). */
size_t standin_host_call_count(void);
/* The i-th call since the last reset, or a null pointer beyond the log's
 * capacity of STANDIN_HOST_LOG_CAPACITY calls. */
#define STANDIN_HOST_LOG_CAPACITY 256
const standin_host_call *standin_host_call_at(size_t i);
/* Forgets the calls, frees the host values and restores the results to 0. */
void standin_host_reset(void);
/* The integer that vokCallCorvane_800 returns for the host function `name`
 * ("message", "error" or "warning"; other names always get -1). */
void standin_host_set_result(const char *name, int32_t value);
/* "string" or "message" for a handle this host made, else a null pointer. */
const char *standin_host_value_kind(const void *handle);
/* The text of a value: a string's pointer as given, or a message's identifier. */
const char *standin_host_value_text(const void *handle);
/* Prints the recorded calls, one a line, as the trace does. */
void standin_host_print_calls(FILE *out);

/* For the stand-in's own libraries. */
void *standin_host_new_value(const char *kind, const char *text);
void standin_host_record(const standin_host_call *call);
int32_t standin_host_result_for(const char *name);
int standin_host_tracing(void); /* VESK_STANDIN_HOST_TRACE is set and not empty */

#ifdef __cplusplus
}
#endif

#endif /* VESK_STANDIN_HOST_H */
