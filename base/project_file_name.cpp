/*
 * Answers from the apartment's registered function when there is one; otherwise takes the project
 * path apart on each call, so a path without a folder part gives empty text.
 */
#include "base/project_file_name.h"

#include "base/path_helpers.h"
#include "base/project_basics.h"
#include "core/apartment.h"

namespace bau {

namespace {

PerApartment<std::function<std::string()>> g_hook;

}  // namespace

std::string projectFileName() {
    if (const auto& hook = g_hook.get()) return hook();
    std::string ordner, dateiName, extension, laufwerk;
    D_PfadZerlegen(projektBasis().AktPrjPfad, ordner, dateiName, extension, laufwerk);
    return dateiName;
}

void setProjectFileNameHook(std::function<std::string()> hook) { g_hook.get() = std::move(hook); }

}  // namespace bau
