// Writes that must reach a file in order, handed to the kernel as chains of
// linked requests: each request of a chain starts once the one before it
// is complete, and the whole chain costs one call instead of one a piece.

#include "platform/fs/posix_calls.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <liburing.h>
#include <unistd.h>

namespace bau::sys {

namespace {

// Requests per chain: a chain is submitted and waited for whole.
constexpr unsigned kRingEntries = 256;

// The ring of this thread, set up at its first use; a system that refuses
// one (an old kernel, a sandbox) is asked once and then written to piece by
// piece.
class Ring {
public:
    ~Ring() {
        if (ready_) io_uring_queue_exit(&ring_);
    }
    io_uring* get() {
        // A child made by fork shares its parent's ring memory: requests of
        // both would mix, so the child sets up a ring of its own.
        if (tried_ && owner_ != ::getpid()) {
            if (ready_) io_uring_queue_exit(&ring_);
            ring_ = io_uring{};
            tried_ = ready_ = false;
        }
        if (!tried_) {
            tried_ = true;
            owner_ = ::getpid();
            ready_ = io_uring_queue_init(kRingEntries, &ring_, 0) == 0;
        }
        return ready_ ? &ring_ : nullptr;
    }

private:
    io_uring ring_{};
    pid_t owner_ = 0;
    bool tried_ = false;
    bool ready_ = false;
};

thread_local Ring t_ring;

Status onePieceAtATime(int fd, const std::vector<OrderedWrite>& pieces, std::size_t& written, std::size_t& cut) {
    for (; written < pieces.size(); ++written) {
        const OrderedWrite& w = pieces[written];
        std::size_t part = 0;
        Status s = writeAt(fd, w.offset, w.data, w.length, part);
        if (!s.ok()) {
            cut = std::max(cut, part);
            return s;
        }
        cut = 0;
    }
    return Status::Ok();
}

}  // namespace

Status writeInOrder(int fd, const std::vector<OrderedWrite>& pieces, std::size_t& written, std::size_t& cut) {
    written = 0;
    cut = 0;
    io_uring* ring = t_ring.get();
    if (ring == nullptr) return onePieceAtATime(fd, pieces, written, cut);
    while (written < pieces.size()) {
        const std::size_t first = written;
        const std::size_t count = std::min<std::size_t>(kRingEntries, pieces.size() - first);
        for (std::size_t i = 0; i < count; ++i) {
            io_uring_sqe* sqe = io_uring_get_sqe(ring);
            const OrderedWrite& w = pieces[first + i];
            io_uring_prep_write(sqe, fd, w.data, unsigned(w.length), uint64_t(w.offset));
            if (i + 1 < count) sqe->flags |= IOSQE_IO_LINK;
            io_uring_sqe_set_data64(sqe, first + i);
        }
        int submitted;
        do {
            submitted = io_uring_submit_and_wait(ring, unsigned(count));
        } while (submitted == -EINTR);
        if (submitted < 0) return fromErrno(-submitted, Subject::io, "write");
        // Every request of the chain completes (a broken chain cancels the
        // rest); the first failure or short write decides.
        std::size_t done = count;
        std::size_t part = 0;  // of the request at `done`, when it was cut short
        for (std::size_t seen = 0; seen < std::size_t(submitted);) {
            io_uring_cqe* cqe = nullptr;
            const int r = io_uring_wait_cqe(ring, &cqe);
            if (r == -EINTR) continue;
            if (r < 0) return fromErrno(-r, Subject::io, "write");
            const std::size_t index = std::size_t(io_uring_cqe_get_data64(cqe)) - first;
            const int res = cqe->res;
            io_uring_cqe_seen(ring, cqe);
            ++seen;
            if (index < done && (res < 0 || std::size_t(res) != pieces[first + index].length)) {
                done = index;
                part = res > 0 ? std::size_t(res) : 0;
            }
        }
        written = first + done;
        cut = done < count ? part : 0;
        if (done < count) {
            // A short or refused write, or a chain the system cut off: the
            // pieces before it are written, the rest goes one piece at a time
            // from the first one not done, which reports a lasting failure as
            // a write does; the bytes of a piece cut short count, whichever
            // attempt wrote more of them.
            return onePieceAtATime(fd, pieces, written, cut);
        }
    }
    return Status::Ok();
}

}  // namespace bau::sys
