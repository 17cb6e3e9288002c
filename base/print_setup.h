#pragma once
// The set-up every printed document of the server gets before it begins:
// the footer and identity values of the job and the bag of print settings,
// handed to the print preview. Stateless: each call reads the settings and
// the project values as they are now, so a setting changed in memory (the
// address import switches `glDrPrj` off) applies to the next document.
// Failures of the print preview pass to the caller.

#include "platform/printer/paginor.h"
#include "platform/printer/property_bag.h"

#include <cstdint>
#include <memory>
#include <string>

namespace bau {

// Passes, in this order: the job value; the project path (only when
// `glDrPrj` is -1 exactly); the footer stamp; the program name; the
// server's version; the installation identifier.
void PP_Einrichten(Paginor_4& druck, int32_t auftrag);

// User, " / ", date, " - ", time -- each part as its flag asks, the
// separators only between parts that are shown.
std::string PP_FussStempel();

// Hands the print-settings bag to the print object.
void PP_EinstellungenAnwenden(Paginor_4& druck, int16_t wasserzeichen);

// A new bag with the seven print settings, in their order.
std::shared_ptr<PropertyBag> PP_DruckEinstellungen(int16_t wasserzeichen);

// The version as the page footer shows it: major, ".", minor with two digits.
std::string printVersionText(int major, int minor);

}  // namespace bau
