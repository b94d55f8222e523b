// Result lines of the vesk tool in its three formats.
//
// text  the results only, each as "DECIMAL BITS" (compare mode adds
//       "libm DECIMAL BITS ulps N", or "ulps n/a (WHY)"), two spaces between
//       the results of sincos; diag gives "status N  host: CALLS"; a rejected
//       line gives "error" and a blank or comment line is written back, so
//       output lines stay in step with input lines
// csv   line,function,x,y,value,bits,value2,bits2[,libm...],host,error with
//       the arguments as bit patterns; diag puts its status in value and
//       what the bridge asked of the host in host
// json  one object a line: line, function, args, results or error; every
//       string valid UTF-8 (a byte that is not part of a valid sequence
//       becomes U+FFFD)
// With --hex the values are hex floats ("0x1.8p+1") instead of decimals.
#include "output.h"

#include <cerrno>
#include <cstring>

#include "number.h"

namespace vesk_tool {

void Output::put(std::string_view s) {
  while (!s.empty()) {
    const size_t n = s.size() < kCapacity ? s.size() : kCapacity;
    char* p = reserve(n);
    std::memcpy(p, s.data(), n);
    commit(p + n);
    s.remove_prefix(n);
  }
}

bool Output::flush() {
  errno = 0;
  if (used_ != 0 && !failed_ && std::fwrite(buffer_, 1, used_, file_) != used_) {
    failed_ = true;
    error_ = errno != 0 ? errno : EIO;
  }
  used_ = 0;
  if (!failed_ && std::fflush(file_) != 0) {
    failed_ = true;
    error_ = errno != 0 ? errno : EIO;
  }
  return !failed_;
}

namespace {

// Longest line any row writes, the escaped texts aside (they go through put).
constexpr size_t kRowMax = 512;

char* put_text(char* p, std::string_view s) {
  std::memcpy(p, s.data(), s.size());
  return p + s.size();
}

// The length of the well-formed UTF-8 sequence at s[i], or 0 when there is
// none there (a stray continuation byte, a truncated or overlong sequence, a
// surrogate, or a code point above U+10FFFF).
size_t utf8_length(std::string_view s, size_t i) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) return 1;
  size_t n;
  uint32_t cp;
  if (c >= 0xC2 && c <= 0xDF) n = 2, cp = c & 0x1Fu;
  else if (c >= 0xE0 && c <= 0xEF) n = 3, cp = c & 0x0Fu;
  else if (c >= 0xF0 && c <= 0xF4) n = 4, cp = c & 0x07u;
  else return 0;
  if (s.size() - i < n) return 0;
  for (size_t k = 1; k < n; ++k) {
    const unsigned char b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3Fu);
  }
  if (n == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) return 0;
  if (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) return 0;
  return n;
}

// Text arguments (identifiers, error messages) quoted for CSV or JSON.
void put_quoted(Output& out, Format format, std::string_view s) {
  out.put("\"");
  size_t start = 0;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const char* escape = nullptr;
    char code[8];
    size_t length = 1;
    if (format == Format::kCsv) {
      if (c == '"') escape = "\"\"";
    } else if (c == '"') {
      escape = "\\\"";
    } else if (c == '\\') {
      escape = "\\\\";
    } else if (c < 0x20) {
      std::snprintf(code, sizeof code, "\\u%04x", c);
      escape = code;
    } else if (c >= 0x80) {
      length = utf8_length(s, i);
      if (length == 0) {
        escape = "\\ufffd";  // not UTF-8: the replacement character
        length = 1;
      }
    }
    if (escape != nullptr) {
      out.put(s.substr(start, i - start));
      out.put(escape);
      start = i + length;
    }
    i += length;
  }
  out.put(s.substr(start));
  out.put("\"");
}

char* put_value(char* p, double v, bool hex) { return hex ? format_hex(p, v) : format_decimal(p, v); }

// " libm VALUE BITS ulps N" or "... ulps n/a (WHY)", for text.
char* put_text_comparison(char* p, const Row& row, int i, bool hex) {
  p = put_text(p, " libm ");
  p = put_value(p, row.libm.value[i], hex);
  *p++ = ' ';
  p = format_bits(p, row.libm.value[i]);
  p = put_text(p, " ulps ");
  const Comparison& c = row.distance[i];
  if (c.defined) return format_count(p, c.ulps);
  p = put_text(p, "n/a (");
  p = put_text(p, c.why);
  return put_text(p, ")");
}

void write_text(Output& out, const Style& style, const Row& row) {
  char* p = out.reserve(kRowMax);
  if (row.error != nullptr) {
    p = put_text(p, "error");
  } else if (row.function->results == 0) {
    p = put_text(p, "status ");
    p = format_int(p, row.vesk.status);
    p = put_text(p, "  host: ");
    out.commit(p);
    out.put(row.vesk.host);
    p = out.reserve(kRowMax);
    if (style.compare) {
      p = put_text(p, "  libm n/a (");
      p = put_text(p, row.function->no_libm);
      p = put_text(p, ")");
    }
  } else {
    for (int i = 0; i < row.function->results; ++i) {
      if (i != 0) p = put_text(p, "  ");
      p = put_value(p, row.vesk.value[i], style.hex);
      *p++ = ' ';
      p = format_bits(p, row.vesk.value[i]);
      if (style.compare && row.compared) p = put_text_comparison(p, row, i, style.hex);
    }
  }
  *p++ = '\n';
  out.commit(p);
}

// The arguments as typed columns: bit patterns, or identifier and kind.
void write_csv_args(Output& out, const Row& row) {
  const Shape shape = row.function->shape;
  if (shape == Shape::kMessage) {
    put_quoted(out, Format::kCsv, row.args.identifier);
    char* p = out.reserve(kRowMax);
    *p++ = ',';
    p = format_int(p, row.args.kind);
    out.commit(p);
    return;
  }
  char* p = out.reserve(kRowMax);
  for (int i = 0; i < 2; ++i) {
    if (i != 0) *p++ = ',';
    if (i < arity(shape)) p = format_bits(p, row.args.x[i]);
  }
  out.commit(p);
}

void write_csv(Output& out, const Style& style, const Row& row) {
  const bool compare = style.compare;
  char* p = out.reserve(kRowMax);
  p = format_count(p, row.line);
  *p++ = ',';
  out.commit(p);
  if (row.error != nullptr) {
    if (row.function != nullptr) out.put(row.function->name);
    out.put(compare ? ",,,,,,,,,,,,,," : ",,,,,,,,");
    put_quoted(out, Format::kCsv, row.error);
    out.put("\n");
    return;
  }
  out.put(row.function->name);
  out.put(",");
  write_csv_args(out, row);
  p = out.reserve(kRowMax);
  const int n = row.function->results;
  if (n == 0) {
    *p++ = ',';
    p = format_int(p, row.vesk.status);
    p = put_text(p, ",,,");
  }
  for (int i = 0; i < 2 && n != 0; ++i) {
    *p++ = ',';
    if (i < n) p = put_value(p, row.vesk.value[i], style.hex);
    *p++ = ',';
    if (i < n) p = format_bits(p, row.vesk.value[i]);
  }
  for (int i = 0; i < 2 && compare; ++i) {
    const bool here = i < n && row.compared;
    *p++ = ',';
    if (here) p = put_value(p, row.libm.value[i], style.hex);
    *p++ = ',';
    if (here) p = format_bits(p, row.libm.value[i]);
    *p++ = ',';
    if (here && row.distance[i].defined) p = format_count(p, row.distance[i].ulps);
    if (here && !row.distance[i].defined) {
      out.commit(p);
      std::string_view why = row.distance[i].why;
      char text[160];
      const int len = std::snprintf(text, sizeof text, "n/a (%.*s)", static_cast<int>(why.size()), why.data());
      put_quoted(out, Format::kCsv, std::string_view(text, static_cast<size_t>(len)));
      p = out.reserve(kRowMax);
    }
  }
  *p++ = ',';
  out.commit(p);
  if (n == 0) put_quoted(out, Format::kCsv, row.vesk.host);
  out.put(",\n");
}

void write_json(Output& out, const Style& style, const Row& row) {
  char* p = out.reserve(kRowMax);
  p = put_text(p, "{\"line\":");
  p = format_count(p, row.line);
  out.commit(p);
  if (row.error != nullptr) {
    out.put(",\"error\":");
    put_quoted(out, Format::kJson, row.error);
    out.put("}\n");
    return;
  }
  out.put(",\"function\":\"");
  out.put(row.function->name);
  out.put("\",\"args\":[");
  const Shape shape = row.function->shape;
  if (shape == Shape::kMessage) {
    put_quoted(out, Format::kJson, row.args.identifier);
    p = out.reserve(kRowMax);
    *p++ = ',';
    p = format_int(p, row.args.kind);
    p = put_text(p, "],\"status\":");
    p = format_int(p, row.vesk.status);
    p = put_text(p, ",\"host\":");
    out.commit(p);
    put_quoted(out, Format::kJson, row.vesk.host);
    if (style.compare) {
      out.put(",\"libm\":null,\"why\":");
      put_quoted(out, Format::kJson, row.function->no_libm);
    }
    out.put("}\n");
    return;
  }
  p = out.reserve(kRowMax);
  for (int i = 0; i < arity(shape); ++i) {
    if (i != 0) *p++ = ',';
    *p++ = '"';
    p = format_bits(p, row.args.x[i]);
    *p++ = '"';
  }
  p = put_text(p, "],\"results\":[");
  for (int i = 0; i < row.function->results; ++i) {
    if (i != 0) *p++ = ',';
    p = put_text(p, "{\"value\":\"");
    p = put_value(p, row.vesk.value[i], style.hex);
    p = put_text(p, "\",\"bits\":\"");
    p = format_bits(p, row.vesk.value[i]);
    p = put_text(p, "\"");
    if (style.compare && row.compared) {
      p = put_text(p, ",\"libm\":\"");
      p = put_value(p, row.libm.value[i], style.hex);
      p = put_text(p, "\",\"libm_bits\":\"");
      p = format_bits(p, row.libm.value[i]);
      p = put_text(p, "\",\"ulps\":");
      if (row.distance[i].defined) {
        p = format_count(p, row.distance[i].ulps);
      } else {
        p = put_text(p, "null,\"why\":\"");
        p = put_text(p, row.distance[i].why);  // plain ASCII, no quotes
        *p++ = '"';
      }
    }
    *p++ = '}';
  }
  p = put_text(p, "]}\n");
  out.commit(p);
}

}  // namespace

void write_header(Output& out, const Style& style) {
  if (style.format != Format::kCsv) return;
  out.put("line,function,x,y,value,bits,value2,bits2,");
  if (style.compare) out.put("libm,libm_bits,ulps,libm2,libm_bits2,ulps2,");
  out.put("host,error\n");
}

void write_row(Output& out, const Style& style, const Row& row) {
  switch (style.format) {
    case Format::kText: write_text(out, style, row); break;
    case Format::kCsv: write_csv(out, style, row); break;
    case Format::kJson: write_json(out, style, row); break;
  }
}

void write_echo(Output& out, std::string_view line) {
  out.put(line);
  out.put("\n");
}

}  // namespace vesk_tool
