#pragma once
// The public class `PRJ`: opens and closes the project of the apartment,
// reads and changes its header values, writes them back (`DBPut`), and
// lists the search table and the info variables.
//
// All properties but `Status` and the five project texts act on the
// apartment's project values (project_state.h), shared by every `PRJ`
// object; lets change memory only until `DBPut`. `Status` and the texts
// are the object's own: `DBOpen` loads `Status` into the object it runs on,
// a text get reads the stored text afresh each time, and `DBPut` writes only
// the texts this object was ever given (again at every `DBPut`), so a text
// the client never assigned keeps its stored chain.
//
// `DBPut` writes each header field by itself (only the field's bytes) and
// only the values changed in this apartment since the open or the last
// `DBPut`, and `Status` only when the client set it: another user's change
// to any other field of the header survives.
//
// Expected failures are reported to the error object with the source
// "PRJ:<member>" and the operation returns; a dead channel (another object
// closed the project) fails with 52 as an AutomationError.

#include "base/variant.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bau {

// The five project texts, in the order of their chains "P", "H", "B", "J", "1".
enum class ProjektText : int { Planer, Bauherr, Bieter, Projekt, K1 };

class PRJ {
public:
    PRJ();
    ~PRJ();
    PRJ(const PRJ&) = delete;
    PRJ& operator=(const PRJ&) = delete;

    // -1 (an Integer) when the project was opened; Empty when the password
    // was refused or the bill of quantities could not be opened.
    // `PRJdatei` comes back as the normalised base path.
    Variant DBOpen(std::string& PRJdatei);
    void DBClose();
    // Not supported: reported as error 91; no file is touched.
    void DBCreate(std::string& Dateiname, std::string& Pfad);
    void DBPut();

    std::string Nr() const;
    void setNr(const std::string& v);
    std::string Bez1() const;
    void setBez1(const std::string& v);
    std::string Bez2() const;
    void setBez2(const std::string& v);
    std::string Gew() const;
    void setGew(const std::string& v);
    std::string Status() const { return status_; }
    void setStatus(const Variant& v) {
        status_ = v.toString();
        statusGesetzt_ = true;
    }
    std::string EPText(int16_t Index) const;
    int16_t PaCounter() const;
    std::string Waeh() const;
    void setWaeh(const std::string& v);
    std::string ZweitWaehrungUmr_Formel() const;
    double ZWaehrungUmr_Faktor() const;
    std::string ZWaehrungUmr_Weahr() const;
    int16_t WaehRu() const;
    void setWaehRu(int16_t v);
    double Mwst() const;
    void setMwst(double v);
    std::string PrBas() const;
    void setPrBas(const std::string& v);
    int16_t LvMgRu() const;
    void setLvMgRu(int16_t v);
    std::string LVKenn() const;
    void setLVKenn(const Variant& v);

    std::string TxtPlaner() const { return txt(ProjektText::Planer); }
    void setTxtPlaner(const std::string& v) { setTxt(ProjektText::Planer, v); }
    std::string TxtBauherr() const { return txt(ProjektText::Bauherr); }
    void setTxtBauherr(const std::string& v) { setTxt(ProjektText::Bauherr, v); }
    std::string TxtBieter() const { return txt(ProjektText::Bieter); }
    void setTxtBieter(const std::string& v) { setTxt(ProjektText::Bieter, v); }
    std::string TxtProjekt() const { return txt(ProjektText::Projekt); }
    void setTxtProjekt(const std::string& v) { setTxt(ProjektText::Projekt, v); }
    std::string TxtK1() const { return txt(ProjektText::K1); }
    void setTxtK1(const std::string& v) { setTxt(ProjektText::K1, v); }

    std::string Preislisten(int16_t Index) const;
    std::string Ladelohn() const;
    double ZS_Wert(int16_t Index) const;
    std::string ZS_Bez(int16_t Index) const;
    std::string GF_Art(int16_t Index) const;
    std::string GF_Bez(int16_t Index) const;
    double GF_AuV(int16_t Index) const;
    double GF_RepLohn(int16_t Index) const;
    double GF_RepMat(int16_t Index) const;
    double GF_VorHr(int16_t Index) const;

    int16_t SetEPText(std::string& EPText1, std::string& EPText2, std::string& EPText3, std::string& EPText4);
    void SetZS(int16_t& ZSIndex, std::string& ZS_Bez, double& ZS_Wert);

    // The entries of category `was` of the search table ".PST": indexes 1 to
    // n are elements 0 to n - 1. Cut to the matches when there is one at
    // least; with none, as many empty entries as the file has records. A
    // search table that cannot be opened reports error 9 and gives empty
    // arrays. `was` comes back padded to the key width 11.
    void GetSuchTab(std::string& was, std::vector<std::string>& SuchTabNr, std::vector<std::string>& SuchTabBez);
    // Entries 1 to 20 of the info variables as elements 0 to 19: name, value.
    void GetInfoVariablen(std::array<std::array<std::string, 2>, 20>& InfoVarArray);

private:
    std::string txt(ProjektText t) const;
    void setTxt(ProjektText t, const std::string& v);
    void texteSchreiben();
    void zuschlaegeSchreiben();

    std::string status_;
    bool statusGesetzt_ = false;
    std::array<std::string, 5> texte_;
    // A text is written by DBPut only when the client assigned it.
    std::array<bool, 5> textGesetzt_{};
};

}  // namespace bau
