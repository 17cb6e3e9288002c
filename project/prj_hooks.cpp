/*
 * Holds one program-wide routine, created on first use so that static initialisers can already
 * register it, and runs it on request.
 */
#include "project/prj_hooks.h"

namespace bau {

namespace {

std::function<void()>& hook() {
    static std::function<void()> h;
    return h;
}

}  // namespace

void setPRJErzeugtHook(std::function<void()> h) { hook() = std::move(h); }

void PRJErzeugt() {
    if (hook()) hook()();
}

}  // namespace bau
