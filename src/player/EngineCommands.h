#pragma once

#include "player/EngineProtocol.h"

class VlcEngine;

namespace EngineCommands {

// Carries out one command of the engine protocol ("open", "pause", …) on the
// engine; unknown commands and malformed arguments are ignored.
void apply(VlcEngine &engine, const EngineProtocol::Message &command);

} // namespace EngineCommands
