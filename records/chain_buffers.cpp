#include "records/chain_buffers.h"

#include "core/apartment.h"

namespace bau::chain {

namespace {

template <class T>
struct Kept {
    T buffers;
    bool lent = false;
};

PerApartment<Kept<ChainBuffers>> keptChain;
PerApartment<Kept<PackerBuffers>> keptPacker;

Kept<ChainBuffers>& kept(ChainBuffers*) { return *keptChain; }
Kept<PackerBuffers>& kept(PackerBuffers*) { return *keptPacker; }

// A buffer larger than this (the old bytes of a very long rewrite) is not
// kept: the next call of that size pays for it again, the apartment holds
// no more than a few MiB meanwhile.
constexpr std::size_t kKeptBytes = std::size_t{4} << 20;

void trim(std::string& s) {
    if (s.capacity() > kKeptBytes) std::string().swap(s);
}
void trim(ChainBuffers& b) {
    trim(b.run);
    trim(b.after);
    trim(b.note);
}
void trim(PackerBuffers& b) { trim(b.stored); }

}  // namespace

template <class T>
Lease<T>::Lease() : buffers_(&own_) {
    Kept<T>& k = kept(static_cast<T*>(nullptr));
    if (!k.lent) {
        k.lent = true;
        lent_ = true;
        buffers_ = &k.buffers;
    }
}

template <class T>
Lease<T>::~Lease() {
    if (!lent_) return;
    // An apartment reset meanwhile has dropped the buffers lent.
    Kept<T>& k = kept(static_cast<T*>(nullptr));
    if (&k.buffers != buffers_) return;
    trim(k.buffers);
    k.lent = false;
}

template class Lease<ChainBuffers>;
template class Lease<PackerBuffers>;

}  // namespace bau::chain
