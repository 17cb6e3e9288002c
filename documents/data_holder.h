#pragma once
// `DataHolderCls`: an in-memory list of rows shaped like bill-of-quantities
// lines (record kind, level, position number, text, a fixed number of free
// values), addressed by a 1-based index.
//
// Invariants: 0 <= UpperBound <= capacity; capacity grows by 50 rows at a
// time and falls back to 0 only with RemoveAll; every row in use carries
// values 0 to UpperBoundValues, since UpperBoundValues changes only while
// the list is empty. A bad row or value index raises error 9.

#include "base/basic_types.h"
#include "base/variant.h"

#include <string>
#include <vector>

namespace bau {

struct DataHolderZeile {
    std::string Satzart;
    Integer Stufe = 0;
    std::string PosNumber;
    std::string Text;
    std::vector<Variant> Value;  // 0 to UpperBoundValues
};

class DataHolderCls {
public:
    Long Add(const std::string& PosNumber, const std::string& Text, const std::string& Satzart, Integer Stufe);
    void RemoveAll();
    bool RemoveAt(Long lIndex);
    bool SwapElements(Long lIndex1, Long lIndex2);

    Long UpperBound() const { return upperBound_; }
    Long UpperBoundValues() const { return upperBoundValues_; }
    void setUpperBoundValues(Long lValue);
    // Rows kept ready for Add, in steps of 50.
    Long capacity() const { return capacity_; }

    std::string PosNumber(Long Index) const;
    void setPosNumber(Long Index, const std::string& sValue);
    std::string Text(Long Index) const;
    void setText(Long Index, const std::string& sValue);
    std::string Satzart(Long Index) const;
    void setSatzart(Long Index, const std::string& sValue);
    Integer Stufe(Long Index) const;
    void setStufe(Long Index, Integer nValue);
    Variant Value(Long Index, Long ValueIndex) const;
    void setValue(Long Index, Long ValueIndex, const Variant& value);

private:
    static constexpr Long kChunk = 50;
    Long GetNextIndex();
    const DataHolderZeile& row(Long Index) const;
    DataHolderZeile& row(Long Index);
    void checkValueIndex(Long ValueIndex) const;

    // Rows 1 to UpperBound are rows_[0 .. UpperBound - 1].
    std::vector<DataHolderZeile> rows_;
    Long capacity_ = 0;
    Long upperBound_ = 0;
    Long upperBoundValues_ = 5;
};

}  // namespace bau
