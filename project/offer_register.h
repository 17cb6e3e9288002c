#pragma once
// `ABB`: the public cursor over the company-wide offer register
// "Angebotsbuch.ABB" in the folder `glABBDat` (file kind 20, records of
// `ABBSatz`, data from record 11, sorted by the 16-character key).
//
// Invariants
// - The current record number is a hint, the key is the record's identity:
//   `DBPut` writes through the record layer's by-key write, which finds the
//   key read by the last move under the whole-file lock (at the remembered
//   number, else by a search) and writes nothing when no record holds it
//   any more. Another user's insert before the offer thus never sends an
//   edit onto a neighbour.
// - Keys are stored in upper case. `DBInsertKey` and `Key` (let) upper-case
//   what they are given before they search, so a lookup finds what an
//   insert stored.
// - The record count is read again from the header before every move and
//   search, so inserts of other users are seen.
// - Expected failures are reported through the error object with the source
//   "ABB:<member>" and an empty description; file failures (a lock held by
//   another user's insert: 70) reach the client as AutomationError.

#include "base/basic_types.h"
#include "core/record.h"
#include "records/channels.h"

#include <cstdint>
#include <string>

namespace bau {

class ABB {
public:
    ABB();
    ~ABB();
    ABB(const ABB&) = delete;
    ABB& operator=(const ABB&) = delete;

    void DBOpen();
    void DBInsertKey(std::string& NewABBJahr, std::string& NewABBNr, std::string& NewABBBereich,
                     std::string& NewABBLand);
    void DBPut();
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();

    Integer Eof() const { return eof_; }
    Integer Bof() const { return bof_; }
    Long Anz() const;
    Long Rec() const;
    void setRec(Long v);
    std::string Key() const;
    // The key comes back right-aligned to 16 characters and upper-cased.
    void setKey(std::string& v);

    std::string Bez() const;
    void setBez(const std::string& v);
    std::string Bauh() const;
    void setBauh(const std::string& v);
    std::string Aus() const;
    void setAus(const std::string& v);
    std::string Sach() const;
    void setSach(const std::string& v);
    std::string AAr() const;
    void setAAr(const std::string& v);
    std::string Spa() const;
    void setSpa(const std::string& v);
    std::string Aas_Beschreibung(Integer& Index) const;
    Integer Aas() const;
    void setAas(Integer v);
    std::string APr_Beschreibung(Integer& Index) const;
    Integer APr() const;
    void setAPr(Integer v);
    std::string BrNe_Bezeichnung(Integer& Index) const;
    Integer BrNe() const;
    void setBrNe(Integer v);
    std::string AbO() const;
    void setAbO(const std::string& v);
    std::string AbTag() const;
    void setAbTag(const std::string& v);
    std::string AbZ() const;
    void setAbZ(const std::string& v);
    std::string ErTag() const;
    void setErTag(const std::string& v);
    std::string ErZ() const;
    void setErZ(const std::string& v);
    std::string AbT() const;
    void setAbT(const std::string& v);
    std::string KALK() const;
    void setKALK(const std::string& v);
    std::string Kat() const;
    void setKat(const std::string& v);
    std::string Zuo() const;
    void setZuo(const std::string& v);
    std::string Abg_Bezeichnung(Integer& Index) const;
    Integer Abg() const;
    void setAbg(Integer v);
    double EigPr() const;
    void setEigPr(double v);
    std::string Auftr_Beschreibung(Integer& Index) const;
    Integer Auftr() const;
    void setAuftr(Integer v);
    double AufPr() const;
    void setAufPr(double v);
    std::string Abl() const;
    void setAbl(const std::string& v);
    std::string Edat() const;
    void setEdat(const std::string& v);

private:
    void DBMove();
    bool nachSchluesselLaden(const std::string& schluessel);
    void anzLesen();
    void leeren();
    std::string text(Field f) const { return satz_.text(f); }
    void setText(Field f, const std::string& v) { satz_.setText(f, v); }
    std::string tag(Field f) const;
    void setTag(Field f, const std::string& v);
    std::string zeit(Field f) const;
    void setZeit(Field f, const std::string& v);

    Kanal kanal_;
    std::string datei_;
    Long anz_ = 0;
    Long satzNr_ = 0;
    Integer eof_ = 0;
    Integer bof_ = 0;
    bool wasOpen_ = false;
    Record satz_;
    // The key of the record the last move read: what DBPut looks for.
    std::string key_;
};

}  // namespace bau
