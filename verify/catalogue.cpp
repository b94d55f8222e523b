/*
 * Turns the text of a catalogue of hard inputs into named groups of bit patterns. A file's whole
 * text goes through read() to parse(), which takes the lines in one pass and adds each entry to
 * the group opened last. A parse clears the old groups first, and on a fault those gathered so far
 * stay in *out, so the result counts only when it returns true.
 */
#include "catalogue.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace vesk_catalogue {

namespace {

// "0x" and 16 hex digits.
bool pattern(const std::string& s, uint64_t* b) {
  if (s.size() != 18 || s[0] != '0' || (s[1] | 0x20) != 'x') return false;
  uint64_t v = 0;
  for (size_t i = 2; i < 18; ++i) {
    const char c = s[i];
    // Setting bit 0x20 folds upper case to lower, so 'B' gives 'b' - 'a' + 10 = 11.
    const int d = c >= '0' && c <= '9' ? c - '0' : (c | 0x20) >= 'a' && (c | 0x20) <= 'f' ? (c | 0x20) - 'a' + 10 : -1;
    if (d < 0) return false;
    v = (v << 4) | static_cast<uint64_t>(d);
  }
  *b = v;
  return true;
}

}  // namespace

std::vector<uint64_t> Group::xs() const {
  std::vector<uint64_t> v;
  v.reserve(entries.size());
  for (const Entry& e : entries) v.push_back(e.x);
  return v;
}

// The first group wins if a name repeats; the pointer is into groups and lasts only until that
// vector changes.
const Group* Catalogue::find(const std::string& name) const {
  for (const Group& g : groups)
    if (g.name == name) return &g;
  return nullptr;
}

bool parse(const std::string& text, const std::string& path, Catalogue* out, std::string* error) {
  std::istringstream in(text);
  out->path = path;
  out->groups.clear();
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    const auto where = [&] { return path + ":" + std::to_string(number) + ": "; };
    // Tested before comments are cut, since the cut at '#' would leave a heading blank.
    if (line.rfind("## ", 0) == 0) {
      out->groups.push_back({line.substr(3), {}});
      continue;
    }
    Entry e;
    e.line = number;
    const size_t hash = line.find('#');
    if (hash != std::string::npos) {
      e.comment = line.substr(hash + 1);
      // With nothing but spaces after '#', the search gives npos and erase empties the string.
      e.comment.erase(0, e.comment.find_first_not_of(' '));
      line.erase(hash);
    }
    std::vector<std::string> words;
    for (size_t at = 0; (at = line.find_first_not_of(" \t\r", at)) != std::string::npos;) {
      const size_t end = line.find_first_of(" \t\r", at);
      words.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
      // At the line's last word end is npos, from which the next search finds nothing, ending the
      // loop.
      at = end;
    }
    if (words.empty()) continue;  // blank or comment only
    if (words.size() > 2 || !pattern(words[0], &e.x) || (words.size() == 2 && !pattern(words[1], &e.y))) {
      *error = where() + "expected \"X [Y]  # comment\" with X and Y as 0x and 16 hex digits";
      return false;
    }
    if (out->groups.empty()) {
      *error = where() + "an entry before the first \"## NAME\" line";
      return false;
    }
    e.arguments = static_cast<int>(words.size());
    out->groups.back().entries.push_back(std::move(e));
  }
  return true;
}

bool read(const std::string& path, Catalogue* out, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = path + ": " + std::strerror(errno);
    return false;
  }
  std::ostringstream text;
  // An empty file inserts no characters, so parse() gets empty text and succeeds with no groups.
  text << in.rdbuf();
  return parse(text.str(), path, out, error);
}

const std::vector<std::string>& files() {
  static const std::vector<std::string> names = {"shared", "exp", "log", "pow", "sqrt", "sin",
                                                 "cos",     "atan", "floor", "mod"};
  return names;
}

}  // namespace vesk_catalogue
