#pragma once
// What the workbook reader program tells the server through its standard
// output: the sheet names of one workbook and the cells of every sheet,
// read in one go (the library takes in the whole workbook to list it). The
// program writes it (StreamWriter); the server reads it (readReaderStream)
// and trusts nothing in it: a reader the library broke may write anything,
// so every count, length and place is held to the format's limits and
// every cell to its sheet, row by row.
//
// Little-endian, in this order:
//   "BXLS" 2                         the format and its version
//   'W' count(u32) { text }          the sheet names
//   count times, one for each sheet in order:
//     'S' rows(u32) cols(u32) { cell } 'E'   its cells row by row, inside
//                                    rows x cols; or 'X' code: the sheet
//                                    cannot be read
//   'Z'                              all is said
// 'X' code in place of 'W' ends the stream: the workbook cannot be read.
// code: kUnreadable, or kNoMemory where the reader ran out of memory.
// text: length(u32) UTF-8
// cell: 'N' row(u32) col(u16) double(8 bytes)
//       'T' row(u32) col(u16) text
//       'D' row(u32) col(u16) year(u16) month(u8) day(u8)
//
// The writer is header-only: the program holds nothing of the server but
// this file and the compound-file check. The server's side is
// platform/workbook/reader_process.h.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unistd.h>

namespace bau::reader_stream {

inline constexpr char kMagic[5] = {'B', 'X', 'L', 'S', 2};
inline constexpr char kNames = 'W', kRefused = 'X', kSheet = 'S', kSheetEnd = 'E', kEnd = 'Z';
inline constexpr char kNumber = 'N', kText = 'T', kDate = 'D';
// The codes after kRefused.
inline constexpr uint8_t kUnreadable = 1, kNoMemory = 2;
// A sheet name or cell text longer than this is no library's output: the
// binary format counts a text's characters in 16 bits, each at most three
// bytes of UTF-8 (a pair of surrogates makes four bytes of two characters).
inline constexpr uint32_t kMaxTextBytes = 3 * 65535;
inline constexpr uint32_t kMaxSheets = 65536;

// Collects the stream and hands it to a file descriptor in large pieces.
class StreamWriter {
public:
    explicit StreamWriter(int fd) : fd_(fd) { bytes(kMagic, sizeof kMagic); }
    ~StreamWriter() { (void)flush(); }
    StreamWriter(const StreamWriter&) = delete;
    StreamWriter& operator=(const StreamWriter&) = delete;

    void tag(char t) { bytes(&t, 1); }
    void u8(uint8_t v) { bytes(reinterpret_cast<const char*>(&v), 1); }
    void u16(uint16_t v) { little(v, 2); }
    void u32(uint32_t v) { little(v, 4); }
    void number(double v) {
        uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        little(bits, 8);
    }
    void text(std::string_view t) {
        u32(uint32_t(t.size()));
        bytes(t.data(), t.size());
    }
    // False when the reading end is gone.
    bool flush() {
        for (std::size_t done = 0; done < buffer_.size();) {
            const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += std::size_t(n);
        }
        buffer_.clear();
        return true;
    }

private:
    void little(uint64_t v, int width) {
        char b[8];
        for (int i = 0; i < width; ++i) b[i] = char(v >> (8 * i));
        bytes(b, std::size_t(width));
    }
    void bytes(const char* p, std::size_t n) {
        buffer_.append(p, n);
        if (buffer_.size() >= kPiece) (void)flush();
    }

    static constexpr std::size_t kPiece = 1 << 16;
    int fd_;
    std::string buffer_;
};

}  // namespace bau::reader_stream
