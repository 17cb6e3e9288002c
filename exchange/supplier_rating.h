#pragma once
// Supplier ratings: up to 50 per project (chain "l" of the project's ".PLT",
// head in ".PLV" record 6), centrally in "STAMM___.ADB" (kind 52, sorted by
// match code, site and trade) with their texts as chain "L" of the address
// follow-up file, the criteria of "ADRKriterien.INI", the import of rating
// workbooks and the rating list of one address. The object lives beside an
// address engine (`ADRV3Cls`) whose follow-up file holds the central texts;
// the engine knows nothing of it.
//
// Invariants
// - The project table is written only to the files it was read from:
//   `PutLiefBeuProj` refuses (9) a table that no `GetLiefBeuProj` read
//   through the channels open now, and a count outside 0 to 50, before it
//   writes anything.
// - Chain "l" is written over the blocks of the last read, new blocks
//   appended; its head in ".PLV" is written only after the whole chain was.
// - A central rating is written and deleted by its 68-character key
//   (records/by_key.h), never at a number found earlier: another user's
//   insert or delete may have shifted it. A delete takes the number the
//   last rating list showed and deletes the rating shown under it.
// - The import closes "STAMM___.ADB" on every way out.

#include "addresses/adr_engine.h"
#include "base/variant.h"
#include "core/record.h"
#include "records/channels.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace bau {

class GridModel;

class SupplierRatings {
public:
    static constexpr int16_t kAnzBeurteilungen = 50;
    static constexpr int16_t kAnzNoten = 10;

    explicit SupplierRatings(ADRV3Cls& engine);
    ~SupplierRatings();
    SupplierRatings(const SupplierRatings&) = delete;
    SupplierRatings& operator=(const SupplierRatings&) = delete;

    // --- Ratings of the open project ------------------------------------------
    void OpenLiefBeuProj();
    void GetLiefBeuProj();
    void PutLiefBeuProj();
    void CloseLiefBeuProj();
    int16_t AnzLiefBeuProj() const { return anz_; }
    void setAnzLiefBeuProj(int16_t v) { anz_ = v; }

    // Fields of rating i (1 to 50, else error 9): texts without trailing
    // blanks, set left-aligned and cut or padded; dates as "dd.mm.yyyy".
    std::string AdrMatch(int16_t i) const;
    void setAdrMatch(int16_t i, const std::string& v);
    std::string Baust(int16_t i) const;
    void setBaust(int16_t i, const std::string& v);
    std::string Gew(int16_t i) const;
    void setGew(int16_t i, const std::string& v);
    std::string SubBL(int16_t i) const;
    void setSubBL(int16_t i, const std::string& v);
    std::string SubPol(int16_t i) const;
    void setSubPol(int16_t i, const std::string& v);
    std::string EigBL(int16_t i) const;
    void setEigBL(int16_t i, const std::string& v);
    std::string EigOBL(int16_t i) const;
    void setEigOBL(int16_t i, const std::string& v);
    std::string eUser(int16_t i) const;
    void seteUser(int16_t i, const std::string& v);
    std::string uUser(int16_t i) const;
    void setuUser(int16_t i, const std::string& v);
    std::string LstEdtUser(int16_t i) const;
    void setLstEdtUser(int16_t i, const std::string& v);
    std::string Edat(int16_t i) const;
    void setEdat(int16_t i, const std::string& v);
    std::string uDat(int16_t i) const;
    void setuDat(int16_t i, const std::string& v);
    std::string LstEdtDat(int16_t i) const;
    void setLstEdtDat(int16_t i, const std::string& v);
    // Marks are stored times 100, halves to the even neighbour; beyond an
    // Integer error 6.
    float Note(int16_t i, int16_t n) const;
    void setNote(int16_t i, int16_t n, float v);
    float GesNote(int16_t i) const;
    void setGesNote(int16_t i, float v);
    std::string LiefBeurtText(int16_t i) const;
    void setLiefBeurtText(int16_t i, const std::string& v);

    // The stored form of rating i (the central file's 244 bytes).
    const Record& rating(int16_t i) const;

    // --- The central file and the criteria ---------------------------------------
    void OpenLiefBeuAdr();
    void CloseLiefBeuAdr();
    // Deletes the rating the last rating list showed under record `SaNr`
    // (found again by its key). Refused (99003, reported): a number outside
    // 2 to the file's count, or one the last list did not show.
    void LiefBeurtAdrDel(int32_t& SaNr);
    void GetLiefBeuKritTab(Variant& KritTab);
    const Kanal& adbChannel() const { return adb_; }
    int32_t adbCount() const { return adbAnz_; }
    std::string adbPath() const;

    // --- Workbooks and the rating list -----------------------------------------
    void LiefBeurtAdrImport(GridModel& SS);
    void LiefBeurtAdrToSS(GridModel& SS, const std::string& AktMatch);

private:
    Record& entry(int16_t i, const char* member);
    const Record& entry(int16_t i, const char* member) const;
    std::string field(int16_t i, Field f, const char* member) const;
    void setField(int16_t i, Field f, const std::string& v, const char* member);
    std::string dateField(int16_t i, Field f, const char* member) const;
    void setDateField(int16_t i, Field f, const std::string& v, const char* member);
    void loadRating(int16_t i, const std::vector<std::string>& chunks, int16_t n);
    std::array<std::string, 3> ratingEntries(int16_t i) const;
    void importRow(GridModel& SS, int32_t row);
    int32_t writeCentralText(const std::string& match, std::vector<int32_t>& blocks, const std::string& text);

    ADRV3Cls& engine_;

    // The project's files.
    Kanal plv_, plt_;
    int32_t plvAnz_ = 0, pltAnz_ = 0;
    bool plvWasOpen_ = false, pltWasOpen_ = false;
    // The table and where it was read from.
    int16_t anz_ = 0;
    std::array<Record, kAnzBeurteilungen + 1> table_;
    std::array<std::string, kAnzBeurteilungen + 1> texts_;
    std::array<std::vector<int32_t>, kAnzBeurteilungen + 1> textBlocks_;
    std::vector<int32_t> blocksL_;
    bool loaded_ = false;
    Kanal loadedPlv_, loadedPlt_;

    // The central file.
    Kanal adb_;
    int32_t adbAnz_ = 0;
    bool adbWasOpen_ = false;
    // What the last rating list showed: record number -> key.
    std::map<int32_t, std::string> listed_;
};

}  // namespace bau
