// Fuzz target of the address import: any file is imported into a fresh
// address master, with flags taken from the input's length. The run may
// refuse the file or stop with an error, but never crash, and it leaves a
// master whose addresses are all whole: sorted codes, none blank, every
// chain of every address readable.

#include "fuzz/fuzz_file.h"
#include "addresses/adr_engine.h"
#include "base/settings.h"
#include "core/apartment.h"
#include "core/automation_error.h"
#include "exchange/address_xml.h"
#include "platform/registry/registry.h"
#include "platform/registry/registry_twin.h"
#include "platform/system/system_info.h"
#include "platform/system/system_info_twin.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

using namespace bau;

using fuzz::check;

fuzz::RunFolder& folder() { return fuzz::runFolder(); }

void checkMaster(ADRV3Cls& e) {
    e.GetIndexADR();
    std::string previous;
    for (int32_t r = ADRV3Cls::kFirstSatz; r <= e.Ind(); ++r) {
        int32_t nr = r;
        e.GetADR(nr);
        const std::string code = e.Nr();
        check(code.find_first_not_of(' ') != std::string::npos);
        check(previous.empty() || previous < code);
        previous = code;
        int16_t n = 0;
        (void)e.AnmTxt();
        e.GetAnspPers(n);
        e.GetKont(n);
        ADRV3Cls::FurtherRows further(std::size_t(ADRV3Cls::kAnzWAdr) + 1);
        e.GetwAdr(further);
        ADRV3Cls::BranchRows branches(11);
        e.GetAdrBra(branches, n);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Apartment::reset();
    setRegistry(std::make_shared<reg::RegistryTwin>());
    setSystemInfo(std::make_shared<SystemInfoTwin>());
    const std::string dir = folder().path.string() + "/";
    einstellungen().glAdrPf = dir;
    einstellungen().glExePf = dir;
    std::filesystem::remove(folder().path / "STAMM___.ADR");
    std::filesystem::remove(folder().path / "STAMM___.ADF");
    const std::string file = dir + "input.xml";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    {
        ADRV3Cls engine;
        check(engine.OpenADR(101));
        const int16_t f1 = (size & 1) ? 0 : -1, f2 = (size & 2) ? 0 : -1, f3 = (size & 4) ? 0 : -1;
        try {
            XML_Import(engine, file, f1, f2, f3);
        } catch (const AutomationError&) {
        }
        checkMaster(engine);
        engine.CloseADR();
    }
    Apartment::reset();
    return 0;
}
