/*
 * Builds one window message from the current printer's three names and passes it to the control's
 * sink, discarding the reply.
 */
#include "base/printer_handover.h"

#include "platform/printer/print_output.h"

namespace bau {

void L_DruckerAnControl(MessageSink& Control, int16_t Parameter) {
    const Printer& drucker = currentPrinter();
    WindowMessage m;
    m.message = kPrinterMessage;
    m.wParam = Parameter;
    m.lParamText = drucker.DeviceName() + "," + drucker.DriverName() + "," + drucker.Port();
    (void)Control.SendMessageA(m);
}

}  // namespace bau
