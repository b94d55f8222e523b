// Files built into the tool (tools/vesk/embed.cmake writes their text at
// build time): the catalogue of hard inputs and the recorded digests.
#pragma once

#include <cstddef>

namespace vesk_tool {

struct EmbeddedFile {
  const char* name;  // catalogue: "exp" for verify/catalogue/exp.txt; digests: the path in the tree
  const char* text;  // null when the file was not there at build time
  size_t size;
};

extern const EmbeddedFile kCatalogueFiles[];
extern const size_t kCatalogueFileCount;
extern const EmbeddedFile kRecordedDigests;

}  // namespace vesk_tool
