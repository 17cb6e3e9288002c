#pragma once
// Start-up of the public objects.
//
// Most public classes run `ServerStart` when an object is created; a few run
// only `G_Init`. Each run reads the registry again and overwrites the
// apartment's settings (base/settings.h); nothing guards against running it
// twice. The key paths are constants (platform/registry/keys.h), so `G_Init`
// works also when it runs first in an apartment.
//
// A first start-up for a user without settings copies the common and the
// program key from HKEY_LOCAL_MACHINE; a fresh machine gets its defaults
// there first, so it starts without set-up.

#include "base/basic_types.h"

namespace bau {

// The fixed values, terminal-server detection, the settings and the text
// service, in that order.
void ServerStart();

// Loads the settings. True (-1) when the Windows version is known and the
// program key can be written; otherwise False (0), after a box, and no
// setting is read (the settings keep their previous values). `groesse` is
// the base size of the form scale (every caller passes 10).
// A home folder Windows-1252 cannot spell (platform/registry/home.h) is
// reported (64, "G_Init", the text naming it) and raised as an
// AutomationError, before any folder or hive is made: the creation of the
// object that runs start-up fails, so no call goes on with empty folders.
Integer G_Init(float groesse);

// Reads the UI and the print language (writing "Austria" back when they are
// empty), starts the text service with them and returns its TextInit result.
Integer G_InitSprache();

// Sets glTerminalServer from the helper library's answer.
void IsTerminalserver();

// A start-up step kept for the settings of earlier versions; this version
// has none to take over.
void TakeOverPrevVersionUserSettings();

}  // namespace bau
