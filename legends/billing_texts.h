#pragma once
// The literal parts of the billing legends' captions, in one place: the
// ones holding umlauts or ß are Windows-1252 bytes written out, so a
// compiler without the execution charset reads the same bytes.

namespace bau::legenden::texte {

// The text measured for the line height: "Äg".
inline constexpr const char* kMessText = "\xC4g";

// "KO_Liste_ARGE": the joint venture's invoice number and its columns.
inline constexpr const char* kArgeRechNr = "Rech.Nr. an ARGE";
inline constexpr const char* kArgeNachlass = "ARGE Nachla\xDF";  // "ARGE Nachlaß"
inline constexpr const char* kArgeMwstProzent = "ARGE Mwst in %";
inline constexpr const char* kArgeNetto = "ARGE Netto";
inline constexpr const char* kArgeMwst = "ARGE Mwst";
inline constexpr const char* kArgeBrutto = "ARGE Brutto";

// "Leg_MgArVgl": the difference columns.
inline constexpr const char* kPlusMinus = "+/- ";
inline constexpr const char* kPlusMinusProzent = "+/- %";

// The measurement-sheet footer: the blank date to fill in by hand.
inline constexpr const char* kDatumMaske = " _ _ . _ _ . _ _ _ _";

}  // namespace bau::legenden::texte
