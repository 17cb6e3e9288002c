#pragma once
// Work in forked processes for multi-process tests: each child runs on a
// copy of the test's state (its apartment included) and ends with _exit, so
// nothing of the test framework runs twice. Every wait is bounded.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace bau::test {

// How long a child may run by default. A sanitized build (addresses or
// threads) runs the same work several times slower, so its children get
// longer. GCC tells its sanitizers by macros, clang (the fuzz build) by
// features.
namespace sanitized {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kByMacro = true;
#else
inline constexpr bool kByMacro = false;
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool kByFeature = true;
#else
inline constexpr bool kByFeature = false;
#endif
#else
inline constexpr bool kByFeature = false;
#endif
}  // namespace sanitized
inline constexpr bool kSanitized = sanitized::kByMacro || sanitized::kByFeature;
inline constexpr std::chrono::seconds kForkedLimit{kSanitized ? 120 : 30};
// A writer killed at random is killed this long into its work at the most:
// 20 ms, long enough for a few saves, sorts or rewrites, stretched as far
// as the sanitized build slows them.
inline constexpr int kKillWindowMicros = kSanitized ? 200000 : 20000;

// Runs work(0) .. work(count - 1) in as many child processes, which start
// together (each waits until all are forked), and waits for them; a child
// still running after `limit` is killed. The exit codes in order; -1 for a
// child killed, ended by a signal or not started, and for one whose work
// threw.
std::vector<int> runForked(int count, const std::function<int(int)>& work,
                           std::chrono::seconds limit = kForkedLimit);

// The same for one child.
int runForked(const std::function<int()>& work, std::chrono::seconds limit = kForkedLimit);

// The same for one child that tells what it saw: `work` puts it in `told`,
// which reaches the test through a file the child inherits, so a child
// that takes another user's ids needs no folder it may write. What it told;
// where it told nothing, "" when it ended with 0, else "exit N".
std::string toldByChild(const std::function<int(std::string& told)>& work,
                        std::chrono::seconds limit = kForkedLimit);

// A writer killed at work: runs work(started) in a child process, which
// writes one byte to the pipe end `started` once it is at work and then
// works until it is killed (work never returns). Waits at most `limit` for
// that byte, lets the child go on for `after`, kills it with SIGKILL and
// reaps it. True when the kill met the child at work; false when it never
// began or had ended by itself.
bool killAtWork(const std::function<void(int started)>& work, std::chrono::microseconds after,
                std::chrono::seconds limit = kForkedLimit);

}  // namespace bau::test
