#pragma once

#include "protocol/EngineProtocol.h"

class VlcEngine;

namespace EngineCommands {

// Carries out one command on the engine, on the engine's thread. The greeting
// and the ping are the transport's business and do nothing here.
void apply(VlcEngine &engine, const EngineProtocol::Command &command);

} // namespace EngineCommands
