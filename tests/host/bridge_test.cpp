// vokTalvoErrMsg against the stand-in host: the calls it makes, in order, with
// what it passes, and the integer it returns.  Built twice: linked to
// libvesk.so (so the calls cross into libku.so and libvok.so by dynamic
// binding, as in a host process) and to the bridge's objects.
#include <gtest/gtest.h>
#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "standin_host.h"
#include "vesk.h"

namespace {

std::vector<standin_host_call> calls() {
  std::vector<standin_host_call> v;
  for (size_t i = 0; i < standin_host_call_count(); ++i) v.push_back(*standin_host_call_at(i));
  return v;
}

bool is_kind(const void* handle, const char* kind) {
  const char* k = standin_host_value_kind(handle);
  return k != nullptr && std::strcmp(k, kind) == 0;
}

// A host with no calls recorded, whose three functions return distinct integers.
void fresh_host() {
  standin_host_reset();
  standin_host_set_result("message", 11);
  standin_host_set_result("warning", 22);
  standin_host_set_result("error", 33);
}

class Bridge : public ::testing::Test {
 protected:
  void SetUp() override { fresh_host(); }
  void TearDown() override { standin_host_reset(); }
};

struct Row {
  int32_t kind;
  const char* raised;  // the second host function, or null for none
  int32_t returned;    // that of the last host call
};

// The string is made from the caller's own pointer; "message" gets it as its
// only argument and one result slot; the result list, holding the message
// object, is then the whole argument list of "warning" or "error", which wants
// no result.  Any other kind stops after "message".
TEST_F(Bridge, CallsInOrderForEveryKind) {
  const Row rows[] = {
      {1, "warning", 22},
      {0, "error", 33},
      {2, nullptr, 11},
      {-1, nullptr, 11},
      {std::numeric_limits<int32_t>::min(), nullptr, 11},
      {std::numeric_limits<int32_t>::max(), nullptr, 11},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.kind);
    fresh_host();
    static const char identifier[] = "vesk:test:identifier";
    EXPECT_EQ(r.returned, vokTalvoErrMsg(identifier, r.kind));

    const auto c = calls();
    ASSERT_EQ(r.raised ? 3u : 2u, c.size());

    EXPECT_STREQ("kuCreateString_800", c[0].function);
    EXPECT_EQ(identifier, c[0].text);  // the pointer itself, not a copy
    EXPECT_TRUE(is_kind(c[0].handle, "string"));

    EXPECT_STREQ("vokCallCorvane_800", c[1].function);
    EXPECT_STREQ("message", c[1].name_copy);
    EXPECT_EQ(1, c[1].result_count);
    EXPECT_NE(nullptr, c[1].results);
    EXPECT_EQ(1, c[1].argument_count);
    EXPECT_EQ(c[0].handle, c[1].argument0);
    EXPECT_TRUE(is_kind(c[1].result0, "message"));
    EXPECT_EQ(11, c[1].returned);

    if (r.raised) {
      EXPECT_STREQ("vokCallCorvane_800", c[2].function);
      EXPECT_STREQ(r.raised, c[2].name_copy);
      EXPECT_EQ(0, c[2].result_count);
      EXPECT_EQ(nullptr, c[2].results);
      EXPECT_EQ(1, c[2].argument_count);
      EXPECT_EQ(c[1].results, c[2].arguments);  // the result list, unchanged
      EXPECT_EQ(c[1].result0, c[2].argument0);
      EXPECT_STREQ(identifier, standin_host_value_text(c[2].argument0));
      EXPECT_EQ(r.returned, c[2].returned);
    }
  }
}

// The bridge tests none of the host's answers: a failing "message" is still
// followed by the raise, and the result is whatever the last call returned.
TEST_F(Bridge, HostResultsAreNotExamined) {
  standin_host_set_result("message", -7);
  standin_host_set_result("warning", -8);
  EXPECT_EQ(-8, vokTalvoErrMsg("vesk:test:failing", 1));
  ASSERT_EQ(3u, standin_host_call_count());
  EXPECT_STREQ("warning", standin_host_call_at(2)->name_copy);

  standin_host_reset();
  standin_host_set_result("message", -7);
  EXPECT_EQ(-7, vokTalvoErrMsg("vesk:test:failing", 5));
  EXPECT_EQ(2u, standin_host_call_count());
}

// Nothing survives a call: each call makes its own string and message.
TEST_F(Bridge, EachCallStandsAlone) {
  static const char first[] = "vesk:first", second[] = "vesk:second";
  vokTalvoErrMsg(first, 0);
  vokTalvoErrMsg(second, 1);
  const auto c = calls();
  ASSERT_EQ(6u, c.size());
  EXPECT_EQ(first, c[0].text);
  EXPECT_EQ(second, c[3].text);
  EXPECT_NE(c[0].handle, c[3].handle);
  EXPECT_STREQ("error", c[2].name_copy);
  EXPECT_STREQ("warning", c[5].name_copy);
  EXPECT_STREQ(second, standin_host_value_text(c[5].argument0));
}

// The host libraries load into every process that loads libvesk.so: the
// stand-in's must leave the floating-point environment as it was, with
// subnormals neither flushed nor read as zero.
TEST(StandInHost, LeavesSubnormalsAlone) {
#if defined(__x86_64__)
  EXPECT_EQ(0u, _mm_getcsr() & 0x8040u) << "flush-to-zero or denormals-are-zero is on";
#elif defined(__aarch64__)
  uint64_t fpcr;
  __asm__ volatile("mrs %0, fpcr" : "=r"(fpcr));
  EXPECT_EQ(0u, fpcr & 0x03000000u) << "flush-to-zero or default-NaN mode is on";
#endif
  volatile double tiny = 0x1p-1070;
  EXPECT_NE(0.0, tiny / 2.0);
}

}  // namespace
