/*
 * Turns text numbers into wording through the text service and shows messages whose results are
 * dropped, so no caller learns how a box ended.
 */
#include "records/chain_notices.h"

#include "base/strings.h"
#include "platform/dialog/dialog_host.h"
#include "platform/textservice/textdienst.h"

namespace bau {

std::string chainText(int32_t number) { return textdienst().GetText(number); }

void showReadCheck(const std::string& message) {
    (void)dialogHost().messageBox(message, vbCritical, chainText(chaintext::kFehler));
}

// Unlike the read check, this hands over text numbers, with the trimmed key as the only
// placeholder value.
void showTooLong(const std::string& key) {
    (void)textdienst().MeldungZeigen(chaintext::kHinweis, chaintext::kZuLang, vbCritical, {Trim(key)});
}

}  // namespace bau
