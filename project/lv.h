#pragma once
// The public class `LV`: the client's cursor over the bill of quantities
// ".PLV" (records 41 to `LetzterSatz`, one `LVSatz` per line of the bill).
// It moves by record number or by position number, shows every field of
// the current record, buffers changed texts until `DBPut`, writes the
// record back with its texts, calculation sheet and apportionment record,
// inserts a position at its sorted place and deletes one.
//
// Invariants
// - All `LV` objects of an apartment share one record buffer (lv_state.h):
//   the record the last move of any of them read. Field lets change that
//   buffer; the texts L, K, N and the second-language texts are each
//   object's own.
// - The key (the position number, upper case) is a record's identity; the
//   record number is a cache. `DBPut` and `DBDelete` find the record by its
//   key under the whole-file lock and follow it when another user's insert
//   or delete moved it; a position another user deleted is reported (99003)
//   and nothing is written.
// - `DBPut` writes the shared buffer only when it was read from this
//   object's current record (and key); otherwise it reports 99003 and
//   writes nothing, so one object's move never puts another position's
//   fields and sheet over its own.
// - A text the chain layer could not write, or refused as too long, keeps
//   the position's old head (and so its old text).
// - The calculation sheet, the gap fill-ins of the long text and the totals
//   are reached through lv_hooks.h.
//
// Expected failures are reported to the error object (number, "LV:<member>",
// empty description) and the member returns; file errors of record reads and
// writes reach the caller as AutomationError.

#include "base/variant.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bau {

class LV {
public:
    LV();

    void DBInit();
    void DBPut();
    void DBDelete();
    void DBInsertKey(std::string& NewLVNr);
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();

    int16_t Eof() const { return eof_; }
    int16_t BOF() const { return bof_; }
    int32_t Anz() const;
    int32_t Rec() const;
    void setRec(int32_t v);
    std::string Key() const;
    void setKey(const std::string& v);

    std::string SaA() const;
    void setSaA(const std::string& v);
    std::string PNr() const;
    std::string KTx() const;
    void setKTx(const std::string& v);
    std::string PoA() const;
    void setPoA(const std::string& v);
    std::string Zkz() const;
    void setZkz(const std::string& v);
    std::string AKz() const;
    void setAKz(const std::string& v);
    std::string EH() const;
    void setEH(const std::string& v);
    std::string IGr() const;
    void setIGr(const std::string& v);

    double LvM() const;
    void setLvM(double v);
    double ArM() const;
    void setArM(double v);
    double KArM() const;
    void setKArM(double v);
    double Pm1() const;
    void setPm1(double v);
    double Pm2() const;
    void setPm2(double v);
    double Pm3() const;
    void setPm3(double v);
    double Pm4() const;
    void setPm4(double v);
    double EP1() const;
    void setEP1(double v);
    double EP2() const;
    void setEP2(double v);
    double EP3() const;
    void setEP3(double v);
    double EP4() const;
    void setEP4(double v);
    double EP() const;
    void setEP(double v);
    double EP_Geschuetzt() const;
    void setEP_Geschuetzt(double v);
    double KA_Geschuetzt() const;
    void setKA_Geschuetzt(double v);
    int16_t EP_Auswerfen() const;
    double Kos() const;
    double StS() const;

    Variant LB_Sachgebiet() const;
    void setLB_Sachgebiet(const Variant& v);
    Variant LB_Version() const;
    void setLB_Version(const Variant& v);
    Variant LB_Datum() const;
    void setLB_Datum(const Variant& v);
    Variant LB_Nummer() const;
    void setLB_Nummer(const Variant& v);
    Variant HKZ() const;
    void setHKZ(const Variant& v);
    Variant Mark() const;
    // The caller's value receives the trimmed upper-case form.
    void setMark(Variant& v);
    Variant ZA() const;
    void setZA(const Variant& v);

    std::string LTxt();
    void setLTxt(const std::string& v);
    std::string ErwKTxt();
    void setErwKTxt(const std::string& v);
    std::string Notiz();
    void setNotiz(const std::string& v);
    void setLueckenAufl(const std::string& v);

    // The second-language texts: a "|" in the short text or the unit is
    // refused (error 5), because it separates the three texts in their chain.
    std::string KTxt_ZweitSprache() const { return zKurz_; }
    void setKTxt_ZweitSprache(const std::string& v);
    std::string LTxt_ZweitSprache() const { return zLang_; }
    void setLTxt_ZweitSprache(const std::string& v) { zLang_ = v; }
    std::string EH_ZweitSprache() const { return zEinheit_; }
    void setEH_ZweitSprache(const std::string& v);

    // The totals over the whole bill (the totals hook of lv_hooks.h).
    void SummenRechnen(std::vector<double>& LVSumMitZuNa, std::vector<double>& LVSumOhneZuNa, double& LVEnthZuNa,
                       double* LVKostenGesamt = nullptr, double* LVStundenGesamt = nullptr,
                       Variant* Varinate = nullptr, Variant* Zuord = nullptr, Variant* Aktion = nullptr);

private:
    // A text of the position kept in ".PLT" as a chain of 103-character
    // chunks, with the blocks of its last read.
    struct Kette {
        char art;
        std::size_t kapazitaet;
        std::string text;
        bool geaendert = false;
        std::vector<int32_t> bloecke;
        void leeren();
    };

    void move(int32_t satz);
    // Makes record `satz`, read as `daten`, the current position.
    void standOn(int32_t satz, const std::string& daten, bool texteLesen = true);
    // Stands on the record an insert has just written, as written.
    void standOnInserted(int32_t satz, const std::string& daten);
    void zTexteLesen();
    std::string ketteLesen(Kette& k, int32_t kopf);
    bool pufferIstMeiner() const;
    bool findenVorDemSchreiben();
    void texteSchreiben();
    void blattSchreiben();
    void zTexteSchreiben();
    void melden(int32_t nr, const char* quelle);
    // On no record: the buffer cleared and `nr` reported with `quelle`.
    void keinSatz(int32_t nr, const char* quelle);

    int32_t rec_ = 0;
    std::string schluessel_;  // the key of the record this object moved to
    int16_t eof_ = 0;
    int16_t bof_ = 0;
    int16_t lueckenAufl_ = 0;
    Kette l_{'L', 1000, {}, false, {}};
    Kette k_{'K', 20, {}, false, {}};
    Kette n_{'N', 1000, {}, false, {}};
    std::vector<int32_t> zBloecke_;
    std::string zKurz_, zEinheit_, zLang_;
};

}  // namespace bau
