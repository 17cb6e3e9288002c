#pragma once
// An open project with empty resource files, the error object's reports
// collected, and a stand-in for the calculation's line stores that loads and
// saves the resource sheets as the calculation will (chain "K" in ".BMF").

#include "base/strings.h"
#include "layouts/k7_line.h"
#include "records/chain_packers.h"
#include "resources/bma.h"
#include "resources/bmg.h"
#include "resources/bml.h"
#include "resources/bmm.h"
#include "resources/line_store_owner.h"
#include "resources/resource_line_hooks.h"
#include "tests/project/project_fixture.h"

#include <array>
#include <map>

namespace bau::test {

// The line store of one kind, as the calculation keeps it.
struct LineStoreTwin {
    std::array<K7Zeile, kK7TableSize> lines{};
    std::vector<int32_t> blocks = std::vector<int32_t>(kK7BlockListLast + 1, 0);
    int16_t count = 0;
    int loads = 0;
};

class ResourceTest : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        (void)neuesProjektOeffnen("P");
        meldungen_.clear();  // the missing master files
    }

    // Registers the stand-in stores.
    void withLineStores() {
        ResourceLineHooks hooks;
        hooks.load = [this](char kind, int32_t head, const std::string& key) {
            LineStoreTwin& s = stores_[kind];
            s = LineStoreTwin{};
            s.loads = ++loads_;
            if (head < 2) return;
            s.blocks[1] = head;
            BMDatei& bmf = bmDateien().BMF;
            (void)DB_FolgeK7Zeilen(folgemodus::kLesen, "K", key, bmf.kanal, bmf.Anz, s.lines, s.blocks, s.count);
        };
        hooks.save = [this](char kind, const std::string& key, int32_t& head) {
            LineStoreTwin& s = stores_[kind];
            saveKeys_.push_back(key);
            if (s.count < 1) {
                head = 0;
                return true;
            }
            int16_t n = s.count;
            BMDatei& bmf = bmDateien().BMF;
            if (DB_FolgeK7Zeilen(folgemodus::kSchreiben, "K", key, bmf.kanal, bmf.Anz, s.lines, s.blocks, n) !=
                ChainResult::Complete)
                return false;
            head = s.blocks[1];
            return true;
        };
        hooks.clear = [this](char kind) { stores_[kind] = LineStoreTwin{}; };
        setResourceLineHooks(hooks);
    }
    // Puts `n` lines with the formula `formula` into the store of `kind`.
    void setLines(char kind, int16_t n, const std::string& formula) {
        LineStoreTwin& s = stores_[kind];
        for (int i = 1; i <= n; ++i) {
            s.lines[std::size_t(i)].BNr.assign("T");
            s.lines[std::size_t(i)].Ans.assign(formula);
        }
        s.count = n;
    }

    // A record of a project resource file (r from 1).
    Record record(const char* ext, int32_t r) const { return satz("P" + std::string(ext), r, 220); }
    int32_t head(const char* ext, int32_t r, const Field& f) const { return record(ext, r).int32(f.pos); }
    int32_t lastRecord(const char* ext) const { return record(ext, 1).int32(1); }

    // Inserts the numbers through `cursor` and writes each with its text.
    template <class C>
    void fill(C& cursor, std::initializer_list<const char*> numbers) {
        for (const char* n : numbers) {
            std::string nr = n;
            cursor.DBInsertKey(nr);
            cursor.setBez(std::string("Bez ") + n);
            cursor.setTxt(std::string("Text ") + n);
            cursor.DBPut();
        }
    }
    std::vector<std::string> numbers(const char* ext) const {
        std::vector<std::string> out;
        for (int32_t r = 2; r <= lastRecord(ext); ++r) out.push_back(RTrim(record(ext, r).text(2, 14)));
        return out;
    }
    bool reported(Long nr, const std::string& source) const {
        for (const Meldung& m : meldungen_)
            if (m.nr == nr && m.quelle == source) return true;
        return false;
    }

    std::map<char, LineStoreTwin> stores_;
    std::vector<std::string> saveKeys_;
    int loads_ = 0;
};

}  // namespace bau::test
