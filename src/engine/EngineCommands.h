#pragma once

#include "engine/EngineProtocol.h"

class VlcEngine;

namespace EngineCommands {

// Carries out one command on the engine, on the engine's thread. The greeting
// is the transport's business and does nothing here.
void apply(VlcEngine &engine, const EngineProtocol::Command &command);

} // namespace EngineCommands
