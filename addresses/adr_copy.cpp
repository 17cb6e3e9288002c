// CopyADR: an existing target address gets every chain of a source address
// as copies of its own, and the source's fields.

#include "addresses/adr_engine.h"

#include "layouts/address_chain_layout.h"
#include "layouts/address_layout.h"
#include "addresses/master_by_key.h"
#include "records/record_shift.h"

namespace bau {

namespace {
namespace A = layout::ADRV3Satz;
}  // namespace

int32_t ADRV3Cls::CopyADR(std::string& QuellMatch, std::string& ZielMatch) {
    GetIndexADR();
    const int32_t source = AdrSatzNrvonMatch(QuellMatch);
    int32_t target = AdrSatzNrvonMatch(ZielMatch);
    // Both addresses are found before anything is written: a missing target
    // would otherwise leave copied chains behind that nothing links.
    if (source == 0 || target == 0) raiseIoError(Status::Error(err::kBadRecordNumber), "CopyADR");

    // Read by its code: another user's insert or delete since the search
    // would put a neighbour at the number.
    std::string bytes;
    int32_t at = source;
    if (readAddressByKey(master_, QuellMatch, at, bytes) == ByKeyOutcome::KeyGone)
        raiseIoError(Status::Error(err::kBadRecordNumber), "CopyADR");
    bytes.resize(std::size_t(kADRSatzLen), '\0');
    Record work(std::move(bytes));
    work.setText(A::Nr, ZielMatch);
    const std::string& from = QuellMatch;
    const std::string& to = ZielMatch;
    constexpr int16_t kPieces = 1000;
    work.setInt32(A::zAnm.pos, copyChain('T', work.int32(A::zAnm.pos), from, to, kPieces));
    work.setInt32(A::branchesHead.pos, copyChain('b', work.int32(A::branchesHead.pos), from, to, 1));
    work.setInt32(A::contactPersonsHead.pos,
                  copyTableChain('A', 'a', layout::AnspPersSatz::apzAnm, work.int32(A::contactPersonsHead.pos), from,
                                 to));
    work.setInt32(A::furtherAddressesHead.pos,
                  copyChain('W', work.int32(A::furtherAddressesHead.pos), from, to, kAnzWAdr));
    work.setInt32(A::contactsHead.pos, copyTableChain('K', 'k', layout::KontaktSatz::KozAnm,
                                                      work.int32(A::contactsHead.pos), from, to));
    // The target gets no mail-client ids.
    work.setInt32(A::mailIdsHead.pos, 0);

    if (writeAddressByKey(master_, ZielMatch, target, work.bytes()) == ByKeyOutcome::KeyGone)
        raiseIoError(Status::Error(err::kBadRecordNumber), "CopyADR");
    GetIndexADR();
    return target;
}

}  // namespace bau
