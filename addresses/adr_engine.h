#pragma once
// `ADRV3Cls`, the address engine: one object per open address master
// "STAMM___.ADR" (896-byte records from record 3, sorted by the 10-character
// match code, ordinal comparison) with its follow-up file "STAMM___.ADF".
//
// Invariants
// - The match code is the identity of an address. The engine writes and
//   deletes an address only through the record that holds its code at the
//   moment of the write (master_by_key.h); a remembered record number is a
//   starting point, never the target.
// - `Ind` is a cache of the master's record count, refreshed by the members
//   that say so; inserts and deletes of other users show after a refresh.
// - Every chain is written over the blocks it occupied when read last (the
//   engine's block list of its kind); new blocks are appended, none freed.
// - A master that cannot be written (`FileReadOnly`) is found out without
//   writing anything, and no write is attempted on it.
// - Engines of one apartment that open the same master share its channel;
//   the channel is closed when the last of them closes.
// - Members that take a person, contact or assignment index raise error 9
//   to their caller; the public class checks indexes before it calls.
//
// Edge rules of the members: `DeleteADR` refuses record numbers outside 3 to
// the count; `PutAdrBra` refuses more than 60 numbers (error 5); `GetAdrBra`
// looks designations up without adding numbers to the dictionary; `CopyADR`
// finds source and target before it copies a chain. Table chains ("A", "K",
// "W") load at most their table's capacity; a longer chain is reported by
// the chain reader (F005) and loads its first entries.

#include "addresses/country_table.h"
#include "addresses/partner_list.h"
#include "core/document_field.h"
#include "core/record.h"
#include "records/channels.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace bau {

class Paginor_4;

// The caller's two-level list of the assignment categories: a category,
// then its choices under it.
class AssignmentList {
public:
    virtual ~AssignmentList() = default;
    virtual void addCategory(const std::string& name) = 0;
    // Adds a choice under the category `category` (1-based, in the order
    // added); error 9 when there is no such category.
    virtual void addChoice(int32_t category, const std::string& choice) = 0;
};

// The list kept in memory.
class MemoryAssignmentList : public AssignmentList {
public:
    void addCategory(const std::string& name) override;
    void addChoice(int32_t category, const std::string& choice) override;
    std::vector<std::pair<std::string, std::vector<std::string>>> items;
};

// Why the current record cannot be written (see `checkWritable`).
enum class WriteCheck { Writable, ReadOnly, KeyGone, NotOpen };

class ADRV3Cls {
public:
    static constexpr int32_t kADRSatzLen = 896;
    static constexpr int32_t kFirstSatz = 3;
    static constexpr int16_t kAnzAnspPers = 100;
    static constexpr int16_t kAnzKont = 100;
    static constexpr int16_t kAnzWAdr = 50;
    static constexpr int16_t kAnzFreieDruckVars = 19;

    ADRV3Cls();
    ~ADRV3Cls();
    ADRV3Cls(const ADRV3Cls&) = delete;
    ADRV3Cls& operator=(const ADRV3Cls&) = delete;

    // --- The master (engine) ----------------------------------------------
    bool OpenADR(int16_t AccessMode);
    void CloseADR();
    void GetADR(int32_t& SatzNr);
    void PutADR();
    int32_t NewADR(std::string& Match);
    // Removes record DelSaNr (3 to the count only; any other number removes
    // nothing and gives false). Above the count DelSaNr becomes the count.
    bool DeleteADR(int32_t& DelSaNr);
    void LockADR(int32_t SatzNr, std::string& LockFlag);
    void UnLockADR();
    int32_t SucheADR(std::string& MatchCode, int16_t TeilSuche);
    int32_t AdrSatzNrvonMatch(std::string& AdrMatch);
    int32_t AdrSatzNrvonMatchUngefähr(std::string& AdrMatch);
    void GetIndexADR();
    int32_t CopyADR(std::string& QuellMatch, std::string& ZielMatch);
    void InitialisiereADRType();
    int32_t ADRSatzLen() const { return kADRSatzLen; }
    int32_t FirstSatz() const { return kFirstSatz; }
    int32_t Ind() const { return ind_; }
    bool FileReadOnly() const { return fileReadOnly_; }

    // Whether `PutADR` would write the current record now: the master is
    // open and writable and an address holds the current match code.
    WriteCheck checkWritable();
    // Loads the address that holds `match` (10 characters), looked for
    // first at `hint` (a search result); false, the current record kept,
    // when none holds it any longer.
    bool loadByKey(const std::string& match, int32_t hint);
    // The record the current address was read from.
    int32_t recordNumber() const { return satzNr_; }
    // Removes the address that holds `match` (the record `hint` looked at
    // first); false when no address holds it any longer. `Ind` follows.
    bool deleteByKey(const std::string& match, int32_t& hint);
    // The current record's bytes (for tests and the exchange).
    const Record& currentRecord() const { return satz_; }
    // The exchange builds a whole address before it writes any of it: the
    // record is set at once, the master reached for the write by key.
    void setCurrentRecord(const Record& r) {
        satz_ = r;
        satz_.bytes().resize(std::size_t(kADRSatzLen), '\0');
    }
    const Kanal& masterChannel() const { return master_; }
    // The follow-up file "STAMM___.ADF" and its block count, for chains that
    // other members of the suite keep there (the supplier ratings' texts).
    const Kanal& followChannel() const { return follow_; }
    int32_t& followCount() { return followCount_; }
    const std::string& masterPath() const { return masterPath_; }

    // --- Fields of the current record ---------------------------------------
    std::string Nr() const;
    void setNr(const std::string& v);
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
    std::string Kenn_PLZ() const;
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
    int16_t Bon() const;
    void setBon(int16_t v);
    int32_t FGr() const;
    void setFGr(int32_t v);
    int16_t QKen() const;
    void setQKen(int16_t v);
    int16_t PrFl() const;
    void setPrFl(int16_t v);
    int16_t s1t() const;
    void sets1t(int16_t v);
    int16_t s2t() const;
    void sets2t(int16_t v);
    int16_t s3t() const;
    void sets3t(int16_t v);
    double s1p() const;
    void sets1p(double v);
    double s2p() const;
    void sets2p(double v);
    double s3p() const;
    void sets3p(double v);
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
    std::string LiefNr() const;
    void setLiefNr(const std::string& v);
    std::string KdSeit() const;
    void setKdSeit(const std::string& v);
    void setKdSeitAsLong(int32_t v);
    std::string MtgNr() const;
    void setMtgNr(const std::string& v);
    std::string KoStNr() const;
    void setKoStNr(const std::string& v);
    std::string LockFlg() const;
    void setLockFlg(const std::string& v);
    int16_t Zuo(int32_t i) const;
    void setZuo(int32_t i, int16_t v);
    int16_t AdrArt() const;
    void setAdrArt(int16_t v);
    int16_t ExpOutL() const;
    void setExpOutL(int16_t v);
    int16_t ImpOutL() const;
    void setImpOutL(int16_t v);
    std::string LndKen() const;
    void setLndKen(const std::string& v);
    int32_t zAnm() const;

    // The remark of the address (chain "T").
    void DimAnmTxtPtr();
    std::string AnmTxt();
    void setAnmTxt(const std::string& text);

    // --- Branches and the branch catalogue ---------------------------------
    // `AdrBra`[i] (i from 1, element 0 unused) = {number, designation}.
    using BranchRows = std::vector<std::array<std::string, 2>>;
    // `Branchen`[i] (i from 1) = {number, designation, text}.
    using CatalogueRows = std::vector<std::array<std::string, 3>>;
    void GetAdrBra(BranchRows& AdrBra, int16_t& AnzahlBranchen);
    void DimAdrBraPtr();
    // `AdrBra`[1..60] (element 0 unused); more than 60 numbers raise error 5
    // and write nothing.
    void PutAdrBra(const std::vector<std::string>& AdrBra);
    void GetBRA(CatalogueRows& Branchen);
    void PutBRA(const CatalogueRows& Branchen);
    void BRAVerzInit();
    std::string GetBrBez(const std::string& BrNr) const;
    void GetBrNrBez(BranchRows& Branchen) const;
    void OutlookID(int16_t Aktion, std::string& ids);

    // --- Free print variables ----------------------------------------------
    // Rows 1..19 (element 0 unused).
    void InitFreieDruckVars(std::vector<DokFeld>& FDArray) const;
    int16_t AnzFreieDruckVars() const { return kAnzFreieDruckVars; }

    // --- Contact persons ------------------------------------------------------
    void GetAnspPers(int16_t& AnzAnsP);
    void DimAnspPers();
    // Entry i (1 to 100) of the contact-person table as stored; error 9
    // outside or before the table is set up.
    Record& personEntry(int32_t i) { return person(i); }
    void PutAnspPers();
    int16_t pAnzAnspPers() const { return kAnzAnspPers; }
    std::string apAnr(int32_t i) const;
    void setapAnr(int32_t i, const std::string& v);
    std::string apNam1(int32_t i) const;
    void setapNam1(int32_t i, const std::string& v);
    std::string apNam2(int32_t i) const;
    void setapNam2(int32_t i, const std::string& v);
    std::string apFkt(int32_t i) const;
    void setapFkt(int32_t i, const std::string& v);
    std::string apAbt(int32_t i) const;
    void setapAbt(int32_t i, const std::string& v);
    std::string apTel1(int32_t i) const;
    void setapTel1(int32_t i, const std::string& v);
    std::string apTel2(int32_t i) const;
    void setapTel2(int32_t i, const std::string& v);
    std::string apEmail(int32_t i) const;
    void setapEmail(int32_t i, const std::string& v);
    std::string apFax(int32_t i) const;
    void setapFax(int32_t i, const std::string& v);
    std::string apSex(int32_t i) const;
    void setapSex(int32_t i, const std::string& v);
    std::string apHob(int32_t i) const;
    void setapHob(int32_t i, const std::string& v);
    std::string apKenn(int32_t i) const;
    void setapKenn(int32_t i, const std::string& v);
    std::string apGDat(int32_t i) const;
    void setapGDat(int32_t i, const std::string& v);
    int16_t apZuo(int32_t i, int16_t z) const;
    void setapZuo(int32_t i, int16_t z, int16_t v);
    int32_t apzAnm(int32_t i) const;
    void setapzAnm(int32_t i, int32_t v);
    void apAnmTxt(int16_t Aktion, int32_t& apzAnm, std::string& Text);
    static std::string AnspPersLogik(const std::string& sex);
    static std::string AnspPersLogik_2(const std::string& sex);

    // --- Further addresses ----------------------------------------------------
    // `wAdr`[i] (i from 1) = {match code, remark}.
    using FurtherRows = std::vector<std::array<std::string, 2>>;
    void GetwAdr(FurtherRows& wAdr);
    // A fresh block list: the next `PutwAdr` writes into new blocks.
    void DimwAdrPtr() { blocksW_.assign(std::size_t(kAnzWAdr) + 2, 0); }
    void PutwAdr(const FurtherRows& wAdr);
    // `wAdr`[1..3] = name, postal code, town (element 0 unused).
    void wAdrBez(const std::string& AdrMatch, std::vector<std::string>& wAdr);
    int16_t pAnzWAdr() const { return kAnzWAdr; }

    // --- Contacts ---------------------------------------------------------------
    void GetKont(int16_t& AnzKont);
    // 100 empty contacts, and a fresh block list: the next `PutKont` writes
    // into new blocks.
    void DimKont();
    void PutKont();
    Record& contactEntry(int32_t i) { return contact(i); }
    int16_t pAnzKont() const { return kAnzKont; }
    std::string KontaktArten(int16_t index) const;
    std::string KontaktStatus(int16_t index) const;
    std::string koThem(int32_t i) const;
    void setkoThem(int32_t i, const std::string& v);
    std::string koAnsp(int32_t i) const;
    void setkoAnsp(int32_t i, const std::string& v);
    std::string koWer(int32_t i) const;
    void setkoWer(int32_t i, const std::string& v);
    std::string konxtAnsp(int32_t i) const;
    void setkonxtAnsp(int32_t i, const std::string& v);
    std::string koDat(int32_t i) const;
    void setkoDat(int32_t i, const std::string& v);
    std::string konxtD(int32_t i) const;
    void setkonxtD(int32_t i, const std::string& v);
    std::string koZeit(int32_t i) const;
    void setkoZeit(int32_t i, const std::string& v);
    std::string konxtZ(int32_t i) const;
    void setkonxtZ(int32_t i, const std::string& v);
    int16_t koArt(int32_t i) const;
    void setkoArt(int32_t i, int16_t v);
    int16_t konxtArt(int32_t i) const;
    void setkonxtArt(int32_t i, int16_t v);
    int16_t koStat(int32_t i) const;
    void setkoStat(int32_t i, int16_t v);
    int32_t KozAnm(int32_t i) const;
    void setKozAnm(int32_t i, int32_t v);
    void KoAnmTxt(int16_t Aktion, int32_t& KozAnm, std::string& Text);

    // --- Assignment categories ----------------------------------------------
    const std::string& ZuordIniFile() const { return zuordIniFile_; }
    // `ZuOrdBez`[1..n] (element 0 unused).
    int16_t GetZuordBez(const std::string& Section, std::vector<std::string>& ZuOrdBez);
    // `ZuWahl`[1..k] (element 0 unused); a category without choices gives
    // only element 0.
    void GetZuordWahl(const std::string& Section, const std::string& ZuBez, std::vector<std::string>& ZuWahl);
    void GetZuordTab(const std::string& Section, AssignmentList& SmartUI);
    void TestAdr() {}

    // --- Country table ---------------------------------------------------------
    void GetLänderCodeTabelle(int16_t Aktion, Variant& LndCodTab) const {
        countries_.GetLänderCodeTabelle(Aktion, LndCodTab);
    }
    std::string GetLänderCodeName(int16_t Aktion, const std::string& ID) const {
        return countries_.GetLänderCodeName(Aktion, ID);
    }
    std::string GetLänderIDName(const std::string& Name) const { return countries_.GetLänderIDName(Name); }
    void KonvertLänderCode();

    // --- Partner list ------------------------------------------------------------
    // (0 to n, 1 to 3): row i holds `Nr`, `Company`, `Name` of partner i;
    // row 0 stays Empty.
    void GetAllPartners(Variant& Partners) const;
    // The `Company` of the first partner whose number begins a branch number
    // of the current address; partners with an empty number match nothing.
    std::string GetPartnerFromMatch();
    // Removes the partner's branches from the current address when it had
    // no contact with the partner after the partner's date in the table,
    // with one protocol line on the preview.
    void WartePartner_Branchen(const Variant& Partner_Datum, Paginor_4& PP);
    const std::optional<std::vector<PartnerRow>>& partnerList() const { return partners_; }

private:
    // The master's count as the file holds it (records/held_count.h).
    int32_t heldMasterCount();
    void PartnerListeLaden();
    static int32_t PartnerDatumSuchen(const Variant& Partner_Datum, const std::string& company);
    std::string PartnerNrSuchen(const std::string& company) const;

    // The 10-character match code of the current record: the owner key of
    // its chains.
    std::string ownerKey() const;
    std::string text(Field f) const;
    void setText(Field f, const std::string& v);
    // Reads the chain of kind `kind` and owner `key` ("" for the catalogue)
    // at Bloecke[1] with room for `capacity` chunks into chunks[1..n]. A
    // longer chain gives its first `capacity` chunks, reported as damaged.
    int16_t readChain(char kind, const std::string& key, std::vector<int32_t>& Bloecke, std::size_t capacity,
                      std::vector<std::string>& chunks);
    // Writes chunks[1..n] over Bloecke; the new head.
    int32_t writeChain(char kind, const std::string& key, std::vector<int32_t>& Bloecke,
                       std::vector<std::string>& chunks, int16_t n);
    // A long text of the current address: Aktion 1 reads the chain at
    // Bloecke[1] (a fresh list), Aktion 2 writes over the list.
    void longText(char kind, const char* member, int16_t Aktion, std::vector<int32_t>& Bloecke, int32_t& head, std::string& Text);
    // A copy of the chain at `head` for the target key; its head.
    int32_t copyChain(char kind, int32_t head, const std::string& sourceKey, const std::string& targetKey,
                      int16_t capacity);
    // A copy of a table chain ("A", "K") whose entries head remark chains
    // at `remarkField`, the remarks copied too.
    int32_t copyTableChain(char kind, char remarkKind, Field remarkField, int32_t head,
                           const std::string& sourceKey, const std::string& targetKey);
    int32_t head(Field f) const { return satz_.int32(f.pos); }
    void setHead(Field f, int32_t v) { satz_.setInt32(f.pos, v); }
    Record& person(int32_t i);
    const Record& person(int32_t i) const;
    Record& contact(int32_t i);
    const Record& contact(int32_t i) const;
    int16_t assignmentLines(const std::string& Section, bool countTested);
    std::vector<std::string> assignmentLine(const std::string& Section, int16_t line) const;
    void dictionaryAdd(const std::string& key, const std::string& value);
    const std::string* dictionaryFind(const std::string& key) const;

    std::string masterPath_, followPath_, zuordIniFile_;
    Kanal master_, follow_;
    int32_t ind_ = 0;
    int32_t followCount_ = 0;
    bool masterWasOpen_ = false, followWasOpen_ = false;
    bool fileReadOnly_ = false;
    Record satz_;
    int32_t satzNr_ = 0;  // the record the current address was read from

    // Block lists of the chains read or written last; empty: never set up.
    std::vector<int32_t> blocksT_, blocksb_, blocksB_, blocksA_, blocksa_, blocksW_, blocksK_, blocksk_, blockss_;

    std::vector<std::pair<std::string, std::string>> branches_;  // insertion order
    std::array<std::string, 10> kontaktArten_;
    std::array<std::string, 6> kontaktStatus_;
    CountryTable countries_;
    std::optional<std::vector<PartnerRow>> partners_;
    std::vector<Record> persons_;   // empty until the first GetAnspPers/DimAnspPers
    std::vector<Record> contacts_;  // empty until the first GetKont
};

}  // namespace bau
