#pragma once
// The small public classes of the runtime base.
//
// - `QV4`: the paths and recent projects of the settings and the server's
//   version. Creating one runs the start-up; ending one (its last reference
//   released) closes every file of the apartment and empties the channel
//   table, so every channel number still held elsewhere is dead.
// - `TS`: whether the machine runs terminal services, asked anew on each read.
// - `Clipboard`: empties the clipboard or puts a text on it; no start-up.
// - `LeerProzedur0`, `LeerProzedur2`: empty procedures that forms and
//   legends call.
//
// Index arguments are taken by value: the properties never change them.

#include "base/basic_types.h"
#include "base/variant.h"

#include <string>

namespace bau {

class QV4 {
public:
    QV4();
    ~QV4();
    QV4(const QV4&) = delete;
    QV4& operator=(const QV4&) = delete;

    Integer UsrPrjAnz() const;
    // Recent project `Index` (1 to UsrPrjAnz, even when it is empty text).
    // Outside that range: error 9 reported to the error object with the
    // source "QV4:UsrPrj", and empty text. An index from 10 to a UsrPrjAnz
    // above 9 has no entry: error 9 is raised.
    std::string UsrPrj(Integer Index) const;
    std::string UsrHom() const;
    std::string ExePf() const;
    std::string PrjPf() const;
    std::string StmPf() const;
    std::string ArchPf() const;
    std::string TmpPf() const;
    std::string ExpPf() const;
    std::string AdrPf() const;
    std::string AbbPf() const;
    std::string DokVorlPf() const;
    // major.minor.revision in plain decimal ("4.5.12").
    std::string ServerVersion() const;
};

class TS {
public:
    TS();
    // A Boolean Variant: the helper library's answer at the time of the read.
    Variant IsTerminalserver() const;
};

class Clipboard {
public:
    void Clear();
    // Replaces the clipboard's contents with `strText` as plain text.
    void SetText(const std::string& strText);
};

inline void LeerProzedur0() {}
template <class A, class B>
void LeerProzedur2(A&, B&) {}

}  // namespace bau
