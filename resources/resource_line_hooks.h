#pragma once
// The line stores of the resource kinds as the resource classes reach them.
//
// Each kind ("L", "M", "G", "A") has one line store per apartment: the
// calculation sheet of the resource an object of its class moved to last.
// The calculation keeps the stores, loads a sheet from its "K" chain in the
// project's ".BMF" (evaluating every line), recomputes it and saves it; it
// lies above the resource classes, so they call it through these hooks,
// which the calculation registers in its apartment. Until it does, every
// hook does nothing: a move loads no lines and `DBPut` saves none (the
// record keeps its stored K head).
//
// Who owns a store's lines is kept beside it (line_store_owner.h): the
// resource classes claim a store when they load it and save it only while
// they own it.

#include <cstdint>
#include <functional>
#include <string>

namespace bau {

struct ResourceLineHooks {
    // `K7ZeilenLaden`: fills the kind's store from the chain at `head` (no
    // lines when it is below 2), read with `ownerKey`, and sets the current
    // line of the kind's line cursor to 0.
    std::function<void(char kind, int32_t head, const std::string& ownerKey)> load;
    // `K7ZeilenRechnen` over the kind's store.
    std::function<void(char kind)> recompute;
    // Saves the kind's store as its "K" chain under `ownerKey` through the
    // store's block list and gives the chain's head (0 without lines). False
    // when nothing could be stored: the record keeps its head.
    std::function<bool(char kind, const std::string& ownerKey, int32_t& head)> save;
    // Re-dimensions the kind's store: every line blank, the block list 0 and
    // the line count 0.
    std::function<void(char kind)> clear;
};

// Registers the hooks of the calling apartment; empty members do nothing.
void setResourceLineHooks(ResourceLineHooks hooks);

// The calls the resource classes make; each does nothing without a hook.
void loadResourceLines(char kind, int32_t head, const std::string& ownerKey);
void recomputeResourceLines(char kind);
bool saveResourceLines(char kind, const std::string& ownerKey, int32_t& head);
void clearResourceLines(char kind);

}  // namespace bau
