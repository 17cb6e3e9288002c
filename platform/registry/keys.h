#pragma once
// The registry keys of the suite and the names of the values that a fresh
// machine receives. Start-up, the settings and the machine defaults all take
// the key paths from here, so they are known before any setting is read.

namespace bau::regkeys {

// The application title, part of the program key.
inline constexpr char kAppTitel[] = "Tevo Orbitex";
// Settings shared by the suite's programs (glRegCommon).
inline constexpr char kRegCommon[] = "Software\\ING. Tevo - Die Konvela GmbH\\Common";
// This program's settings (glRegProgramm).
inline constexpr char kRegProgramm[] = "Software\\ING. Tevo - Die Konvela GmbH\\Tevo Orbitex\\4.0";

}  // namespace bau::regkeys

// Value names, exactly as stored.
namespace bau::regval {

// Under kRegCommon.
inline constexpr char glAdrPf[] = "glAdrPf";
inline constexpr char glUsr[] = "glUsr";
inline constexpr char glUsrHom[] = "glUsrHom";
inline constexpr char UserHomeFlag[] = "UserHomeFlag";
inline constexpr char MaxLogEntries[] = "MaxLogEntries";

// Under kRegProgramm.
inline constexpr char glPrjPf[] = "glPrjPf";
inline constexpr char glStmPf[] = "glStmPf";
inline constexpr char glExePf[] = "glExePf";
inline constexpr char glExpPf[] = "glExpPf";
inline constexpr char glArchPf[] = "glArchPf";
inline constexpr char glDruDokPf[] = "glDruDokPf";
inline constexpr char glDocVorlPf[] = "glDocVorlPf";
inline constexpr char glABBDat[] = "glABBDat";
// "Länderkennung", written as bytes so that the name does not depend on the
// compiler's execution character set.
inline constexpr char Laenderkennung[] = "L\xE4nderkennung";

}  // namespace bau::regval
