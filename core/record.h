#pragma once
// A record: a byte buffer of its file's record length with typed accessors at
// the 1-based byte positions the layouts give. Numbers are little-endian
// images (Integer 2, Long 4, Single 4, Double 8, Currency 8 bytes); Booleans
// are stored as Integer -1/0; text fields are blank-padded and cut on write,
// returned untrimmed on read. Every access is bounds-checked: a field that
// does not lie wholly inside the record raises error 9 and touches nothing,
// so no layout can write past its record.

#include <cstdint>
#include <string>
#include <string_view>

namespace bau {

// One field of a layout: 1-based position and width in bytes.
struct Field {
    int pos;
    int width;
};

class Record {
public:
    Record() = default;
    // A record of the given length, every byte a blank.
    explicit Record(std::size_t length, char fill = ' ') : bytes_(length, fill) {}
    explicit Record(std::string bytes) : bytes_(std::move(bytes)) {}

    std::size_t length() const { return bytes_.size(); }
    const std::string& bytes() const { return bytes_; }
    std::string& bytes() { return bytes_; }

    int16_t int16(int pos) const;
    int32_t int32(int pos) const;
    float single(int pos) const;
    double dbl(int pos) const;
    int64_t currency(int pos) const;  // count of 1/10000
    bool boolean(int pos) const { return int16(pos) != 0; }
    // The field's bytes as stored (untrimmed).
    std::string text(int pos, int width) const;
    std::string text(Field f) const { return text(f.pos, f.width); }

    void setInt16(int pos, int16_t v);
    void setInt32(int pos, int32_t v);
    void setSingle(int pos, float v);
    void setDbl(int pos, double v);
    void setCurrency(int pos, int64_t v);
    void setBoolean(int pos, bool v) { setInt16(pos, v ? -1 : 0); }
    // Blank-padded to the width, cut when longer.
    void setText(int pos, int width, std::string_view v);
    void setText(Field f, std::string_view v) { setText(f.pos, f.width, v); }
    // Fills width bytes from pos with one byte value.
    void fill(int pos, int width, char c);
    void fill(Field f, char c) { fill(f.pos, f.width, c); }

private:
    // Offset of a field that lies inside the record; raises error 9 otherwise.
    std::size_t at(int pos, int width) const;
    std::string bytes_;
};

}  // namespace bau
