/*
 * Keeps the row vector and the counters beside it in step, turning 1-based indexes into vector
 * positions. Rows enter through Add, which gets a slot from GetNextIndex and fills it; the field
 * accessors then go through row() for the range check, and the value accessors add
 * checkValueIndex. The number of values per row has to be settled before the first Add or after a
 * RemoveAll.
 */
#include "documents/data_holder.h"

#include "core/automation_error.h"
#include "core/status.h"

#include <utility>

namespace bau {

namespace {
constexpr const char* kSource = "DataHolderCls";

[[noreturn]] void raise(int32_t number) { throw AutomationError(number, kSource, errorText(number)); }
}  // namespace

// With 50 rows in use and a capacity of 50, the next call raises the capacity to 100 and returns
// 51. The new row is the last one, so Add can fill it through back().
Long DataHolderCls::GetNextIndex() {
    // The capacity grows by a chunk as the holder's callers see it; the
    // vector underneath grows geometrically, so adding stays linear.
    if (upperBound_ == capacity_) capacity_ += kChunk;
    rows_.emplace_back();
    return ++upperBound_;
}

Long DataHolderCls::Add(const std::string& PosNumber, const std::string& Text, const std::string& Satzart,
                        Integer Stufe) {
    Long index = GetNextIndex();
    DataHolderZeile& r = rows_.back();
    r.PosNumber = PosNumber;
    r.Text = Text;
    r.Satzart = Satzart;
    r.Stufe = Stufe;
    // One slot more than the bound lets a value index serve as the vector position without an
    // offset: a bound of 5 gives positions 0 to 5.
    r.Value.assign(std::size_t(upperBoundValues_) + 1, Variant());
    return index;
}

void DataHolderCls::RemoveAll() {
    rows_.clear();
    rows_.shrink_to_fit();
    capacity_ = 0;
    upperBound_ = 0;
}

bool DataHolderCls::RemoveAt(Long lIndex) {
    if (capacity_ == 0 || lIndex < 1 || lIndex > upperBound_) return false;
    // Later rows move down one place, so an index above lIndex that a caller still holds now names
    // a different row.
    rows_.erase(rows_.begin() + (lIndex - 1));
    --upperBound_;
    return true;
}

// Two equal indexes give false, even when the row exists.
bool DataHolderCls::SwapElements(Long lIndex1, Long lIndex2) {
    if (lIndex1 < 1 || lIndex1 > upperBound_ || lIndex2 < 1 || lIndex2 > upperBound_ || lIndex1 == lIndex2)
        return false;
    std::swap(rows_[std::size_t(lIndex1 - 1)], rows_[std::size_t(lIndex2 - 1)]);
    return true;
}

void DataHolderCls::setUpperBoundValues(Long lValue) {
    // Rows already added have vectors sized for the old bound; a higher one would let
    // checkValueIndex pass positions they lack.
    if (upperBound_ > 0) raise(5);
    if (lValue <= 0) raise(9);
    upperBoundValues_ = lValue;
}

const DataHolderZeile& DataHolderCls::row(Long Index) const {
    if (Index < 1 || Index > upperBound_) raise(9);
    return rows_[std::size_t(Index - 1)];
}

DataHolderZeile& DataHolderCls::row(Long Index) {
    // as_const selects the const overload with its range check; without it this method would call
    // itself endlessly.
    return const_cast<DataHolderZeile&>(std::as_const(*this).row(Index));
}

void DataHolderCls::checkValueIndex(Long ValueIndex) const {
    if (ValueIndex < 1 || ValueIndex > upperBoundValues_) raise(9);
}

std::string DataHolderCls::PosNumber(Long Index) const { return row(Index).PosNumber; }
void DataHolderCls::setPosNumber(Long Index, const std::string& sValue) { row(Index).PosNumber = sValue; }
std::string DataHolderCls::Text(Long Index) const { return row(Index).Text; }
void DataHolderCls::setText(Long Index, const std::string& sValue) { row(Index).Text = sValue; }
std::string DataHolderCls::Satzart(Long Index) const { return row(Index).Satzart; }
void DataHolderCls::setSatzart(Long Index, const std::string& sValue) { row(Index).Satzart = sValue; }
Integer DataHolderCls::Stufe(Long Index) const { return row(Index).Stufe; }
void DataHolderCls::setStufe(Long Index, Integer nValue) { row(Index).Stufe = nValue; }

Variant DataHolderCls::Value(Long Index, Long ValueIndex) const {
    const DataHolderZeile& r = row(Index);
    checkValueIndex(ValueIndex);
    return r.Value[std::size_t(ValueIndex)];
}

void DataHolderCls::setValue(Long Index, Long ValueIndex, const Variant& value) {
    DataHolderZeile& r = row(Index);
    checkValueIndex(ValueIndex);
    r.Value[std::size_t(ValueIndex)] = value;
}

}  // namespace bau
