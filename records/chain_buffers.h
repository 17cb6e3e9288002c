#pragma once
// Inside DB_Folgedaten and the text and byte packers: the working buffers of
// a chain read or write, kept per apartment so that a call allocates nothing
// of its own once the apartment has read or written a chain of that size. A
// chain of 1,000 blocks needs buffers of about 128 KiB, which the allocator
// would otherwise hand back to the system after every call and fault in
// anew on the next. Not for other callers.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bau::chain {

struct ChainBuffers {
    std::string header;           // the side file's header block
    std::string run;              // the blocks of one run, read or built
    std::string after;            // what a rewrite's in-place blocks hold after it
    std::string note;             // its note, with what they held before (chain_note.h)
    std::vector<int32_t> noted;   // the blocks it overwrites, in order
    std::string single;           // one block read alone
    std::vector<int32_t> blocks;  // the block list as the caller gave it
};

// A byte chain's stored form in one piece.
struct PackerBuffers {
    std::string stored;
};

// The apartment's buffers of one kind for the length of one call. A call
// made while they are lent out (a dialog's host reading a chain meanwhile)
// gets buffers of its own.
template <class T>
class Lease {
public:
    Lease();
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    ~Lease();

    T& operator*() const { return *buffers_; }
    T* operator->() const { return buffers_; }

private:
    T own_;
    T* buffers_;
    bool lent_ = false;
};

using BufferLease = Lease<ChainBuffers>;
using PackerLease = Lease<PackerBuffers>;

extern template class Lease<ChainBuffers>;
extern template class Lease<PackerBuffers>;

}  // namespace bau::chain
