#pragma once
// `KostenUeb`: the read-only view of a project's cost overview, header
// record 10 of the open project's ".PLV" (project/cost_overview_layout.h).
// The client programs write that record; the view keeps nothing and reads
// the file at every property, so a change written by another client is
// seen at once. The overview exists when the date Long is not 0; without
// it, and without an open project, texts are empty and figures 0. After
// the project was closed the channel is dead and a property fails with 52.

#include <string>

namespace bau {

class KostenUeb {
public:
    std::string Datum() const;
    std::string Kalk_RechenlaufVon() const;
    std::string Kalk_RechenlaufBis() const;
    double ZU_ZuschlagInProz() const;
    double ZU_KostenBasis() const;
    double ZU_Zuschlag() const;
    double GK_AV() const;
    double GK_RepLohn() const;
    double GK_RepMaterial() const;
    double HR_Menge() const;
    double HR_Kosten() const;
    double HR_Preis() const;
    double LG_Kosten() const;
    double LG_PreisExklZuAbschlag() const;
    double LG_PreisInklZuAbschlag() const;

private:
    bool KostenUebVorhanden() const;
};

}  // namespace bau
