#pragma once
// Share modes as open-file-description locks on marker bytes beyond any real
// file size (see the note in file_system.h). Every opener holds shared locks
// on the markers of its access and of what it denies, and then tests the
// opposite markers for locks of other openers. Announcing before testing
// means that of two openers that exclude each other at least one sees the
// other, without any exclusive lock (a read-only opener could not take one).
// Markers side by side are locked, and tested, with one call.
//
// A share mode is the opener's standing intent, not a hold that ends when
// some work is done: an open that meets another opener's denial (a
// deny-write holder, a billing run's exclusive writer) is refused at once,
// as on Windows, and only two openers announcing at the same moment retry
// for a moment. Locks of bytes are holds of one piece of work, and are
// waited out (`kHoldWait`).
//
// One wait per call: a public call that meets holds at several of its steps
// (an open's header read after its open, a short file's header, a shift
// repair) waits `kHoldWait` in all, not at each step, before it is refused.
// Such a call keeps a `OneWaitPerCall` alive; every wait of the apartment
// meanwhile (`lockWithin`, `waitUntilFree`) draws on one allowance, and
// once that is spent a wait makes its one attempt and is refused at once.
// (A wait of its own, such as a chain's turn, is cut to what is left by
// `allowedWait`.) The error dialog renews the allowance (`renewWait`): what
// the user asks for after hearing of the refusal waits anew.
//
// Two users who each hold one file's whole-file lock and reach for the
// other's file wait as for any hold: the locks are taken without blocking,
// so neither waits for ever; the first whose wait runs out is refused and
// lets its file go, and the other then goes on. Only where the holds are
// share modes (an open that denies writing or everything) is the reach
// refused at once, as every open against a share mode is: that hold lasts
// until its holder closes the file, not until a piece of work is done, so
// waiting would only delay the refusal.
//
// Tests that expect a refusal shorten the bound for their apartment
// (`setHoldWait`); for users it is always `kHoldWait`.

#include "platform/fs/file_system.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace bau::share {

inline constexpr int64_t kReader = kWholeFile + 0;
inline constexpr int64_t kWriter = kWholeFile + 1;
inline constexpr int64_t kDenyRead = kWholeFile + 2;
inline constexpr int64_t kDenyWrite = kWholeFile + 3;

// How long a short access waits out another opener's hold of the bytes it
// needs before it counts as refused (70): an insert's or delete's
// whole-file lock while records move, an open's shared hold of the bill
// while it reads the project's values, another access's short lock. Such a
// hold lasts as long as its work (tens of milliseconds on a network drive,
// more than a second only when its holder hangs), so a user is not refused
// because somebody else happened to be at the file.
inline constexpr std::chrono::milliseconds kHoldWait{2000};

// The apartment's bound of one call's waits: `kHoldWait`, or what a test
// set for its apartment.
std::chrono::milliseconds holdWait();
// For tests that expect refusals: every wait of the apartment lasts at most
// `bound` (a longer wait asked for is cut to it too). Zero or less brings
// back `kHoldWait` and the waits as asked.
void setHoldWait(std::chrono::milliseconds bound);

// The waits of one public call share one allowance of `holdWait()` while
// this lives in the apartment; nested ones join the outermost.
class OneWaitPerCall {
public:
    OneWaitPerCall();
    ~OneWaitPerCall();
    OneWaitPerCall(const OneWaitPerCall&) = delete;
    OneWaitPerCall& operator=(const OneWaitPerCall&) = delete;
};

// How long a wait asked for `wait` may last now: cut to a test's bound and,
// inside a call, to what is left of its allowance.
std::chrono::milliseconds allowedWait(std::chrono::milliseconds wait);
// The user was told of a refusal: the call's waits get their whole allowance again.
void renewWait();
// A wait of its own (cut by `allowedWait`) lasted `waited`: drawn from the
// call's allowance as the waits here draw on it.
void spendWait(std::chrono::steady_clock::duration waited);

// F_OFD_SETLK retried while another opener's lock is in the way, until
// `acquired` or `budget` has passed (as far as `allowedWait` allows). With
// nothing in the way the first attempt is the only call (no clock is read).
Status lockWithin(int fd, short type, int64_t offset, int64_t length, std::chrono::milliseconds budget,
                  bool& acquired);

// `attempt` (a whole open, say) repeated while another opener's hold is in
// its way (70), as `lockWithin` repeats a lock but looking less often,
// until it gets in, fails otherwise, or `budget` has passed (as far as
// `allowedWait` allows): its last status. A refusal by this program's own
// hold (`heldByThisProgram`) is not waited out: only its caller ends it.
Status retryWhileHeld(std::chrono::milliseconds budget, const std::function<Status()>& attempt);

// F_OFD_GETLK for a lock of `type` repeated until no other opener's lock is
// in the way (`free`) or `budget` has passed (as `lockWithin`).
Status waitUntilFree(int fd, short type, int64_t offset, int64_t length, std::chrono::milliseconds budget,
                     bool& free);

// Claims the markers of `mode` on fd; 70 when another opener's access or
// denial is in the way (the markers are then given back).
Status claim(int fd, const OpenMode& mode);

// The markers an open of `mode` holds, and those that must be free of
// other openers for it, as bits (bit i for the marker at kReader + i).
unsigned markersOf(const OpenMode& mode);
unsigned opposedBy(const OpenMode& mode);

// The refusal (70) of an open of `path` that a channel of this program
// itself stands in the way of (platform/fs/own_holds.h), described for the
// user: no other user is to blame, and no wait would end it.
Status heldByThisProgram(const std::string& path);
bool isHeldByThisProgram(const Status& s);

}  // namespace bau::share
