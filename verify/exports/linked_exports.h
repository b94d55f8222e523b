// The exports of export_list.h as linked into this program, for the programs
// that link libvesk (or its objects) themselves.  Each declaration of vesk.h
// must have the list's signature, or this header does not compile.
#pragma once

#include <type_traits>

#include "vesk.h"
#include "vesk_exports.h"

#define VESK_EXPORT_SIGNATURE(symbol, member, result, parameters)              \
  static_assert(std::is_same_v<decltype(&symbol), result(*) parameters>, \
                #symbol ": vesk.h and export_list.h differ");
VESK_SCALAR_EXPORTS(VESK_EXPORT_SIGNATURE)
#undef VESK_EXPORT_SIGNATURE

namespace vesk_verify {

inline Exports linked_exports() {
  Exports e;
#define VESK_EXPORT_LINKED(symbol, member, result, parameters) e.member = symbol;
  VESK_SCALAR_EXPORTS(VESK_EXPORT_LINKED)
#undef VESK_EXPORT_LINKED
  return e;
}

}  // namespace vesk_verify
