// ADR_V3: the field properties passed on to the engine, the buffered
// properties, and the index-checked contact-person and contact members.

#include "addresses/adr_v3.h"

#include "base/strings.h"
#include "core/automation_error.h"
#include "core/status.h"

namespace bau {

namespace {
// These limits must agree with the sizes clearBuffers gives the tables in adr_v3.cpp. Each table
// has one row more than its limit, so index 60 is the last branch row and row 0 is not reachable
// from here. The getters index the vectors without a check of their own, so a limit raised only
// here would read past the end.
constexpr int32_t kBranchSlots = 60;
// Bounds the two remark buffers as well as the persons held by the engine.
constexpr int32_t kPersons = 100;
constexpr int32_t kFurther = 50;
constexpr int32_t kKinds = 10;
}  // namespace

// The range check comes before get() runs, so the lambdas may index their tables directly. T is
// taken from the fallback alone and the result of get() is converted to it. For the contact
// members max is contactCount_, which is 0 until a load sets it, so until then every index is
// refused.
template <class T, class F>
T ADR_V3::item(const char* member, int32_t index, int32_t max, T fallback, F&& get) const {
    if (index < 1 || index > max) {
        report(err::kSubscript, member);
        return fallback;
    }
    // An index inside 1..max can still fail in the engine, for example when person() finds its
    // table empty. That ends like an index out of range; errors with another number, such as file
    // failures, go on to the client.
    try {
        return get();
    } catch (const AutomationError& e) {
        // A table the engine has not loaded yet (no move so far).
        if (e.number() != err::kSubscript) throw;
        report(err::kSubscript, member);
        return fallback;
    }
}

// Runs the setter through item() so that reading and writing share one check. For a refused index
// set() is not called and nothing is stored.
template <class F>
void ADR_V3::setItem(const char* member, int32_t index, int32_t max, F&& set) {
    (void)item(member, index, max, 0, [&] {
        set();
        // item() needs a value to return; this one matches the int fallback and is thrown away.
        return 0;
    });
}

// Has no setter: the code identifies the address for saving and deleting, and a new one comes in
// through DBInsertKey.
std::string ADR_V3::Nr() const { return engine_->Nr(); }
std::string ADR_V3::KdNr() const { return engine_->KdNr(); }
// This setter and the plain ones below change the engine's current record at once, so the getter
// shows the new value straight away. It is saved by DBPut; a move made before that empties the
// record and loads another, and the change is lost.
void ADR_V3::setKdNr(const std::string& v) { engine_->setKdNr(v); }
std::string ADR_V3::UIDNr() const { return engine_->UIDNr(); }
void ADR_V3::setUIDNr(const std::string& v) { engine_->setUIDNr(v); }
std::string ADR_V3::Anr() const { return engine_->Anr(); }
void ADR_V3::setAnr(const std::string& v) { engine_->setAnr(v); }
std::string ADR_V3::Nam1() const { return engine_->Nam1(); }
void ADR_V3::setNam1(const std::string& v) { engine_->setNam1(v); }
std::string ADR_V3::Nam2() const { return engine_->Nam2(); }
void ADR_V3::setNam2(const std::string& v) { engine_->setNam2(v); }
std::string ADR_V3::Nam3() const { return engine_->Nam3(); }
void ADR_V3::setNam3(const std::string& v) { engine_->setNam3(v); }
std::string ADR_V3::Str() const { return engine_->Str(); }
void ADR_V3::setStr(const std::string& v) { engine_->setStr(v); }
std::string ADR_V3::pf() const { return engine_->pf(); }
void ADR_V3::setpf(const std::string& v) { engine_->setpf(v); }
std::string ADR_V3::PLZ() const { return engine_->PLZ(); }
void ADR_V3::setPLZ(const std::string& v) { engine_->setPLZ(v); }
std::string ADR_V3::Ort() const { return engine_->Ort(); }
void ADR_V3::setOrt(const std::string& v) { engine_->setOrt(v); }
std::string ADR_V3::Tel1() const { return engine_->Tel1(); }
void ADR_V3::setTel1(const std::string& v) { engine_->setTel1(v); }
std::string ADR_V3::Tel2() const { return engine_->Tel2(); }
void ADR_V3::setTel2(const std::string& v) { engine_->setTel2(v); }
std::string ADR_V3::Fax() const { return engine_->Fax(); }
void ADR_V3::setFax(const std::string& v) { engine_->setFax(v); }
std::string ADR_V3::Email() const { return engine_->Email(); }
void ADR_V3::setEmail(const std::string& v) { engine_->setEmail(v); }
std::string ADR_V3::www() const { return engine_->www(); }
void ADR_V3::setwww(const std::string& v) { engine_->setwww(v); }
std::string ADR_V3::Herold() const { return engine_->Herold(); }
void ADR_V3::setHerold(const std::string& v) { engine_->setHerold(v); }
std::string ADR_V3::KSV() const { return engine_->KSV(); }
void ADR_V3::setKSV(const std::string& v) { engine_->setKSV(v); }
std::string ADR_V3::FBNr() const { return engine_->FBNr(); }
void ADR_V3::setFBNr(const std::string& v) { engine_->setFBNr(v); }
std::string ADR_V3::LiefNr() const { return engine_->LiefNr(); }
void ADR_V3::setLiefNr(const std::string& v) { engine_->setLiefNr(v); }
std::string ADR_V3::ZA() const { return engine_->ZA(); }
void ADR_V3::setZA(const std::string& v) { engine_->setZA(v); }
std::string ADR_V3::KuKa() const { return engine_->KuKa(); }
void ADR_V3::setKuKa(const std::string& v) { engine_->setKuKa(v); }
std::string ADR_V3::ReMatch() const { return engine_->ReMatch(); }
void ADR_V3::setReMatch(const std::string& v) { engine_->setReMatch(v); }
std::string ADR_V3::BaNa() const { return engine_->BaNa(); }
void ADR_V3::setBaNa(const std::string& v) { engine_->setBaNa(v); }
std::string ADR_V3::Blz() const { return engine_->Blz(); }
void ADR_V3::setBlz(const std::string& v) { engine_->setBlz(v); }
std::string ADR_V3::Ktn() const { return engine_->Ktn(); }
void ADR_V3::setKtn(const std::string& v) { engine_->setKtn(v); }
int16_t ADR_V3::Bon() const { return engine_->Bon(); }
void ADR_V3::setBon(int16_t v) { engine_->setBon(v); }
int16_t ADR_V3::QKen() const { return engine_->QKen(); }
void ADR_V3::setQKen(int16_t v) { engine_->setQKen(v); }
// The day and percentage members belong together by number: Skonto1Tag goes to s1t and Skonto1Proz
// to s1p, and likewise for 2 and 3.
int16_t ADR_V3::Skonto1Tag() const { return engine_->s1t(); }
void ADR_V3::setSkonto1Tag(int16_t v) { engine_->sets1t(v); }
int16_t ADR_V3::Skonto2Tag() const { return engine_->s2t(); }
void ADR_V3::setSkonto2Tag(int16_t v) { engine_->sets2t(v); }
int16_t ADR_V3::Skonto3Tag() const { return engine_->s3t(); }
void ADR_V3::setSkonto3Tag(int16_t v) { engine_->sets3t(v); }
double ADR_V3::Skonto1Proz() const { return engine_->s1p(); }
void ADR_V3::setSkonto1Proz(double v) { engine_->sets1p(v); }
double ADR_V3::Skonto2Proz() const { return engine_->s2p(); }
void ADR_V3::setSkonto2Proz(double v) { engine_->sets2p(v); }
double ADR_V3::Skonto3Proz() const { return engine_->s3p(); }
void ADR_V3::setSkonto3Proz(double v) { engine_->sets3p(v); }
int32_t ADR_V3::FGr() const { return engine_->FGr(); }
void ADR_V3::setFGr(int32_t v) { engine_->setFGr(v); }
// Stored in the engine under the name KdSeit.
std::string ADR_V3::KuSeit() const { return engine_->KdSeit(); }
void ADR_V3::setKuSeit(const std::string& v) { engine_->setKdSeit(v); }
std::string ADR_V3::LandID() const { return engine_->LndKen(); }
// Upper-cased on the way in, so "at" is stored as "AT" and Land() looks up that form.
void ADR_V3::setLandID(const std::string& v) { engine_->setLndKen(UCase(v)); }
// Looked up from the current LndKen on each call, so it follows setLandID before any save. There
// is no setter because the name is derived.
std::string ADR_V3::Land() const { return engine_->GetLänderCodeName(1, engine_->LndKen()); }
std::string ADR_V3::ADRZuordnungsFile() const { return engine_->ZuordIniFile(); }

// Errors are reported under the spelling "ZuO", so the source reads "ADR_V3:ZuO".
int16_t ADR_V3::Zuo(int32_t Index) const {
    return item("ZuO", Index, 10, int16_t(0), [&] { return engine_->Zuo(Index); });
}

// Column 0 of a row is the branch number. The constructor already sizes the table, so reading
// before the first move gives an empty string and no error. The fallback must be a std::string,
// since a plain "" would make T a const char*.
std::string ADR_V3::BrNr(int32_t Index) const {
    return item("BrNr", Index, kBranchSlots, std::string(), [&] { return branches_[std::size_t(Index)][0]; });
}
// Changes only column 0; the other columns keep what the last load put there. DBPut collects
// column 0 of rows 1 to 60 and hands these numbers to the engine.
void ADR_V3::setBrNr(int32_t Index, const std::string& v) {
    setItem("BrNr", Index, kBranchSlots, [&] { branches_[std::size_t(Index)][0] = v; });
}

// Answers from the text as loaded by the last move, while setAP_Anm fills a second buffer. DBPut
// needs both, because it compares them to find the remarks that changed.
std::string ADR_V3::AP_Anm(int32_t Index) const {
    return item("AP_Anm", Index, kPersons, std::string(), [&] { return remarksLoaded_[std::size_t(Index)]; });
}
// DBPut decides what happens to the text: a blank one sets the person's remark head to 0, one
// equal to the loaded text is left alone, and a different one is written and its head stored.
void ADR_V3::setAP_Anm(int32_t Index, const std::string& v) {
    setItem("AP_Anm", Index, kPersons, [&] { remarksEdited_[std::size_t(Index)] = v; });
}

// A further address is a row of two texts used here: column 0 is the match code and column 1 the
// remark. DBPut passes the whole table to PutwAdr.
std::string ADR_V3::WA_Match(int32_t Index) const {
    return item("WA_Match", Index, kFurther, std::string(), [&] { return further_[std::size_t(Index)][0]; });
}
void ADR_V3::setWA_Match(int32_t Index, const std::string& v) {
    setItem("WA_Match", Index, kFurther, [&] { further_[std::size_t(Index)][0] = v; });
}
std::string ADR_V3::WA_Anm(int32_t Index) const {
    return item("WA_Anm", Index, kFurther, std::string(), [&] { return further_[std::size_t(Index)][1]; });
}
// Stays in the buffer until DBPut; a move before that replaces the table.
void ADR_V3::setWA_Anm(int32_t Index, const std::string& v) {
    setItem("WA_Anm", Index, kFurther, [&] { further_[std::size_t(Index)][1] = v; });
}

// The person fields are not buffered in this class; they live in the engine's table, so a value
// set is read back at once. Before the first load that table is empty and the call reports error
// 9. After a load, an index above the number of persons but within 100 gives an empty string
// without an error.
std::string ADR_V3::AP_Anr(int32_t Index) const {
    return item("AP_Anr", Index, kPersons, std::string(), [&] { return engine_->apAnr(Index); });
}
// Setting a field beyond the last person adds one. With three persons loaded, filling index 5
// makes the save write five entries, the fourth of them blank.
void ADR_V3::setAP_Anr(int32_t Index, const std::string& v) {
    setItem("AP_Anr", Index, kPersons, [&] { engine_->setapAnr(Index, v); });
}
std::string ADR_V3::AP_Nam1(int32_t Index) const {
    return item("AP_Nam1", Index, kPersons, std::string(), [&] { return engine_->apNam1(Index); });
}
// Together with AP_Anr and AP_Nam2 this decides whether an entry at the end of the list is kept by
// the save.
void ADR_V3::setAP_Nam1(int32_t Index, const std::string& v) {
    setItem("AP_Nam1", Index, kPersons, [&] { engine_->setapNam1(Index, v); });
}
std::string ADR_V3::AP_Nam2(int32_t Index) const {
    return item("AP_Nam2", Index, kPersons, std::string(), [&] { return engine_->apNam2(Index); });
}
void ADR_V3::setAP_Nam2(int32_t Index, const std::string& v) {
    setItem("AP_Nam2", Index, kPersons, [&] { engine_->setapNam2(Index, v); });
}
std::string ADR_V3::AP_Fkt(int32_t Index) const {
    return item("AP_Fkt", Index, kPersons, std::string(), [&] { return engine_->apFkt(Index); });
}
// A function text alone does not keep a last entry: without a name or AP_Anr the save drops it.
// The same holds for the fields that follow.
void ADR_V3::setAP_Fkt(int32_t Index, const std::string& v) {
    setItem("AP_Fkt", Index, kPersons, [&] { engine_->setapFkt(Index, v); });
}
std::string ADR_V3::AP_Abt(int32_t Index) const {
    return item("AP_Abt", Index, kPersons, std::string(), [&] { return engine_->apAbt(Index); });
}
void ADR_V3::setAP_Abt(int32_t Index, const std::string& v) {
    setItem("AP_Abt", Index, kPersons, [&] { engine_->setapAbt(Index, v); });
}
std::string ADR_V3::AP_Tel1(int32_t Index) const {
    return item("AP_Tel1", Index, kPersons, std::string(), [&] { return engine_->apTel1(Index); });
}
void ADR_V3::setAP_Tel1(int32_t Index, const std::string& v) {
    setItem("AP_Tel1", Index, kPersons, [&] { engine_->setapTel1(Index, v); });
}
std::string ADR_V3::AP_Tel2(int32_t Index) const {
    return item("AP_Tel2", Index, kPersons, std::string(), [&] { return engine_->apTel2(Index); });
}
void ADR_V3::setAP_Tel2(int32_t Index, const std::string& v) {
    setItem("AP_Tel2", Index, kPersons, [&] { engine_->setapTel2(Index, v); });
}
std::string ADR_V3::AP_Email(int32_t Index) const {
    return item("AP_Email", Index, kPersons, std::string(), [&] { return engine_->apEmail(Index); });
}
void ADR_V3::setAP_Email(int32_t Index, const std::string& v) {
    setItem("AP_Email", Index, kPersons, [&] { engine_->setapEmail(Index, v); });
}
std::string ADR_V3::AP_Fax(int32_t Index) const {
    return item("AP_Fax", Index, kPersons, std::string(), [&] { return engine_->apFax(Index); });
}
void ADR_V3::setAP_Fax(int32_t Index, const std::string& v) {
    setItem("AP_Fax", Index, kPersons, [&] { engine_->setapFax(Index, v); });
}
std::string ADR_V3::AP_Sex(int32_t Index) const {
    return item("AP_Sex", Index, kPersons, std::string(), [&] { return engine_->apSex(Index); });
}
// Any text is passed on unchecked, but the engine's salutation helpers answer only to "m" and "w".
void ADR_V3::setAP_Sex(int32_t Index, const std::string& v) {
    setItem("AP_Sex", Index, kPersons, [&] { engine_->setapSex(Index, v); });
}
std::string ADR_V3::AP_Hob(int32_t Index) const {
    return item("AP_Hob", Index, kPersons, std::string(), [&] { return engine_->apHob(Index); });
}
void ADR_V3::setAP_Hob(int32_t Index, const std::string& v) {
    setItem("AP_Hob", Index, kPersons, [&] { engine_->setapHob(Index, v); });
}
std::string ADR_V3::AP_Kenn(int32_t Index) const {
    return item("AP_Kenn", Index, kPersons, std::string(), [&] { return engine_->apKenn(Index); });
}
void ADR_V3::setAP_Kenn(int32_t Index, const std::string& v) {
    setItem("AP_Kenn", Index, kPersons, [&] { engine_->setapKenn(Index, v); });
}
// The engine holds a number and converts it to text for each call. The class offers no setter for
// it.
std::string ADR_V3::AP_GDat(int32_t Index) const {
    return item("AP_GDat", Index, kPersons, std::string(), [&] { return engine_->apGDat(Index); });
}
// Only the person index is checked here; Index2 is left to the engine. There 0 or less gives 0
// without an error, while 11 raises a subscript error that item() reports before it returns 0.
int16_t ADR_V3::AP_ZuO(int32_t Index, int32_t Index2) const {
    return item("AP_ZuO", Index, kPersons, int16_t(0), [&] { return engine_->apZuo(Index, int16_t(Index2)); });
}
// Unlike the getter, an Index2 of 0 is an error here, and nothing is stored.
void ADR_V3::setAP_ZuO(int32_t Index, int32_t Index2, int16_t v) {
    setItem("AP_ZuO", Index, kPersons, [&] { engine_->setapZuo(Index, int16_t(Index2), v); });
}

// The fallback is -1 because 0 is a real kind, the one KO_Arten(1) names. The limit is the number
// of contacts the last load found, not a fixed table size.
int16_t ADR_V3::KO_Art(int32_t Index) const {
    return item("KO_Art", Index, contactCount_, int16_t(-1), [&] { return engine_->koArt(Index); });
}
int16_t ADR_V3::KO_nArt(int32_t Index) const {
    return item("KO_nArt", Index, contactCount_, int16_t(-1), [&] { return engine_->konxtArt(Index); });
}
int16_t ADR_V3::KO_Status(int32_t Index) const {
    return item("KO_Status", Index, contactCount_, int16_t(-1), [&] { return engine_->koStat(Index); });
}
// An empty text can mean an empty field or a refused index; only the reported error tells them
// apart.
std::string ADR_V3::KO_Thema(int32_t Index) const {
    return item("KO_Thema", Index, contactCount_, std::string(), [&] { return engine_->koThem(Index); });
}
std::string ADR_V3::KO_Ansp(int32_t Index) const {
    return item("KO_Ansp", Index, contactCount_, std::string(), [&] { return engine_->koAnsp(Index); });
}
std::string ADR_V3::KO_Wer(int32_t Index) const {
    return item("KO_Wer", Index, contactCount_, std::string(), [&] { return engine_->koWer(Index); });
}
// The members with an n in front of the field name read the engine's konxt fields of the same
// contact entry, not the entry after it.
std::string ADR_V3::KO_nAnsp(int32_t Index) const {
    return item("KO_nAnsp", Index, contactCount_, std::string(), [&] { return engine_->konxtAnsp(Index); });
}
std::string ADR_V3::KO_Datum(int32_t Index) const {
    return item("KO_Datum", Index, contactCount_, std::string(), [&] { return engine_->koDat(Index); });
}
std::string ADR_V3::KO_Zeit(int32_t Index) const {
    return item("KO_Zeit", Index, contactCount_, std::string(), [&] { return engine_->koZeit(Index); });
}
std::string ADR_V3::KO_nDatum(int32_t Index) const {
    return item("KO_nDatum", Index, contactCount_, std::string(), [&] { return engine_->konxtD(Index); });
}
std::string ADR_V3::KO_nZeit(int32_t Index) const {
    return item("KO_nZeit", Index, contactCount_, std::string(), [&] { return engine_->konxtZ(Index); });
}
// Read from the chain on every call, whereas the person remarks are loaded with the address. A
// file failure during that read is therefore possible here and reaches the client.
std::string ADR_V3::KO_Anm(int32_t Index) const {
    return item("KO_Anm", Index, contactCount_, std::string(), [&] {
        // KoAnmTxt takes the head by reference, so it gets a local copy; action 1 only reads, and
        // the copy is dropped afterwards.
        int32_t head = engine_->KozAnm(Index);
        std::string text;
        engine_->KoAnmTxt(1, head, text);
        return text;
    });
}

// Limited by kKinds instead of contactCount_, since the kinds do not depend on the contacts of the
// current address. The range check runs first, so Index - 1 lies between 0 and 9 and fits the
// int16_t.
std::string ADR_V3::KO_Arten(int32_t Index) const {
    return item("KO_Arten", Index, kKinds, std::string(), [&] { return engine_->KontaktArten(int16_t(Index - 1)); });
}

}  // namespace bau
