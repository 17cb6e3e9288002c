#pragma once
// The server's own version (major, minor, revision), as the project
// declares it; shown by QV4.ServerVersion and stamped into event records.

namespace bau::version {

inline constexpr int kMajor = 0;
inline constexpr int kMinor = 1;
inline constexpr int kRevision = 0;

}  // namespace bau::version
