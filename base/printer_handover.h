#pragma once
// Handing the platform's current printer to a control window: the text
// editor that the address search hosts formats its text for the printer it
// is told about. The control receives window messages through its sink.

#include <cstdint>
#include <string>
#include <vector>

namespace bau {

// The message that tells the text editor its printer; lParam is the text
// "device,driver,port" in the single-byte code page.
inline constexpr int32_t kPrinterMessage = 2037;

struct WindowMessage {
    int32_t message = 0;
    int32_t wParam = 0;
    std::string lParamText;
};

// The window of a control as a receiver of messages. The plain sink keeps
// what it received, in order; a control stand-in overrides SendMessageA to
// act on them.
class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual int32_t SendMessageA(const WindowMessage& m) {
        received_.push_back(m);
        return 0;
    }
    const std::vector<WindowMessage>& received() const { return received_; }

private:
    std::vector<WindowMessage> received_;
};

// Sends message 2037 with the given parameter and the current printer's
// device, driver and port joined by ","; the control's answer is not used.
void L_DruckerAnControl(MessageSink& Control, int16_t Parameter);

}  // namespace bau
