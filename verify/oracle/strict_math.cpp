/*
 * Runs a Java program as a child process and exchanges bit patterns with it over two pipes. start
 * launches it for one function; eval sends blocks, each a 4-byte count and then little-endian
 * 8-byte arguments, and reads back 8 bytes per input; stop sends a zero count, closes the pipes
 * and waits for the child. A positive pid_ marks a running child, without which eval fails and
 * stop returns at once.
 */
#include "strict_math.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

extern char** environ;

namespace vesk_oracle {

namespace {

// A write to a child that has exited fails (EPIPE) instead of ending this
// process: SIGPIPE is blocked in this thread for the write, and the one the
// write raised is taken before it is unblocked.
bool write_all(int fd, const unsigned char* p, size_t n) {
  sigset_t pipe_signal, old_mask, pending;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_signal, &old_mask);
  // A SIGPIPE that was pending before the write is not ours, so it must be left for its owner.
  sigpending(&pending);
  const bool was_pending = sigismember(&pending, SIGPIPE) == 1;
  bool ok = true;
  while (n > 0) {
    const ssize_t w = write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      ok = false;
      break;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
  if (!ok && errno == EPIPE && !was_pending) {
    const timespec no_wait = {0, 0};
    sigtimedwait(&pipe_signal, nullptr, &no_wait);
  }
  pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
  return ok;
}

bool read_all(int fd, unsigned char* p, size_t n) {
  while (n > 0) {
    const ssize_t r = read(fd, p, n);
    if (r < 0 && errno == EINTR) continue;
    // Zero means end of file: the child closed its output before the whole block arrived.
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

void put_le(unsigned char* p, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

uint64_t get_le(const unsigned char* p) {
  uint64_t v = 0;
  // Goes from the highest byte down, so p[0] ends in the lowest eight bits.
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

}  // namespace

const char* configured_java() { return VESK_JAVA; }
const char* configured_jar() { return VESK_ORACLE_JAR; }

bool available(const std::string& java, const std::string& jar) {
  return !java.empty() && access(java.c_str(), X_OK) == 0 && access(jar.c_str(), R_OK) == 0;
}

StrictMathProcess::~StrictMathProcess() { stop(); }

bool StrictMathProcess::start(const std::string& fn, std::string* error, const std::string& java,
                              const std::string& jar) {
  int in[2], out[2];
  // O_CLOEXEC keeps the original descriptors out of the child; the copies dup2 makes on 0 and 1 do
  // not carry the flag.
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
    *error = std::string("pipe: ") + std::strerror(errno);
    return false;
  }
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, in[0], 0);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  std::string a0 = java, a1 = "-Xshare:auto", a2 = "-XX:+UseSerialGC", a3 = "-cp", a4 = jar,
              a5 = "StrictMathOracle", a6 = fn;
  char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), a4.data(), a5.data(), a6.data(), nullptr};
  const int rc = posix_spawn(&pid_, java.c_str(), &fa, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&fa);
  // The child's ends must be closed here: with out[1] still open in this process, a read after the
  // child's death would block instead of seeing end of file.
  close(in[0]);
  close(out[1]);
  // posix_spawn returns its error code, so the message uses rc and not errno.
  if (rc != 0) {
    close(in[1]);
    close(out[0]);
    pid_ = -1;
    *error = "cannot run " + java + ": " + std::strerror(rc);
    return false;
  }
  to_child_ = in[1];
  from_child_ = out[0];
  arity_ = fn == "pow" ? 2 : 1;
  return true;
}

bool StrictMathProcess::eval(const std::vector<uint64_t>& xs, const std::vector<uint64_t>& ys,
                      std::vector<uint64_t>* out) {
  out->clear();
  if (pid_ <= 0) return false;
  // Blocks of at most 64 Ki inputs: the child reads a whole block before it
  // writes anything back, so neither side can wait on a full pipe.
  const size_t kBlock = 1 << 16;
  out->reserve(xs.size());
  for (size_t at = 0; at < xs.size(); at += kBlock) {
    const size_t n = std::min(kBlock, xs.size() - at);
    // Three inputs for pow take 4 + 3 * 8 * 2 = 52 bytes.
    buf_.assign(4 + n * 8 * arity_, 0);
    put_le(buf_.data(), n, 4);
    unsigned char* p = buf_.data() + 4;
    for (size_t i = 0; i < n; ++i) {
      put_le(p, xs[at + i], 8);
      p += 8;
      if (arity_ == 2) {
        // For pow, ys must be at least as long as xs; for the other functions it is not read.
        put_le(p, ys[at + i], 8);
        p += 8;
      }
    }
    if (!write_all(to_child_, buf_.data(), buf_.size())) return false;
    buf_.assign(n * 8, 0);
    if (!read_all(from_child_, buf_.data(), buf_.size())) return false;
    for (size_t i = 0; i < n; ++i) out->push_back(get_le(buf_.data() + 8 * i));
  }
  return true;
}

void StrictMathProcess::stop() {
  if (pid_ <= 0) return;
  unsigned char zero[4] = {0, 0, 0, 0};
  write_all(to_child_, zero, 4);
  // Closing before the wait gives a child still reading its input an end of file, so waitpid is
  // not left waiting on that read.
  close(to_child_);
  close(from_child_);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

}  // namespace vesk_oracle
