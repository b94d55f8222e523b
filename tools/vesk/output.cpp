// Result lines of the vesk tool in its three formats.
//
// text  the results only, each as "DECIMAL BITS" (compare mode adds
//       "libm DECIMAL BITS ulps N"), two spaces between the results of sincos;
//       diag gives "status N  host: CALLS";
//       a rejected line gives "error" so output lines stay in step with input
// csv   line,function,x,y,value,bits,value2,bits2[,libm...],host,error with
//       the arguments as bit patterns; diag puts its status in value and
//       what the bridge asked of the host in host
// json  one object a line: line, function, args, results or error
#include "output.h"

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
  if (used_ != 0 && !failed_ && std::fwrite(buffer_, 1, used_, file_) != used_) failed_ = true;
  used_ = 0;
  if (!failed_ && std::fflush(file_) != 0) failed_ = true;
  return !failed_;
}

namespace {

// Longest line any row writes, the escaped texts aside (they go through put).
constexpr size_t kRowMax = 512;

char* put_text(char* p, std::string_view s) {
  std::memcpy(p, s.data(), s.size());
  return p + s.size();
}

// Text arguments (identifiers, error messages) quoted for CSV or JSON.
void put_quoted(Output& out, Format format, std::string_view s) {
  out.put("\"");
  size_t start = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const char* escape = nullptr;
    char code[8];
    if (format == Format::kCsv) {
      if (c == '"') escape = "\"\"";
    } else if (c == '"') {
      escape = "\\\"";
    } else if (c == '\\') {
      escape = "\\\\";
    } else if (c < 0x20) {
      std::snprintf(code, sizeof code, "\\u%04x", c);
      escape = code;
    }
    if (escape != nullptr) {
      out.put(s.substr(start, i - start));
      out.put(escape);
      start = i + 1;
    }
  }
  out.put(s.substr(start));
  out.put("\"");
}

char* put_ulps(char* p, Ulps u, Format format) {
  if (u.defined) return format_count(p, u.count);
  return put_text(p, format == Format::kJson ? "null" : "nan");
}

void write_text(Output& out, bool compare, const Row& row) {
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
  } else {
    for (int i = 0; i < row.function->results; ++i) {
      if (i != 0) p = put_text(p, "  ");
      p = format_decimal(p, row.vesk.value[i]);
      *p++ = ' ';
      p = format_bits(p, row.vesk.value[i]);
      if (compare && row.compared) {
        p = put_text(p, " libm ");
        p = format_decimal(p, row.libm.value[i]);
        *p++ = ' ';
        p = format_bits(p, row.libm.value[i]);
        p = put_text(p, " ulps ");
        p = put_ulps(p, ulp_distance(row.vesk.value[i], row.libm.value[i]), Format::kText);
      }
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

void write_csv(Output& out, bool compare, const Row& row) {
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
    if (i < n) p = format_decimal(p, row.vesk.value[i]);
    *p++ = ',';
    if (i < n) p = format_bits(p, row.vesk.value[i]);
  }
  for (int i = 0; i < 2 && compare; ++i) {
    const bool here = i < n && row.compared;
    *p++ = ',';
    if (here) p = format_decimal(p, row.libm.value[i]);
    *p++ = ',';
    if (here) p = format_bits(p, row.libm.value[i]);
    *p++ = ',';
    if (here) p = put_ulps(p, ulp_distance(row.vesk.value[i], row.libm.value[i]), Format::kCsv);
  }
  *p++ = ',';
  out.commit(p);
  if (n == 0) put_quoted(out, Format::kCsv, row.vesk.host);
  out.put(",\n");
}

void write_json(Output& out, bool compare, const Row& row) {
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
    p = format_decimal(p, row.vesk.value[i]);
    p = put_text(p, "\",\"bits\":\"");
    p = format_bits(p, row.vesk.value[i]);
    p = put_text(p, "\"");
    if (compare && row.compared) {
      p = put_text(p, ",\"libm\":\"");
      p = format_decimal(p, row.libm.value[i]);
      p = put_text(p, "\",\"libm_bits\":\"");
      p = format_bits(p, row.libm.value[i]);
      p = put_text(p, "\",\"ulps\":");
      p = put_ulps(p, ulp_distance(row.vesk.value[i], row.libm.value[i]), Format::kJson);
    }
    *p++ = '}';
  }
  p = put_text(p, "]}\n");
  out.commit(p);
}

}  // namespace

void write_header(Output& out, Format format, bool compare) {
  if (format != Format::kCsv) return;
  out.put("line,function,x,y,value,bits,value2,bits2,");
  if (compare) out.put("libm,libm_bits,ulps,libm2,libm_bits2,ulps2,");
  out.put("host,error\n");
}

void write_row(Output& out, Format format, bool compare, const Row& row) {
  switch (format) {
    case Format::kText: write_text(out, compare, row); break;
    case Format::kCsv: write_csv(out, compare, row); break;
    case Format::kJson: write_json(out, compare, row); break;
  }
}

}  // namespace vesk_tool
