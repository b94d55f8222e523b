// The committed catalogue's place (a separate object, so that a program that
// only parses catalogue files does not carry the source tree's path).
#include <cstdio>
#include <cstdlib>

#include "catalogue.h"

namespace vesk_catalogue {

namespace {

[[noreturn]] void stop(const std::string& message) {
  std::fprintf(stderr, "catalogue of hard inputs: %s\n", message.c_str());
  std::exit(2);
}

}  // namespace

std::string directory() {
  const char* env = std::getenv("VESK_CATALOGUE_DIR");
  return env != nullptr && *env != '\0' ? env : VESK_CATALOGUE_DIR;
}

Catalogue load(const std::string& name) {
  Catalogue c;
  std::string error;
  if (!read(directory() + "/" + name + ".txt", &c, &error)) stop(error);
  return c;
}

Group group(const std::string& name, const std::string& group_name) {
  const Catalogue c = load(name);
  const Group* g = c.find(group_name);
  if (g == nullptr) stop(c.path + ": no group \"" + group_name + "\"");
  return *g;
}

}  // namespace vesk_catalogue
