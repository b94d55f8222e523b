/* A host application in miniature: it has its own libvok.so and libku.so
 * loaded, then loads libvesk.so.1 as a plugin would and raises a warning
 * through it.  The bridge must bind to the host's libraries: the call reaches
 * the host's log, and no library of vesk's stand-in host is loaded at all.
 *
 *   host LIBVESK     exits 0 when both hold
 *
 * Built without HOST_LINKED the program has no host libraries of its own,
 * so libvesk.so.1 brings the stand-in: the check must then fail. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <link.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#ifdef HOST_LINKED
const char *host_log(void);
#endif

static int standin_loaded = 0;

static int visit(struct dl_phdr_info *info, size_t size, void *data) {
  (void)size;
  (void)data;
  const char *name = info->dlpi_name;
  if (strstr(name, "libvok.so") || strstr(name, "libku.so")) {
    printf("host: loaded %s\n", name);
    if (strstr(name, "/vesk/standin/")) standin_loaded = 1;
  }
  return 0;
}

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: host LIBVESK\n");
    return 2;
  }
  void *vesk = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (vesk == NULL) {
    fprintf(stderr, "host: %s\n", dlerror());
    return 1;
  }
  int32_t (*raise)(const char *, int32_t) = (int32_t(*)(const char *, int32_t))dlsym(vesk, "vokTalvoErrMsg");
  if (raise == NULL) {
    fprintf(stderr, "host: no vokTalvoErrMsg in %s\n", argv[1]);
    return 1;
  }
  const int32_t status = raise("vesk-host:check", 1);
  int failures = 0;
  dl_iterate_phdr(visit, NULL);
  if (standin_loaded) {
    printf("host: FAIL: the stand-in host is loaded in the host process\n");
    ++failures;
  }
#ifdef HOST_LINKED
  const char *expected = "string(vesk-host:check) message warning";
  printf("host: log \"%s\", vokTalvoErrMsg returned %d\n", host_log(), (int)status);
  if (strcmp(host_log(), expected) != 0 || status != 7) {
    printf("host: FAIL: expected the log \"%s\" and 7\n", expected);
    ++failures;
  }
#else
  (void)status;
#endif
  if (failures == 0) printf("host: the bridge bound to the host's own libraries\n");
  return failures == 0 ? 0 : 1;
}
