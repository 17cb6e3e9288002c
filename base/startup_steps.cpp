#include "base/startup_steps.h"

// G_InitZeichen is defined with the input fields (input_charsets.cpp),
// L_Skalierung with the form scaling (form_scaling.cpp).
