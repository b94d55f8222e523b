// The catalogue of hard inputs (verify/catalogue/NAME.txt, one file per
// function): thresholds, special values with payloads, the doubles nearest
// multiples of pi/2, the inputs that show the smallest faults, the worst
// cases for accuracy.  Read by the unit tests, the campaign, the accuracy
// tools, the build matrix's vector set and the fuzz replay.
//
// A file is a list of groups.  "## NAME" opens a group; an entry is one bit
// pattern x, or two (x and y) for a two-argument function, each as 0x and 16
// hex digits, with an optional "# comment"; other lines starting with "#"
// and blank lines are comments.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vesk_catalogue {

struct Entry {
  uint64_t x = 0, y = 0;
  int arguments = 1;    // 1, or 2 when y is given
  int line = 0;         // in the file, from 1
  std::string comment;  // after "# ", without it
};

struct Group {
  std::string name;
  std::vector<Entry> entries;
  std::vector<uint64_t> xs() const;  // the entries' x, in order
};

struct Catalogue {
  std::string path;
  std::vector<Group> groups;
  const Group* find(const std::string& name) const;  // null if absent
};

// Parses one file; false with *error naming the file, line and fault.
bool read(const std::string& path, Catalogue* out, std::string* error);

// Parses a file's text, named path in the messages (a copy built into a
// program).
bool parse(const std::string& text, const std::string& path, Catalogue* out, std::string* error);

// The catalogue's directory: $VESK_CATALOGUE_DIR if set, else the source
// tree's verify/catalogue.
std::string directory();

// The files' names (without .txt), in a fixed order: "shared" (the special
// values every function is tested on), then one per function.
const std::vector<std::string>& files();

// The file NAME.txt of the directory, read; on any fault the program stops
// with a message (exit status 2): the committed data must be there.
Catalogue load(const std::string& name);

// load(name)'s group, which must exist.
Group group(const std::string& name, const std::string& group_name);

}  // namespace vesk_catalogue
