#pragma once
// Inside DB_Folgedaten: the working buffers of a chain read or write, kept
// per apartment so that a call allocates nothing of its own once the
// apartment has read or written a chain of that size. A chain of 1,000
// blocks needs buffers of about 128 KiB, which the allocator would otherwise
// hand back to the system after every call and fault in anew on the next.
// Not for other callers.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bau::chain {

struct ChainBuffers {
    std::string header;           // the side file's header block
    std::string run;              // the blocks of one run, read or built
    std::string before;           // what a rewrite's in-place blocks held before
    std::string single;           // one block read alone
    std::vector<int32_t> blocks;  // the block list as the caller gave it
};

// The apartment's buffers for the length of one call. A call made while
// they are lent out (a dialog's host reading a chain meanwhile) gets
// buffers of its own.
class BufferLease {
public:
    BufferLease();
    BufferLease(const BufferLease&) = delete;
    BufferLease& operator=(const BufferLease&) = delete;
    ~BufferLease();

    ChainBuffers& operator*() const { return *buffers_; }
    ChainBuffers* operator->() const { return buffers_; }

private:
    ChainBuffers own_;
    ChainBuffers* buffers_;
    bool lent_ = false;
};

}  // namespace bau::chain
