// The catalogue of hard inputs: every file is listed and parses, and a
// malformed line is reported with its file and line.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <string>

#include "catalogue.h"

namespace {

// Checks the catalogue of hard inputs from two sides. The first test compares the directory with
// files() in both directions: a .txt file on disk must be listed, and a listed name must read and
// hold distinct, non-empty groups. The second writes short texts to a temporary file and reads
// them back, so values, line numbers and error positions are checked against known answers.
TEST(Catalogue, EveryFileIsListedAndReads) {
  // The two iterators come from separate calls, so files() has to refer to one and the same
  // container each time.
  std::set<std::string> listed(vesk_catalogue::files().begin(), vesk_catalogue::files().end());
  DIR* d = opendir(vesk_catalogue::directory().c_str());
  ASSERT_NE(nullptr, d) << vesk_catalogue::directory();
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    // The size test keeps compare() in range and leaves out a file called just ".txt"; "exp.txt"
    // is looked up as "exp".
    if (name != "CMakeLists.txt" && name.size() > 4 && name.compare(name.size() - 4, 4, ".txt") == 0)
      EXPECT_EQ(1u, listed.count(name.substr(0, name.size() - 4))) << name << " is not in files()";
  }
  closedir(d);
  for (const std::string& name : listed) {
    vesk_catalogue::Catalogue c;
    std::string error;
    ASSERT_TRUE(vesk_catalogue::read(vesk_catalogue::directory() + "/" + name + ".txt", &c, &error)) << error;
    std::set<std::string> groups;
    for (const auto& g : c.groups) {
      // insert() reports false in second when the name is already in the set, which is how a
      // repeated group shows up.
      EXPECT_TRUE(groups.insert(g.name).second) << c.path << ": group \"" << g.name << "\" twice";
      EXPECT_FALSE(g.entries.empty()) << c.path << ": group \"" << g.name << "\" is empty";
      for (const auto& en : g.entries)
        if (name != "pow" && name != "mod") EXPECT_EQ(1, en.arguments) << c.path << ":" << en.line;
    }
  }
}

TEST(Catalogue, ReadsGroupsAndReportsTheFaultyLine) {
  // One file per process: two build trees may run this test at the same time.
  const std::string path = testing::TempDir() + "catalogue_test." + std::to_string(getpid()) + ".txt";
  // The unnamed stream is destroyed at the end of its statement, which flushes and closes the file
  // before read() opens it.
  const auto read = [&](const char* text, vesk_catalogue::Catalogue* c, std::string* error) {
    std::ofstream(path) << text;
    return vesk_catalogue::read(path, c, error);
  };
  vesk_catalogue::Catalogue c;
  std::string error;
  ASSERT_TRUE(read("# a file\n## one\n0x3FF0000000000000  # 1\n\n## two\n0x0000000000000001 0xFFF8000000000000\n",
                   &c, &error))
      << error;
  ASSERT_EQ(2u, c.groups.size());
  EXPECT_EQ("one", c.groups[0].name);
  ASSERT_EQ(1u, c.groups[0].entries.size());
  EXPECT_EQ(0x3FF0000000000000u, c.groups[0].entries[0].x);
  EXPECT_EQ("1", c.groups[0].entries[0].comment);
  EXPECT_EQ(3, c.groups[0].entries[0].line);
  ASSERT_EQ(1u, c.groups[1].entries.size());
  EXPECT_EQ(2, c.groups[1].entries[0].arguments);
  EXPECT_EQ(0xFFF8000000000000u, c.groups[1].entries[0].y);

  const struct {
    const char* text;
    const char* where;
  } faults[] = {
      {"## g\n0x3FF000000000000\n", ":2: "},                         // 15 digits
      {"## g\n0x3FF0000000000000 1.5\n", ":2: "},                    // not a pattern
      {"## g\n0x3FF000000000000G\n", ":2: "},                        // not hex
      {"## g\n0x0 0x0 0x0\n", ":2: "},                               // three words
      {"0x3FF0000000000000\n", ":1: an entry before the first"},     // no group
  };
  for (const auto& f : faults) {
    EXPECT_FALSE(read(f.text, &c, &error)) << f.text;
    // The position must come straight after the path, so a message with the right fault but
    // another line fails.
    EXPECT_NE(std::string::npos, error.find(path + f.where)) << error;
  }
  std::remove(path.c_str());
}

}  // namespace
