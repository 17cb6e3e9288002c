/*
 * Keeps a record's long text in memory beside the list of chain blocks it came from. `load` fills
 * both from a chain head, `assign` replaces the text, and `write` hands text and blocks to the
 * same routine that read them and returns the new head. The key set by `load` or `assign` decides
 * whether a later `write` does anything.
 */
#include "resources/held_text.h"

#include "records/chain_packers.h"
#include "resources/resource_files.h"

#include <algorithm>

namespace bau {

namespace {

constexpr int16_t kFiller = 32;

}  // namespace

// That bounds a text at 10200 characters. Channel and count are looked up at each use, so the
// place can be made before the files are opened.
HeldTextPlace resourceTextPlace(char kind) {
    // Elements 0 to 101: at most 100 chunks of 102 characters.
    return HeldTextPlace{kind, 102, 102, [] () -> const Kanal& { return bmDateien().BMF.kanal; },
                         [] () -> int32_t& { return bmDateien().BMF.Anz; }, false};
}

const std::string& HeldText::load(int32_t head, const std::string& ownerKey, std::string_view key) {
    std::fill(blocks_.begin(), blocks_.end(), 0);
    text_.clear();
    if (head > 0) {
        blocks_[1] = head;
        (void)DB_FolgeText(folgemodus::kLesen, place_.chunk, std::string(1, place_.kind), ownerKey,
                           place_.channel(), place_.count(), blocks_, text_, kFiller);
    }
    loaded_ = text_;
    fromChain_ = true;
    held_ = true;
    key_ = std::string(key);
    return text_;
}

void HeldText::assign(const std::string& text, std::string_view key) {
    if (key_ != key) {
        // A text given for another record than the one read: its chain is new.
        std::fill(blocks_.begin(), blocks_.end(), 0);
        fromChain_ = false;
    }
    text_ = text;
    held_ = true;
    key_ = std::string(key);
}

void HeldText::forget() {
    std::fill(blocks_.begin(), blocks_.end(), 0);
    held_ = false;
    fromChain_ = false;
    key_.clear();
}

HeldText::Written HeldText::write(std::string_view key, const std::string& ownerKey, int32_t& head) {
    if (!belongsTo(key)) return Written::Kept;
    if (place_.skipUnchanged && fromChain_ && text_ == loaded_) return Written::Kept;
    // `DB_FolgeText` can change the text it is given, as `load` relies on; the copy keeps `text_`
    // intact for `loaded_`.
    std::string text = text_;
    const ChainResult r = DB_FolgeText(folgemodus::kSchreiben, place_.chunk, std::string(1, place_.kind), ownerKey,
                                       place_.channel(), place_.count(), blocks_, text, kFiller);
    if (r == ChainResult::TooLong) return Written::TooLong;
    // A chain the user gave up on keeps the stored head.
    if (r != ChainResult::Complete) return Written::Kept;
    head = blocks_[1];
    loaded_ = text_;
    fromChain_ = true;
    return Written::Stored;
}

}  // namespace bau
