#include "records/chain_buffers.h"

#include "core/apartment.h"

namespace bau::chain {

namespace {

struct KeptBuffers {
    ChainBuffers buffers;
    bool lent = false;
};

PerApartment<KeptBuffers> kept;

// A buffer larger than this (the old bytes of a very long rewrite) is not
// kept: the next call of that size pays for it again, the apartment holds
// no more than a few MiB meanwhile.
constexpr std::size_t kKeptBytes = std::size_t{4} << 20;

void trim(std::string& s) {
    if (s.capacity() > kKeptBytes) std::string().swap(s);
}

}  // namespace

BufferLease::BufferLease() : buffers_(&own_) {
    KeptBuffers& k = *kept;
    if (!k.lent) {
        k.lent = true;
        lent_ = true;
        buffers_ = &k.buffers;
    }
}

BufferLease::~BufferLease() {
    if (!lent_) return;
    // An apartment reset meanwhile has dropped the buffers lent.
    KeptBuffers& k = *kept;
    if (&k.buffers != buffers_) return;
    trim(k.buffers.run);
    trim(k.buffers.before);
    k.lent = false;
}

}  // namespace bau::chain
