#pragma once
// A fresh project in the bench folder, opened through PRJ and kept sorted;
// the settings home and the master data lie in the bench folder too.

#include "base/settings.h"
#include "bench/bench_folder.h"
#include "project/header_fields.h"
#include "project/prj.h"
#include "layouts/project_header_layout.h"
#include "project/project_state.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace bau::bench {

inline std::unique_ptr<PRJ> projekt(const std::string& name) {
    static const bool home = [] {
        std::filesystem::create_directories(folder().at("home"));
        std::filesystem::create_directories(folder().at("stamm"));
        ::setenv("BAUSERVER_HOME", folder().at("home").c_str(), 0);
        return true;
    }();
    (void)home;
    for (const char* ext : {".PLV", ".PLT", ".PK7", ".PAV", ".PAF"}) std::filesystem::remove(folder().at(name + ext));
    auto prj = std::make_unique<PRJ>();
    einstellungen().glStmPf = folder().at("stamm") + "/";
    std::string pfad = folder().at(name);
    if (prj->DBOpen(pfad) != Variant(int16_t(-1))) std::abort();
    (void)feldSchreiben(projektZustand().PLVKan, 2, 384, layout::LVKopfProjekt::sortedFlag, Variant(int16_t(-1)));
    return prj;
}

}  // namespace bau::bench
