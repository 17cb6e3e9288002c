#include "resources/held_text.h"

#include "records/chain_packers.h"
#include "resources/resource_files.h"

#include <algorithm>

namespace bau {

namespace {

constexpr int16_t kChunk = 102;
constexpr int16_t kFiller = 32;

}  // namespace

const std::string& HeldText::load(int32_t head, const std::string& ownerKey, std::string_view key) {
    std::fill(blocks_.begin(), blocks_.end(), 0);
    text_.clear();
    if (head > 0) {
        BMDatei& bmf = bmDateien().BMF;
        blocks_[1] = head;
        (void)DB_FolgeText(folgemodus::kLesen, kChunk, std::string(1, kind_), ownerKey, bmf.kanal, bmf.Anz, blocks_,
                           text_, kFiller);
    }
    held_ = true;
    key_ = std::string(key);
    return text_;
}

void HeldText::assign(const std::string& text, std::string_view key) {
    text_ = text;
    held_ = true;
    key_ = std::string(key);
}

void HeldText::forget() {
    std::fill(blocks_.begin(), blocks_.end(), 0);
    held_ = false;
    key_.clear();
}

HeldText::Written HeldText::write(std::string_view key, const std::string& ownerKey, int32_t& head) {
    if (!belongsTo(key)) return Written::Kept;
    BMDatei& bmf = bmDateien().BMF;
    std::string text = text_;
    const ChainResult r = DB_FolgeText(folgemodus::kSchreiben, kChunk, std::string(1, kind_), ownerKey, bmf.kanal,
                                       bmf.Anz, blocks_, text, kFiller);
    if (r == ChainResult::TooLong) return Written::TooLong;
    // A chain the user gave up on keeps the stored head.
    if (r != ChainResult::Complete) return Written::Kept;
    head = blocks_[1];
    return Written::Stored;
}

}  // namespace bau
