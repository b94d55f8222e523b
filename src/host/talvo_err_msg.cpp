// vokTalvoErrMsg: a host error or warning from a message identifier.
//
// The identifier becomes a host string value, the host function "message"
// turns it into a message object, and that object, unexamined, is raised
// through "warning" (kind 1) or "error" (kind 0); any other kind raises
// nothing.  No check of our own: whatever a failing call means is the host's
// business, and the integer result is that of the last host call.
#include "host_api.h"
#include "vesk.h"

extern "C" int32_t vokTalvoErrMsg(const char* identifier, int32_t kind) {
  // Element by element: an aggregate initialiser may become a call of memset
  // at -O0, and the bridge calls nothing but the host API.
  void* arguments[1];
  arguments[0] = kuCreateString_800(identifier);
  void* message[1];
  message[0] = nullptr;  // filled by "message", then the argument list of the raise
  int32_t status = vokCallCorvane_800(1, message, 1, arguments, "message");
  if (kind == 1) {
    status = vokCallCorvane_800(0, nullptr, 1, message, "warning");
  } else if (kind == 0) {
    status = vokCallCorvane_800(0, nullptr, 1, message, "error");
  }
  return status;
}
