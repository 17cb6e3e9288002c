#pragma once
// `ADR_V3`: the public cursor over the company-wide address master. Each
// object has its own address engine, opened for reading and writing when
// the object is created and closed when it ends.
//
// Invariants
// - The cursor is a record number of the master; the current address is
//   the one the last move loaded. A cursor of 0 means no current address:
//   saving and deleting are refused (99003).
// - Saving and deleting go through the engine by the current match code,
//   so another user's insert or delete before the address cannot send them
//   to another address. A save that cannot be written (master read-only,
//   address gone) is refused before any chain is written.
// - Expected failures are reported through the error object with the
//   source "ADR_V3:<member>" (inserts: "ADR:DBInsertKey") and the member
//   returns normally; file failures reach the client as AutomationError.
//
// The edited person remarks start from the loaded ones, so a save keeps the
// remarks the client did not set again. A master without addresses loads
// nothing (record 2 is the catalogue head).

#include "addresses/adr_engine.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace bau {

enum SuchFenster : int16_t { NummerSuchen = 0, TextSuchen = 1 };

// What the address search dialog answered: whether the user chose an
// address, its record number in the master when the dialog read it, and
// its match code, which identifies it (records shift under other users'
// inserts and deletes).
struct AddressChoice {
    bool ok = false;
    int32_t record = 0;
    std::string match;
};
// The search dialog, shown modally for the key that opens it on its list
// (113) or its search tab (114); the address search dialog
// (search_dialog.h) until another is set.
using AddressSearchDialog = std::function<AddressChoice(int16_t pF2F3Key)>;
void setAddressSearchDialog(AddressSearchDialog dialog);

class ADR_V3 {
public:
    ADR_V3();
    ~ADR_V3();
    ADR_V3(const ADR_V3&) = delete;
    ADR_V3& operator=(const ADR_V3&) = delete;

    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    void DBPut();
    void DBDelete();
    void DBInsertKey(std::string& NewOFANr);
    bool AdresseSuchen(int16_t Suchenfunktion = NummerSuchen);

    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    int32_t Anz();
    int32_t Rec() const;
    void setRec(int32_t v);
    std::string Key() const;
    void setKey(const std::string& v);

    std::string Nr() const;
    std::string KdNr() const;
    void setKdNr(const std::string& v);
    std::string UIDNr() const;
    void setUIDNr(const std::string& v);
    std::string Anr() const;
    void setAnr(const std::string& v);
    std::string Nam1() const;
    void setNam1(const std::string& v);
    std::string Nam2() const;
    void setNam2(const std::string& v);
    std::string Nam3() const;
    void setNam3(const std::string& v);
    std::string Str() const;
    void setStr(const std::string& v);
    std::string pf() const;
    void setpf(const std::string& v);
    std::string PLZ() const;
    void setPLZ(const std::string& v);
    std::string Ort() const;
    void setOrt(const std::string& v);
    std::string Tel1() const;
    void setTel1(const std::string& v);
    std::string Tel2() const;
    void setTel2(const std::string& v);
    std::string Fax() const;
    void setFax(const std::string& v);
    std::string Email() const;
    void setEmail(const std::string& v);
    std::string www() const;
    void setwww(const std::string& v);
    std::string Herold() const;
    void setHerold(const std::string& v);
    std::string KSV() const;
    void setKSV(const std::string& v);
    std::string FBNr() const;
    void setFBNr(const std::string& v);
    std::string LiefNr() const;
    void setLiefNr(const std::string& v);
    std::string ZA() const;
    void setZA(const std::string& v);
    std::string KuKa() const;
    void setKuKa(const std::string& v);
    std::string ReMatch() const;
    void setReMatch(const std::string& v);
    std::string BaNa() const;
    void setBaNa(const std::string& v);
    std::string Blz() const;
    void setBlz(const std::string& v);
    std::string Ktn() const;
    void setKtn(const std::string& v);
    std::string LandID() const;
    void setLandID(const std::string& v);
    std::string Land() const;
    int16_t Bon() const;
    void setBon(int16_t v);
    int16_t QKen() const;
    void setQKen(int16_t v);
    int32_t FGr() const;
    void setFGr(int32_t v);
    int16_t Skonto1Tag() const;
    void setSkonto1Tag(int16_t v);
    int16_t Skonto2Tag() const;
    void setSkonto2Tag(int16_t v);
    int16_t Skonto3Tag() const;
    void setSkonto3Tag(int16_t v);
    double Skonto1Proz() const;
    void setSkonto1Proz(double v);
    double Skonto2Proz() const;
    void setSkonto2Proz(double v);
    double Skonto3Proz() const;
    void setSkonto3Proz(double v);
    std::string KuSeit() const;
    void setKuSeit(const std::string& v);
    int16_t Zuo(int32_t Index) const;
    std::string ADRZuordnungsFile() const;

    // Buffered until DBPut.
    std::string Anm() const { return anm_; }
    void setAnm(const std::string& v) { anm_ = v; }
    std::string BrNr(int32_t Index) const;
    void setBrNr(int32_t Index, const std::string& v);
    std::string AP_Anm(int32_t Index) const;
    void setAP_Anm(int32_t Index, const std::string& v);
    std::string WA_Match(int32_t Index) const;
    void setWA_Match(int32_t Index, const std::string& v);
    std::string WA_Anm(int32_t Index) const;
    void setWA_Anm(int32_t Index, const std::string& v);

    // Contact persons, passed on to the engine.
    std::string AP_Anr(int32_t Index) const;
    void setAP_Anr(int32_t Index, const std::string& v);
    std::string AP_Nam1(int32_t Index) const;
    void setAP_Nam1(int32_t Index, const std::string& v);
    std::string AP_Nam2(int32_t Index) const;
    void setAP_Nam2(int32_t Index, const std::string& v);
    std::string AP_Fkt(int32_t Index) const;
    void setAP_Fkt(int32_t Index, const std::string& v);
    std::string AP_Abt(int32_t Index) const;
    void setAP_Abt(int32_t Index, const std::string& v);
    std::string AP_Tel1(int32_t Index) const;
    void setAP_Tel1(int32_t Index, const std::string& v);
    std::string AP_Tel2(int32_t Index) const;
    void setAP_Tel2(int32_t Index, const std::string& v);
    std::string AP_Email(int32_t Index) const;
    void setAP_Email(int32_t Index, const std::string& v);
    std::string AP_Fax(int32_t Index) const;
    void setAP_Fax(int32_t Index, const std::string& v);
    std::string AP_Sex(int32_t Index) const;
    void setAP_Sex(int32_t Index, const std::string& v);
    std::string AP_Hob(int32_t Index) const;
    void setAP_Hob(int32_t Index, const std::string& v);
    std::string AP_Kenn(int32_t Index) const;
    void setAP_Kenn(int32_t Index, const std::string& v);
    std::string AP_GDat(int32_t Index) const;
    int16_t AP_ZuO(int32_t Index, int32_t Index2) const;
    void setAP_ZuO(int32_t Index, int32_t Index2, int16_t v);

    // Contacts of the last move, read-only.
    int32_t KO_Anz() const { return contactCount_; }
    int16_t KO_Art(int32_t Index) const;
    int16_t KO_nArt(int32_t Index) const;
    int16_t KO_Status(int32_t Index) const;
    std::string KO_Thema(int32_t Index) const;
    std::string KO_Ansp(int32_t Index) const;
    std::string KO_Wer(int32_t Index) const;
    std::string KO_nAnsp(int32_t Index) const;
    std::string KO_Datum(int32_t Index) const;
    std::string KO_Zeit(int32_t Index) const;
    std::string KO_nDatum(int32_t Index) const;
    std::string KO_nZeit(int32_t Index) const;
    std::string KO_Anm(int32_t Index) const;
    // Index 1 to 10: entry Index - 1 of the contact-kind table, so that
    // KO_Arten(k + 1) names the kind KO_Art gives as k.
    std::string KO_Arten(int32_t Index) const;

private:
    void Move();
    // Moves to the address with the (padded) code and loads it; false, the
    // current address kept, when no address holds the code.
    bool moveToKey(const std::string& key);
    // The remark, branches, persons, contacts and further addresses of the
    // engine's current record.
    void loadAround();
    void PufferLeeren();
    // The cursor's buffers emptied; the engine's record stays.
    void clearBuffers();
    void report(int32_t nr, const char* member) const;
    // The value of an indexed member: `fallback`, with error 9 reported, for
    // an index outside 1..max or a table the engine has not loaded.
    template <class T, class F>
    T item(const char* member, int32_t index, int32_t max, T fallback, F&& get) const;
    template <class F>
    void setItem(const char* member, int32_t index, int32_t max, F&& set);

    std::unique_ptr<ADRV3Cls> engine_;
    int32_t first_ = ADRV3Cls::kFirstSatz;
    int32_t cursor_ = 0;
    int32_t count_ = 0;
    bool eof_ = false, bof_ = false;
    std::string anm_;
    ADRV3Cls::BranchRows branches_;   // rows 1..60
    int16_t branchCount_ = 0;
    std::vector<std::string> remarksLoaded_, remarksEdited_;  // 1..100
    ADRV3Cls::FurtherRows further_;   // rows 1..50
    int16_t personCount_ = 0, contactCount_ = 0;
};

}  // namespace bau
